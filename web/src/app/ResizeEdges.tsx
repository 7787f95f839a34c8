import { appWindow, type ResizeEdge } from "../native";

const EDGES: ResizeEdge[] = ["n", "s", "e", "w", "ne", "nw", "se", "sw"];

// The window has no system frame: thin strips along its border start a resize.
export function ResizeEdges() {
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
