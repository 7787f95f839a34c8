// The context menu of a song row, placed at the pointer but kept clear of the window's edges.

import { useDismissOnOutsideInput } from "./hooks";

export const MENU_EDGE_X = 200;
export const MENU_EDGE_Y = 280;

export type MenuEntry = { label: string; action: () => void; danger?: boolean } | "rule";

export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return { left: Math.min(x, width - MENU_EDGE_X), top: Math.min(y, height - MENU_EDGE_Y) };
}

export function ContextMenu({ x, y, entries, onClose }: { x: number; y: number; entries: MenuEntry[]; onClose: () => void }) {
  useDismissOnOutsideInput(true, onClose);
  const { left, top } = menuPosition(x, y, window.innerWidth, window.innerHeight);
  return (
    <div
      className="context-menu"
      role="menu"
      style={{ position: "fixed", left, top }}
      onClick={(event) => event.stopPropagation()}
      onContextMenu={(event) => event.preventDefault()}
    >
      {entries.map((entry, index) =>
        entry === "rule" ? (
          <div key={`rule-${index}`} className="context-menu-rule" role="separator" />
        ) : (
          <button
            key={entry.label}
            type="button"
            role="menuitem"
            className={`context-menu-item${entry.danger ? " danger" : ""}`}
            onClick={() => {
              entry.action();
              onClose();
            }}
          >
            {entry.label}
          </button>
        ),
      )}
    </div>
  );
}
