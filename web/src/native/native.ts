// Access to the shell's page interface. Outside the program (a plain browser, the tests) there is
// no `window.__VEXAN__`; every call then fails with one clear text instead of a type error.

import type { VexanNative } from "./contract";

export const NO_NATIVE_TEXT = "本机接口不可用：页面未在 vexan 程序中打开";

export function nativeOrNull(): VexanNative | null {
  return typeof window !== "undefined" && window.__VEXAN__ ? window.__VEXAN__ : null;
}

// The shell interface, or a rejection with NO_NATIVE_TEXT (a string, like a command's error).
export function withNative<T>(use: (native: VexanNative) => Promise<T>): Promise<T> {
  const native = nativeOrNull();
  if (!native) return Promise.reject(NO_NATIVE_TEXT);
  try {
    return Promise.resolve(use(native));
  } catch (error) {
    return Promise.reject(error);
  }
}
