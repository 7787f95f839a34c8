import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { foldPerFrame, whenShown } from "./frames";

function setHidden(hidden: boolean) {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("work for the window's frames", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] }));
  afterEach(() => {
    vi.useRealTimers();
    setHidden(false);
  });

  it("hands on the first value of a frame at once and the latest of the rest at the next frame", () => {
    const delivered: number[] = [];
    const fold = foldPerFrame((value: number) => delivered.push(value));
    for (let value = 1; value <= 100; value += 1) fold.push(value);
    expect(delivered).toEqual([1]);
    vi.advanceTimersToNextFrame();
    expect(delivered).toEqual([1, 100]);
    vi.advanceTimersToNextFrame();
    fold.push(101);
    fold.push(102);
    fold.cancel();
    vi.advanceTimersToNextFrame();
    expect(delivered).toEqual([1, 100, 101]);
  });

  it("puts work off while the page is hidden, until it shows again", () => {
    const task = vi.fn();
    whenShown(task)();
    expect(task).toHaveBeenCalledTimes(1);
    setHidden(true);
    const cancelled = vi.fn();
    whenShown(task);
    whenShown(cancelled)();
    expect(task).toHaveBeenCalledTimes(1);
    setHidden(false);
    expect(task).toHaveBeenCalledTimes(2);
    setHidden(true);
    setHidden(false);
    expect(task).toHaveBeenCalledTimes(2);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
