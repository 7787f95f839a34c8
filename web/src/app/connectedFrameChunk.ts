// The connected frame (top bar, pages, dialogs, player bar) is the page's second script: the
// connect screen, which shows first, needs none of it. It starts loading once the first screen
// is on screen, so it is in by the time a player connects.

export type FrameModule = Pick<typeof import("./ConnectedFrame"), "ConnectedFrame">;

let loading: Promise<FrameModule> | null = null;
let loaded: FrameModule | null = null;

export function loadConnectedFrame(): Promise<FrameModule> {
  if (!loading) {
    loading = import("./ConnectedFrame").then(
      (module) => (loaded = module),
      (error: unknown) => {
        // A failed load may be tried again.
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

/** The frame's module once it is in, else null. */
export function loadedConnectedFrame(): FrameModule | null {
  return loaded;
}

/** How long the first screen may wait for its frames before the load starts anyway (a hidden
 * window draws none). */
export const PRELOAD_LATEST_MS = 1000;

// After two frames (the first screen is drawn) and then an idle moment, or at the latest after
// PRELOAD_LATEST_MS; the answer cancels a load not yet started.
export function preloadAfterFirstFrames(load: () => unknown = loadConnectedFrame, win: Window = window): () => void {
  let started = false;
  let frame = 0;
  const start = () => {
    if (started) return;
    started = true;
    win.clearTimeout(latest);
    void Promise.resolve(load()).catch(() => {});
  };
  const latest = win.setTimeout(start, PRELOAD_LATEST_MS);
  const idle = () => {
    const withIdle = win as Window & { requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => number };
    if (withIdle.requestIdleCallback) withIdle.requestIdleCallback(start, { timeout: PRELOAD_LATEST_MS });
    else win.setTimeout(start, 0);
  };
  const frames = typeof win.requestAnimationFrame === "function";
  if (frames) {
    frame = win.requestAnimationFrame(() => {
      frame = win.requestAnimationFrame(idle);
    });
  }
  return () => {
    started = true;
    win.clearTimeout(latest);
    if (frames) win.cancelAnimationFrame(frame);
  };
}
