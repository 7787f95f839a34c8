// Work that only changes what the window shows is put off while the window cannot show it: it
// runs at most once a frame, and not at all while the window is hidden.

export type Cancel = () => void;

// Runs `task` now when the page is on screen, else once it shows again.
export function whenShown(task: () => void, doc: Document = document): Cancel {
  if (!doc.hidden) {
    task();
    return () => {};
  }
  const onChange = () => {
    if (doc.hidden) return;
    doc.removeEventListener("visibilitychange", onChange);
    task();
  };
  doc.addEventListener("visibilitychange", onChange);
  return () => doc.removeEventListener("visibilitychange", onChange);
}

export function atNextFrame(task: () => void): Cancel {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(task, 0);
    return () => clearTimeout(timer);
  }
  const frame = requestAnimationFrame(() => task());
  return () => cancelAnimationFrame(frame);
}

export interface FrameFold<T> {
  /** Keeps the value; the next frame hands on the latest one kept. */
  push: (value: T) => void;
  /** Drops what waits for the frame. */
  cancel: Cancel;
}

// Values that come faster than the window draws (one event per item of a batch that skips most
// of them) reach `deliver` at most once a frame: the first of a frame at once, the latest of the
// rest when the next frame comes.
export function foldPerFrame<T>(deliver: (latest: T) => void): FrameFold<T> {
  let latest: { value: T } | null = null;
  let cancelFrame: Cancel | null = null;
  const flush = () => {
    cancelFrame = null;
    const kept = latest;
    latest = null;
    if (kept) deliver(kept.value);
  };
  return {
    push(value) {
      if (cancelFrame) {
        latest = { value };
        return;
      }
      cancelFrame = atNextFrame(flush);
      deliver(value);
    },
    cancel() {
      cancelFrame?.();
      cancelFrame = null;
      latest = null;
    },
  };
}
