import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { ConnectIllustration, SPARK_STEP_MS } from "./Illustrations";

function setHidden(hidden: boolean) {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("connect illustration", () => {
  afterEach(() => {
    vi.useRealTimers();
    setHidden(false);
  });

  it("flickers the spark once a second while shown and rests while hidden", () => {
    vi.useFakeTimers();
    setHidden(false);
    const { container } = render(<ConnectIllustration />);
    const spark = container.querySelector(".connect-spark");
    expect(spark).not.toBeNull();
    const bright = () => spark!.classList.contains("bright");
    expect(bright()).toBe(false);
    act(() => void vi.advanceTimersByTime(SPARK_STEP_MS));
    expect(bright()).toBe(true);
    act(() => void vi.advanceTimersByTime(SPARK_STEP_MS));
    expect(bright()).toBe(false);

    act(() => setHidden(true));
    act(() => void vi.advanceTimersByTime(5 * SPARK_STEP_MS));
    expect(bright()).toBe(false);
    act(() => setHidden(false));
    act(() => void vi.advanceTimersByTime(SPARK_STEP_MS));
    expect(bright()).toBe(true);
  });
});
