// The native dialogs. Loaded on first use; it is its own chunk (assets/dialog.js) and so imports
// nothing but types, or the bundler would split the shared code into a further chunk.

import type { MessageDialogOptions, OpenDialogOptions, VexanNative } from "./contract";

const NO_SHELL = "本机接口不可用：页面未在 vexan 程序中打开";

function withDialog<T>(use: (dialog: VexanNative["dialog"]) => Promise<T>): Promise<T> {
  const dialog = typeof window !== "undefined" ? window.__VEXAN__?.dialog : undefined;
  return dialog ? use(dialog) : Promise.reject(NO_SHELL);
}

// Paths chosen, or null when cancelled; a string unless `multiple`.
export function open(options: OpenDialogOptions): Promise<string | string[] | null> {
  return withDialog((dialog) => dialog.open(options));
}

export function message(text: string, options?: MessageDialogOptions): Promise<void> {
  return withDialog((dialog) => dialog.message(text, options));
}

export function confirm(text: string, options?: MessageDialogOptions): Promise<boolean> {
  return withDialog((dialog) => dialog.confirm(text, options));
}
