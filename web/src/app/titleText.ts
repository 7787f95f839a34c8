// The title bar's text.

import { routeLabel } from "./routes";

export function deviceLabel(model: string): string {
  if (model === "s-series") return "Rio S50";
  if (model === "s30s") return "Rio S30S";
  return "Rio";
}

export interface TitleInput {
  connected: boolean;
  model: string;
  transferring: boolean;
  route: string | null; // the connect screen passes null ("首页")
  version: string | null; // null when it could not be read (or not yet)
}

export function titleParts(input: TitleInput): string[] {
  const parts: string[] = [];
  if (input.connected) parts.push(`[${deviceLabel(input.model)}]`);
  if (input.transferring) parts.push("[正在传输]");
  parts.push(routeLabel(input.route), "Vexan");
  if (input.version) parts.push(`Ver ${input.version}`);
  return parts;
}

export function titleText(input: TitleInput): string {
  return titleParts(input).join(" ");
}

// A transfer runs while the queue is uploading and its list holds an item not yet done or failed.
export function transferRuns(uploading: boolean, items: readonly { status: string }[] | undefined): boolean {
  if (!uploading) return false;
  if (!items) return true;
  return items.length > 0 && items.some((item) => item.status !== "done" && item.status !== "failed");
}
