// The byte progress of the files of the upload list, kept apart from the list itself: a 10 MB
// song sends hundreds of events, and only the transmission page shows them. An event only keeps
// its figures; they are handed on at most once per interval, the latest of each file, and not
// while the window is hidden (minimised through a long upload, it would draw for nothing). Four
// times a second still reads as steady motion, and each drawing of the page's figures takes the
// CPU from the transfer it shows.

import { whenShown, type Cancel } from "../../app/frames";
import type { TransferProgress } from "../shared/types";

export const PROGRESS_INTERVAL_MS = 250;

export type ProgressMap = ReadonlyMap<number, TransferProgress>;

export interface ProgressStore {
  /** Keeps an event of the file at `index`; it shows with the next hand-over. */
  record: (index: number, progress: TransferProgress) => void;
  /** The latest progress of the file at `index`, which then stops being followed. */
  take: (index: number) => TransferProgress | undefined;
  /** Forgets every file (a new queue starts, or the list is closed). */
  reset: () => void;
  subscribe: (listener: () => void) => () => void;
  /** The progress handed on last; a new map after each hand-over. */
  snapshot: () => ProgressMap;
  /** Stops the pending hand-over. */
  dispose: () => void;
}

export function createProgressStore(intervalMs = PROGRESS_INTERVAL_MS): ProgressStore {
  let shown: ProgressMap = new Map();
  let pending = new Map<number, TransferProgress>();
  let cancelHandOver: Cancel | undefined;
  const listeners = new Set<() => void>();

  const publish = (next: ProgressMap) => {
    shown = next;
    listeners.forEach((listener) => listener());
  };
  const handOver = () => {
    cancelHandOver = undefined;
    if (pending.size === 0) return;
    const next = new Map(shown);
    pending.forEach((progress, index) => next.set(index, progress));
    pending = new Map();
    publish(next);
  };
  const schedule = () => {
    let cancelShown: Cancel | undefined;
    const timer = setTimeout(() => (cancelShown = whenShown(handOver)), intervalMs);
    cancelHandOver = () => {
      clearTimeout(timer);
      cancelShown?.();
    };
  };
  const cancel = () => {
    cancelHandOver?.();
    cancelHandOver = undefined;
  };

  return {
    record(index, progress) {
      // Figures already on their way or shown change nothing, so they wake no one.
      const known = pending.get(index) ?? shown.get(index);
      if (known && known.transferred === progress.transferred && known.total === progress.total) return;
      pending.set(index, progress);
      if (cancelHandOver === undefined) schedule();
    },
    take(index) {
      const latest = pending.get(index) ?? shown.get(index);
      pending.delete(index);
      if (shown.has(index)) {
        const next = new Map(shown);
        next.delete(index);
        publish(next);
      }
      return latest;
    },
    reset() {
      cancel();
      pending = new Map();
      if (shown.size > 0) publish(new Map());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    snapshot: () => shown,
    dispose: cancel,
  };
}
