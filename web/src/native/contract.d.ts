// The page's view of the native shell. The program injects `window.__VEXAN__` into the page it
// carries before any of the page's scripts run; a page opened outside the program has none.

export type Unlisten = () => void;

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
}

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: { x: number; y: number } }
  | { type: "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

export interface CloseRequestedEvent {
  preventDefault(): void;
}

export interface VexanNative {
  // Resolves with the command's JSON value; rejects with its error text (a string).
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  // Broadcast events ("upload-progress", "download-progress", "rename-progress").
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  window: {
    isMaximized(): Promise<boolean>;
    minimize(): Promise<void>;
    toggleMaximize(): Promise<void>;
    // A close request: the close-requested handlers run first and may prevent it.
    close(): Promise<void>;
    // Closes at once, without asking the handlers.
    destroy(): Promise<void>;
    startDragging(): Promise<void>;
    // edge: "n" "s" "e" "w" "ne" "nw" "se" "sw"
    startResizeDragging(edge: string): Promise<void>;
    onResized(handler: () => void): Unlisten;
    // The handler may call preventDefault synchronously or before its promise settles.
    onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Unlisten;
  };
  webview: {
    onDragDropEvent(handler: (event: DragDropEvent) => void): Unlisten;
  };
  dialog: {
    // Paths chosen, or null when cancelled; a string unless `multiple`.
    open(options: OpenDialogOptions): Promise<string | string[] | null>;
    message(text: string, options?: MessageDialogOptions): Promise<void>;
    confirm(text: string, options?: MessageDialogOptions): Promise<boolean>;
  };
  app: {
    getVersion(): Promise<string>;
    // True when the program loaded this page again because the previous one's process ended.
    wasRecovered(): Promise<boolean>;
  };
}

declare global {
  interface Window {
    __VEXAN__?: VexanNative;
  }
}
