// What every dialog, the confirm card and the context menu do with the keyboard: Escape cancels
// the one on top, Tab and Shift+Tab go round its own controls only, and when it closes the focus
// goes back to where it was before it opened. While any of them is open, the keys of the views
// behind (the list's arrows and row keys) rest.

import { useLayoutEffect, useRef, type RefObject } from "react";

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The open layers, the top one last.
const layers: symbol[] = [];

export function anyLayerOpen(): boolean {
  return layers.length > 0;
}

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !element.closest("[hidden]"));
}

export interface LayerOptions {
  /** Escape: what the layer's own cancel does; without it Escape does nothing here. */
  onCancel?: () => void;
  /** Where the focus goes on opening; else the first control (or the layer itself). */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Where the focus goes back to on closing; else to what had it when the layer opened. */
  returnFocus?: HTMLElement | null;
}

// Keeps the focus inside `root` from its first frame until it closes.
export function useModalLayer(root: RefObject<HTMLElement | null>, options: LayerOptions = {}): void {
  const latest = useRef(options);
  latest.current = options;

  useLayoutEffect(() => {
    const id = Symbol("layer");
    layers.push(id);
    // Read before anything inside takes the focus; a menu that closed as this opened has
    // already handed it back to what it came from.
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const node = root.current;
    const isTop = () => layers[layers.length - 1] === id;
    const focusFirst = () => {
      if (!node) return;
      const wanted = latest.current.initialFocus?.current;
      (wanted && node.contains(wanted) ? wanted : (focusableIn(node)[0] ?? node)).focus();
    };
    if (node && !node.contains(document.activeElement)) focusFirst();

    const onKey = (event: KeyboardEvent) => {
      if (!isTop() || !node || event.defaultPrevented) return;
      if (event.key === "Escape") {
        const cancel = latest.current.onCancel;
        if (!cancel) return;
        event.preventDefault();
        cancel();
      } else if (event.key === "Tab") {
        const controls = focusableIn(node);
        if (controls.length === 0) {
          event.preventDefault();
          node.focus();
          return;
        }
        const first = controls[0];
        const last = controls[controls.length - 1];
        const active = document.activeElement;
        const inside = active instanceof HTMLElement && node.contains(active);
        if (event.shiftKey && (!inside || active === first || active === node)) {
          event.preventDefault();
          last.focus();
        } else if (!event.shiftKey && (!inside || active === last)) {
          event.preventDefault();
          first.focus();
        }
      }
    };
    // Focus that lands behind the layer (a click on the page under the dimming, a script) comes back.
    const onFocusIn = (event: FocusEvent) => {
      if (!isTop() || !node || !(event.target instanceof Node) || node.contains(event.target)) return;
      focusFirst();
    };
    window.addEventListener("keydown", onKey);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("focusin", onFocusIn);
      const index = layers.indexOf(id);
      if (index >= 0) layers.splice(index, 1);
      const back = latest.current.returnFocus ?? opener;
      if (back && back.isConnected) back.focus();
    };
    // Once per opening; the options are read when they are needed.
  }, []);
}
