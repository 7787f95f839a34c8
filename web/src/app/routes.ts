// The hash routes of the page and its menu.

export const MENU = [
  { action: "songs", label: "歌曲" },
  { action: "playlists", label: "歌单" },
  { action: "upload", label: "上传" },
  { action: "sync", label: "同步" },
  { action: "device-info", label: "设备" },
  { action: "transmission", label: "传输" },
  { action: "settings", label: "设置" },
  { action: "about", label: "关于" },
] as const;

export type Route = (typeof MENU)[number]["action"];

export const HOME_LABEL = "首页";

const ROUTE_PATTERN = /^#\/?([\w-]+)/;

// The first name of the hash ("#/songs", "#songs"), or null.
export function routeNameOf(hash: string): string | null {
  const match = ROUTE_PATTERN.exec(hash);
  return match ? match[1] : null;
}

export function isMenuRoute(name: string | null | undefined): name is Route {
  return MENU.some((entry) => entry.action === name);
}

// The route that counts: one of the menu actions, else null.
export function routeOf(hash: string): Route | null {
  const name = routeNameOf(hash);
  return isMenuRoute(name) ? name : null;
}

export function routeLabel(route: string | null): string {
  return MENU.find((entry) => entry.action === route)?.label ?? HOME_LABEL;
}

// Navigating to a name sets the hash "/{name}"; to none drops the hash from the address without a
// new history entry.
export function applyRoute(name: string | null, location: Location = window.location, history: History = window.history): void {
  if (name) {
    location.hash = `/${name}`;
  } else {
    history.replaceState(history.state, "", `${location.pathname}${location.search}`);
  }
}
