import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useFakeShell } from "../screens/testing/fakeShell";
import { App } from "./App";
import { PRELOAD_LATEST_MS, preloadAfterFirstFrames } from "./connectedFrameChunk";

describe("loading the connected frame after the first screen", () => {
  afterEach(() => vi.useRealTimers());

  // Frames and timers driven by hand, in a window without an idle callback (some web views have none).
  function fakeWindow(): Window {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    return Object.assign(Object.create(window) as Window, {
      requestIdleCallback: undefined,
      requestAnimationFrame: window.requestAnimationFrame.bind(window),
      cancelAnimationFrame: window.cancelAnimationFrame.bind(window),
      setTimeout: window.setTimeout.bind(window),
      clearTimeout: window.clearTimeout.bind(window),
    });
  }

  it("starts once, after two frames", () => {
    const win = fakeWindow();
    const load = vi.fn(() => Promise.resolve());
    preloadAfterFirstFrames(load, win);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersToNextFrame();
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersToNextFrame();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(PRELOAD_LATEST_MS * 2);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("starts at the latest after its time-out when no frame comes (a hidden window)", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const load = vi.fn(() => Promise.resolve());
    const noFrames = Object.assign(Object.create(window) as Window, {
      requestAnimationFrame: () => 1,
      cancelAnimationFrame: () => {},
      setTimeout: window.setTimeout.bind(window),
      clearTimeout: window.clearTimeout.bind(window),
    });
    preloadAfterFirstFrames(load, noFrames);
    vi.advanceTimersByTime(PRELOAD_LATEST_MS - 1);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("starts nothing once cancelled, and a failed load is no error of the page", async () => {
    const win = fakeWindow();
    const load = vi.fn(() => Promise.reject(new Error("gone")));
    const cancel = preloadAfterFirstFrames(load, win);
    cancel();
    vi.advanceTimersByTime(PRELOAD_LATEST_MS * 2);
    expect(load).not.toHaveBeenCalled();
    preloadAfterFirstFrames(load, win);
    vi.advanceTimersByTime(PRELOAD_LATEST_MS);
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => {});
  });
});

describe("the connected frame before its script is in", () => {
  const shell = useFakeShell((fake) => {
    fake.respond("is_connected", () => true);
    fake.respond("list_songs", () => []);
  });

  it("builds the frame from its own script, keeping the bars in place meanwhile", async () => {
    render(<App />);
    await waitFor(() => expect(document.querySelector(".app-root.connected")).not.toBeNull(), { timeout: 10_000 });
    // Either the bars that stand in for the frame or the frame itself: never an empty window.
    expect(document.querySelector(".launcher")).not.toBeNull();
    // The frame's script is compiled on first import here, which a busy machine makes slow.
    expect(await screen.findByText("歌曲", {}, { timeout: 10_000 })).toBeTruthy();
    expect(document.querySelectorAll(".top-bar")).toHaveLength(1);
    expect(shell.callsOf("is_connected").length).toBeGreaterThan(0);
  });
});
