// The screens of the page come from screens/index.ts only. The player bar and the detail dialog
// are hosted by the launcher when that module offers them.

import type { ComponentType } from "react";
import * as Screens from "../screens";

export * from "../screens";

const offered: Record<string, unknown> = Screens;

function optionalScreen(name: string): ComponentType | null {
  const component = offered[name];
  return typeof component === "function" || (typeof component === "object" && component !== null)
    ? (component as ComponentType)
    : null;
}

export const PlayerBarScreen = optionalScreen("PlayerBar");
export const DetailDialogScreen = optionalScreen("DetailDialog");
