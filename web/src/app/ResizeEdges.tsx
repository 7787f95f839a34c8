import { appWindow, type ResizeEdge } from "../native";
import { useMaximized } from "./useMaximized";

const EDGES: ResizeEdge[] = ["n", "s", "e", "w", "ne", "nw", "se", "sw"];

// The window has no system frame: thin strips along its border start a resize (not while the
// window is maximised).
export function ResizeEdges() {
  const maximized = useMaximized();
  if (maximized) return null;
  return (
    <>
      {EDGES.map((edge) => (
        <div
          key={edge}
          className={`resize-edge resize-${edge}`}
          onMouseDown={(event) => {
            if (event.button !== 0) return;
            event.preventDefault();
            void appWindow.startResizeDragging(edge).catch(() => {});
          }}
        />
      ))}
    </>
  );
}
