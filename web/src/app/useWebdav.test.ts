import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const answers = vi.hoisted(() => ({ status: {} as unknown }));
vi.mock("./commandBridge", () => ({
  callCommand: vi.fn(async () => answers.status),
}));

import { WEBDAV_POLL_MS, useWebdav } from "./useWebdav";

describe("useWebdav", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  // A status that is a new object every poll re-renders every screen under the root.
  it("keeps the same status while the polls bring no news", async () => {
    answers.status = { type: "running", addr: "http://127.0.0.1:8765" };
    const connection = { current: 1 };
    const { result } = renderHook(() => useWebdav(true, connection, () => {}));
    await act(async () => {});
    const first = result.current.webdav;
    expect(first).toEqual(answers.status);

    for (let i = 0; i < 5; i += 1) {
      answers.status = { type: "running", addr: "http://127.0.0.1:8765" };
      await act(async () => {
        vi.advanceTimersByTime(WEBDAV_POLL_MS);
      });
    }
    expect(result.current.webdav).toBe(first);

    answers.status = { type: "stopped" };
    await act(async () => {
      vi.advanceTimersByTime(WEBDAV_POLL_MS);
    });
    expect(result.current.webdav).toEqual({ type: "stopped" });
  });
});
