// The page's one door to the shell.

export { invoke, listen, wasRecovered } from "./invoke";
export { appWindow, dragDrop, type ResizeEdge } from "./appWindow";
export { NO_NATIVE_TEXT } from "./native";
export { EVENT_NAMES, type EventMap, type EventName } from "./events";
export type * from "./contract";

// The dialog and version interfaces are loaded on first use.
export const loadDialog = () => import("./dialog");
export const getAppVersion = (): Promise<string> => import("./version").then((m) => m.getVersion());
