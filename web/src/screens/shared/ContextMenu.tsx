// The context menu of a song row, placed at the pointer but kept clear of the window's edges.

import { useRef, type KeyboardEvent } from "react";
import { useDismissOnOutsideInput } from "./hooks";
import { focusableIn, useModalLayer } from "./modalLayer";

export const MENU_EDGE_X = 200;
export const MENU_EDGE_Y = 280;

export type MenuEntry = { label: string; action: () => void; danger?: boolean } | "rule";

export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return { left: Math.min(x, width - MENU_EDGE_X), top: Math.min(y, height - MENU_EDGE_Y) };
}

// ArrowDown and ArrowUp step through the entries, round at the ends.
export function stepFocus(menu: HTMLElement, event: KeyboardEvent) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  event.preventDefault();
  const items = focusableIn(menu);
  if (items.length === 0) return;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = event.key === "ArrowDown" ? (at + 1) % items.length : (at <= 0 ? items.length : at) - 1;
  items[next].focus();
}

// Opened by the pointer or the keyboard, it takes the focus to its first entry and gives it back
// when it closes.
export function ContextMenu({ x, y, entries, onClose }: { x: number; y: number; entries: MenuEntry[]; onClose: () => void }) {
  const menu = useRef<HTMLDivElement>(null);
  useDismissOnOutsideInput(true, onClose);
  useModalLayer(menu, { onCancel: onClose });
  const { left, top } = menuPosition(x, y, window.innerWidth, window.innerHeight);
  return (
    <div
      ref={menu}
      className="context-menu"
      role="menu"
      tabIndex={-1}
      style={{ position: "fixed", left, top }}
      onKeyDown={(event) => menu.current && stepFocus(menu.current, event)}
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
