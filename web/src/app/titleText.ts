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
