import { describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { usePageVisible, watchPageVisibility } from "./pageVisibility";

function setHidden(hidden: boolean) {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("page visibility", () => {
  it("marks the root while hidden and stops following once released", () => {
    setHidden(false);
    const stop = watchPageVisibility();
    const root = document.documentElement;
    expect(root.hasAttribute("data-hidden")).toBe(false);
    setHidden(true);
    expect(root.hasAttribute("data-hidden")).toBe(true);
    setHidden(false);
    expect(root.hasAttribute("data-hidden")).toBe(false);
    stop();
    setHidden(true);
    expect(root.hasAttribute("data-hidden")).toBe(false);
    setHidden(false);
  });

  it("tells a component whether the page is on screen", () => {
    setHidden(false);
    const { result } = renderHook(() => usePageVisible());
    expect(result.current).toBe(true);
    act(() => setHidden(true));
    expect(result.current).toBe(false);
    act(() => setHidden(false));
    expect(result.current).toBe(true);
  });
});
