import { describe, expect, it, vi } from "vitest";
import indexHtml from "../../index.html?raw";
import base from "../styles/base.css?raw";
import {
  FONT_HOLD_LIMIT_MS,
  FONT_PENDING_CLASS,
  PAGE_FONT,
  holdUntilFontLoads,
  startFontLoad,
} from "./fontLoad";

describe("the page's font", () => {
  it("is asked for once, by its @font-face, as the script starts", () => {
    const load = vi.fn(() => Promise.resolve([]));
    startFontLoad({ load } as unknown as FontFaceSet);
    expect(load).toHaveBeenCalledTimes(1);
    expect(load).toHaveBeenCalledWith(`1em ${PAGE_FONT}`);
    expect(base).toMatch(new RegExp(`@font-face\\s*\\{[^}]*font-family:\\s*${PAGE_FONT}\\s*;`));
  });

  it("has no preload in the page's head, which the web view fetched a second time", () => {
    expect(indexHtml).not.toMatch(/rel="preload"[^>]*CJKSubset/);
  });

  it("leaves the page running when it cannot load, or when the web view has no font set", async () => {
    const failing = vi.fn(() => Promise.reject(new Error("network")));
    expect(() => startFontLoad({ load: failing } as unknown as FontFaceSet)).not.toThrow();
    await Promise.resolve();
    expect(() => startFontLoad(undefined)).not.toThrow();
  });
});

describe("the page's root while the font loads", () => {
  const fontsLoading = (load: () => Promise<FontFace[]>) => ({ load }) as unknown as FontFaceSet;
  const never = () => new Promise<FontFace[]>(() => {});

  it("is kept out of layout by the page's styles", () => {
    expect(base).toMatch(
      new RegExp(`html\\.${FONT_PENDING_CLASS}\\s+#root\\s*\\{\\s*display:\\s*none;`),
    );
  });

  it.each([
    ["the font is in", () => Promise.resolve([])],
    ["the font cannot load", () => Promise.reject(new Error("network"))],
  ])("comes back once %s", async (_case, load) => {
    const root = document.createElement("html");
    const held = holdUntilFontLoads(root, fontsLoading(load));
    expect(root.classList.contains(FONT_PENDING_CLASS)).toBe(true);
    await held;
    expect(root.classList.contains(FONT_PENDING_CLASS)).toBe(false);
  });

  it("comes back after the hold's limit when the font never answers", async () => {
    vi.useFakeTimers();
    try {
      const root = document.createElement("html");
      const held = holdUntilFontLoads(root, fontsLoading(never));
      await vi.advanceTimersByTimeAsync(FONT_HOLD_LIMIT_MS - 1);
      expect(root.classList.contains(FONT_PENDING_CLASS)).toBe(true);
      await vi.advanceTimersByTimeAsync(1);
      await held;
      expect(root.classList.contains(FONT_PENDING_CLASS)).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it("is never held where the web view has no font set", async () => {
    const root = document.createElement("html");
    await holdUntilFontLoads(root, undefined);
    expect(root.classList.contains(FONT_PENDING_CLASS)).toBe(false);
  });
});
