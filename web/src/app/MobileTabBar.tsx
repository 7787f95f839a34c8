import type { ReactNode } from "react";
import { useView } from "./AppContext";
import { GearIcon, InfoIcon, ListArrowIcon, NoteIcon, PhoneIcon, UploadTrayIcon } from "./icons";

export const MOBILE_TABS: { action: string; label: string; icon: () => ReactNode }[] = [
  { action: "songs", label: "歌曲", icon: NoteIcon },
  { action: "playlists", label: "歌单", icon: ListArrowIcon },
  { action: "upload-transfer", label: "上传传输", icon: UploadTrayIcon },
  { action: "device-info", label: "设备", icon: PhoneIcon },
  { action: "settings", label: "设置", icon: GearIcon },
  { action: "about", label: "关于", icon: InfoIcon },
];

const UPLOAD_TAB = "upload-transfer";

export function tabActive(action: string, route: string | null): boolean {
  if (action === UPLOAD_TAB) return route === "upload" || route === "transmission";
  return action === route;
}

export function tabLocked(action: string, uploading: boolean): boolean {
  return uploading && action !== UPLOAD_TAB;
}

// The route a tab leads to: the upload tab shows the transfers while an upload runs.
export function tabTarget(action: string, uploading: boolean): string {
  if (action !== UPLOAD_TAB) return action;
  return uploading ? "transmission" : "upload";
}

export function MobileTabBar({ uploading }: { uploading: boolean }) {
  const { route, navigate } = useView();
  return (
    <nav className="mobile-tab-bar">
      {MOBILE_TABS.map(({ action, label, icon: Icon }) => {
        const locked = tabLocked(action, uploading);
        const classes = ["mobile-tab", tabActive(action, route) ? "active" : "", locked ? "locked" : ""].filter(Boolean).join(" ");
        return (
          <button key={action} type="button" className={classes} disabled={locked} onClick={() => !locked && navigate(tabTarget(action, uploading))}>
            <span className="mobile-tab-icon">
              <Icon />
            </span>
            <span className="mobile-tab-label">{label}</span>
          </button>
        );
      })}
    </nav>
  );
}
