// The current window of the shell. Promise calls reject with a text without the shell; event
// registrations then return a function that does nothing.

import { nativeOrNull, withNative } from "./native";
import type { CloseRequestedEvent, DragDropEvent, Unlisten } from "./contract";

export type ResizeEdge = "n" | "s" | "e" | "w" | "ne" | "nw" | "se" | "sw";

export const appWindow = {
  isMaximized: (): Promise<boolean> => withNative((n) => n.window.isMaximized()),
  minimize: (): Promise<void> => withNative((n) => n.window.minimize()),
  toggleMaximize: (): Promise<void> => withNative((n) => n.window.toggleMaximize()),
  close: (): Promise<void> => withNative((n) => n.window.close()),
  destroy: (): Promise<void> => withNative((n) => n.window.destroy()),
  startDragging: (): Promise<void> => withNative((n) => n.window.startDragging()),
  startResizeDragging: (edge: ResizeEdge): Promise<void> => withNative((n) => n.window.startResizeDragging(edge)),
  onResized(handler: () => void): Unlisten {
    const native = nativeOrNull();
    return native ? native.window.onResized(handler) : () => {};
  },
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Unlisten {
    const native = nativeOrNull();
    return native ? native.window.onCloseRequested(handler) : () => {};
  },
};

export const dragDrop = {
  onDragDropEvent(handler: (event: DragDropEvent) => void): Unlisten {
    const native = nativeOrNull();
    return native ? native.webview.onDragDropEvent(handler) : () => {};
  },
};
