// The keys of the highlighted row of a list: Space checks or unchecks it, Enter opens it,
// Delete asks to delete it, the Menu key or Shift+F10 opens its context menu, and Ctrl+A checks
// every row shown (a list without check marks, a delete or a menu leaves those keys alone).
// Like the arrow keys they work anywhere in the window, except in a text field (whose own keys
// they are) and while a dialog or menu lies over the list; Space and Enter on a focused button
// press that button instead. The list itself takes the focus as one control (`keyboardListProps`).

import { useEffect, useRef, type FocusEvent } from "react";
import { anyLayerOpen } from "../shared/modalLayer";

export interface RowKeyActions<T> {
  shown: readonly T[];
  highlight: number;
  toggle?: (index: number) => void;
  open: (row: T) => void;
  remove?: (row: T) => void;
  menu?: (row: T) => void;
  checkShown?: () => void;
  /** Another view covers the list: its keys rest. */
  paused?: boolean;
}

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.matches("input, textarea, select");
}

function isControl(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && target.matches("button, a[href], [role='menuitem']");
}

export type RowKey = "toggle" | "open" | "remove" | "menu" | "checkShown";

// Which row action a key press asks for, or null.
export function rowKeyOf(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey" | "target">): RowKey | null {
  if (isTextField(event.target)) return null;
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "a") return "checkShown";
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) return "menu";
  if (event.shiftKey) return null;
  if (event.key === "Delete") return "remove";
  if (isControl(event.target)) return null;
  if (event.key === " ") return "toggle";
  if (event.key === "Enter") return "open";
  return null;
}

export function useRowKeys<T>(actions: RowKeyActions<T>): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || anyLayerOpen()) return;
      const key = rowKeyOf(event);
      const current = latest.current;
      if (key === null || current.paused) return;
      if (key === "checkShown") {
        if (!current.checkShown) return;
        event.preventDefault();
        current.checkShown();
        return;
      }
      const row = current.shown[current.highlight];
      const { toggle } = current;
      const action = key === "toggle" ? toggle && (() => toggle(current.highlight)) : key === "open" ? current.open : key === "remove" ? current.remove : current.menu;
      if (row === undefined || !action) return;
      event.preventDefault();
      action(row);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

// The props of a list's scroll box that let it take the focus as one control. A focus that the
// keyboard gives (Tab) calls `onKeyboardFocus`, where the list highlights its first row; a press
// of the pointer comes before the focus it gives, and highlights the row it hits instead.
export function keyboardListProps(pointerDown: { current: boolean }, label: string, onKeyboardFocus?: () => void) {
  return {
    tabIndex: 0,
    "aria-label": label,
    onMouseDown: () => void (pointerDown.current = true),
    onMouseUp: () => void (pointerDown.current = false),
    onFocus: (event: FocusEvent<HTMLElement>) => {
      if (event.target === event.currentTarget && !pointerDown.current) onKeyboardFocus?.();
    },
  };
}

// Where the keyboard's context menu opens: under the highlighted row (or at the list's corner
// while that row is scrolled out of the drawn range).
export function menuPointAtRow(pane: HTMLElement | null): { x: number; y: number } {
  const anchor = pane?.querySelector(".song-table tbody tr.active") ?? pane?.querySelector(".table-scroll, .mobile-song-list");
  const rect = anchor?.getBoundingClientRect();
  return { x: (rect?.left ?? 0) + 24, y: rect ? (anchor?.matches("tr") ? rect.bottom : rect.top) : 0 };
}
