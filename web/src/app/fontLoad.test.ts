import { describe, expect, it, vi } from "vitest";
import indexHtml from "../../index.html?raw";
import base from "../styles/base.css?raw";
import { PAGE_FONT, startFontLoad } from "./fontLoad";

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
