// The application version. Loaded on first use; it is its own chunk (assets/version.js) and so
// imports nothing but types.

const NO_SHELL = "本机接口不可用：页面未在 vexan 程序中打开";

export function getVersion(): Promise<string> {
  const app = typeof window !== "undefined" ? window.__VEXAN__?.app : undefined;
  return app ? app.getVersion() : Promise.reject(NO_SHELL);
}
