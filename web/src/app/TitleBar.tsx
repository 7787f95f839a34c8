import { useEffect, useState, type MouseEvent } from "react";
import { useMaximized } from "./useMaximized";
import { appWindow } from "../native";
import { useConnection, useView } from "./AppContext";
import { forceCloseWindow, guardClose } from "./closeGuard";
import { DangerModal } from "./DangerModal";
import { CloseGlyph, MaximizeGlyph, MinimizeGlyph, RestoreGlyph } from "./icons";
import { titleText } from "./titleText";

// The attribute the shell knows as its drag region; mouse-down on it also starts a move here,
// so dragging works whether or not the shell watches the attribute itself.
export const DRAG_REGION_ATTR = "data-drag-region";
const dragRegion = { [DRAG_REGION_ATTR]: "" };

function startDrag(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0) return;
  const target = event.target as HTMLElement;
  if (!target.closest(`[${DRAG_REGION_ATTR}]`) || target.closest("button")) return;
  if (event.detail === 2) {
    void appWindow.toggleMaximize().catch(() => {});
    return;
  }
  void appWindow.startDragging().catch(() => {});
}

// `route` is the page shown; the connect screen passes null ("首页").
export function TitleBar({ route, transferring }: { route: string | null; transferring: boolean }) {
  const { connected, model } = useConnection();
  const { appVersion } = useView();
  const maximized = useMaximized();
  const [dangerShown, setDangerShown] = useState(false);

  useEffect(() => guardClose(transferring, () => setDangerShown(true)), [transferring]);
  // The card stands for a close the user asked for: once the transfer it warned about has
  // ended, that close goes ahead, as it would have with nothing running. (After the guard's
  // renewal above, so the close request passes.)
  useEffect(() => {
    if (!dangerShown || transferring) return;
    setDangerShown(false);
    void appWindow.close().catch(() => {});
  }, [dangerShown, transferring]);

  const text = titleText({ connected, model, transferring, route, version: appVersion ?? null });
  const onClose = () => {
    if (transferring) setDangerShown(true);
    else void appWindow.close().catch(() => {});
  };

  return (
    <>
      <div className="titlebar" {...dragRegion} onMouseDown={startDrag}>
        <div className="titlebar-title" {...dragRegion} title={text}>
          {text}
        </div>
        <div className="titlebar-buttons">
          <button type="button" className="titlebar-btn minimize" title="最小化" onClick={() => void appWindow.minimize().catch(() => {})}>
            <MinimizeGlyph />
          </button>
          <button
            type="button"
            className="titlebar-btn maximize"
            title={maximized ? "向下还原" : "最大化"}
            onClick={() => void appWindow.toggleMaximize().catch(() => {})}
          >
            {maximized ? <RestoreGlyph /> : <MaximizeGlyph />}
          </button>
          <button type="button" className="titlebar-btn close" title="关闭" onClick={onClose}>
            <CloseGlyph />
          </button>
        </div>
      </div>
      {dangerShown && (
        <DangerModal
          onDismiss={() => setDangerShown(false)}
          onForceClose={() => {
            setDangerShown(false);
            void forceCloseWindow();
          }}
        />
      )}
    </>
  );
}
