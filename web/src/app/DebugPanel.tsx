import { useEffect, useState } from "react";
import { useConnection, useDeviceData, useView } from "./AppContext";

export function isDebugToggle(event: Pick<KeyboardEvent, "altKey" | "shiftKey" | "key">): boolean {
  return event.altKey && event.shiftKey && (event.key === "D" || event.key === "d");
}

// Alt+Shift+D shows and hides the panel (desktop layout only).
export function useDebugShortcut(): void {
  const { toggleDebug, mobile } = useView();
  useEffect(() => {
    if (mobile) return;
    const onKey = (event: KeyboardEvent) => {
      if (!isDebugToggle(event)) return;
      event.preventDefault();
      toggleDebug();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [mobile, toggleDebug]);
}

export function DebugPanel() {
  const { debugShown, mobile, route, navigate, paginate } = useView();
  const { connected } = useConnection();
  const { playlistsCache } = useDeviceData();
  const [path, setPath] = useState(route ?? "");
  useEffect(() => setPath(route ?? ""), [route]);
  if (!debugShown || mobile) return null;
  return (
    <div className="debug-panel">
      <div className="debug-title">调试 (Alt+Shift+D)</div>
      <label className="debug-row">
        <span>page_path:</span>
        <input
          className="debug-input"
          value={path}
          placeholder="songs / playlists / upload / sync / device-info / about"
          onChange={(event) => setPath(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            const name = path.trim();
            navigate(name || null);
          }}
        />
      </label>
      <div className="debug-row">
        <span>connected:</span>
        <span>{connected ? "true" : "false"}</span>
      </div>
      <div className="debug-row">
        <span>playlists:</span>
        <span>{playlistsCache.length}</span>
      </div>
      <div className="debug-row">
        <span>paginate:</span>
        <span>{paginate ? "on" : "off"}</span>
      </div>
      <div className="debug-actions">
        <button type="button" className="modal-btn" onClick={() => navigate("songs")}>
          songs
        </button>
        <button type="button" className="modal-btn" onClick={() => navigate(null)}>
          clear
        </button>
      </div>
    </div>
  );
}
