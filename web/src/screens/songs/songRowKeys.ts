// The keys of the highlighted song row: Space checks or unchecks it, Enter opens its detail,
// Delete asks to delete it, the Menu key or Shift+F10 opens its context menu, and Ctrl+A checks
// every row shown. Like the arrow keys they work anywhere in the window, except in a text field
// (whose own keys they are) and while a dialog or menu lies over the list; Space and Enter on a
// focused button press that button instead.

import { useEffect, useRef } from "react";
import { anyLayerOpen } from "../shared/modalLayer";

export interface RowKeyActions<T> {
  shown: readonly T[];
  highlight: number;
  toggle: (index: number) => void;
  open: (row: T) => void;
  remove: (row: T) => void;
  menu: (row: T) => void;
  checkShown: () => void;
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
      if (key === null) return;
      const current = latest.current;
      if (key === "checkShown") {
        event.preventDefault();
        current.checkShown();
        return;
      }
      const row = current.shown[current.highlight];
      if (row === undefined) return;
      event.preventDefault();
      if (key === "toggle") current.toggle(current.highlight);
      else if (key === "open") current.open(row);
      else if (key === "remove") current.remove(row);
      else current.menu(row);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
