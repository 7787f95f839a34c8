import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createProgressStore, PROGRESS_INTERVAL_MS } from "./progressStore";

describe("progress store", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
  afterEach(() => vi.useRealTimers());

  it("hands 100 events of 100 ms over a bounded number of times and ends on the last figures", () => {
    const store = createProgressStore();
    let handOvers = 0;
    store.subscribe(() => (handOvers += 1));
    for (let event = 1; event <= 100; event += 1) {
      store.record(0, { transferred: event * 16384, total: 100 * 16384 });
      vi.advanceTimersByTime(1);
    }
    vi.advanceTimersByTime(PROGRESS_INTERVAL_MS);
    expect(handOvers).toBeGreaterThan(0);
    expect(handOvers).toBeLessThanOrEqual(2);
    expect(store.snapshot().get(0)).toEqual({ transferred: 100 * 16384, total: 100 * 16384 });
  });

  it("gives the latest figures to the file's outcome before the interval ends", () => {
    const store = createProgressStore();
    store.record(0, { transferred: 1, total: 9 });
    store.record(0, { transferred: 9, total: 9 });
    expect(store.take(0)).toEqual({ transferred: 9, total: 9 });
    let handOvers = 0;
    store.subscribe(() => (handOvers += 1));
    vi.advanceTimersByTime(PROGRESS_INTERVAL_MS);
    expect(handOvers).toBe(0);
    expect(store.snapshot().has(0)).toBe(false);
  });

  it("wakes no one for figures it already holds", () => {
    const store = createProgressStore();
    store.record(0, { transferred: 5, total: 9 });
    vi.advanceTimersByTime(PROGRESS_INTERVAL_MS);
    const shown = store.snapshot();
    let handOvers = 0;
    store.subscribe(() => (handOvers += 1));
    store.record(0, { transferred: 5, total: 9 });
    vi.advanceTimersByTime(PROGRESS_INTERVAL_MS);
    expect(handOvers).toBe(0);
    expect(store.snapshot()).toBe(shown);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("hands nothing over while the window is hidden, and the latest figures once it shows", () => {
    const hide = (hidden: boolean) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event("visibilitychange"));
    };
    const store = createProgressStore();
    let handOvers = 0;
    store.subscribe(() => (handOvers += 1));
    hide(true);
    try {
      for (let event = 1; event <= 50; event += 1) {
        store.record(0, { transferred: event, total: 50 });
        vi.advanceTimersByTime(PROGRESS_INTERVAL_MS);
      }
      expect(handOvers).toBe(0);
    } finally {
      hide(false);
    }
    expect(handOvers).toBe(1);
    expect(store.snapshot().get(0)).toEqual({ transferred: 50, total: 50 });
  });
});
