import { describe, expect, it } from "vitest";
import { keptTitle, titleBytesView, utf8Length } from "./titleBytes";

describe("title bytes", () => {
  const han = (n: number) => "歌".repeat(n);
  it.each([
    ["", "0 / 64 字节", false, ""],
    ["abc", "3 / 64 字节", false, "abc"],
    [han(16), "48 / 64 字节", false, han(16)],
    [`a${han(21)}`, "64 / 64 字节", false, `a${han(21)}`],
    [han(200), "600 / 64 字节", true, han(21)],
    [`${"a".repeat(62)}中`, "65 / 64 字节", true, "a".repeat(62)],
    [`${"a".repeat(61)}😀b`, "66 / 64 字节", true, "a".repeat(61)],
    [`${"a".repeat(60)}😀b`, "65 / 64 字节", true, `${"a".repeat(60)}😀`],
  ])("%s", (text, counter, over, kept) => {
    expect(titleBytesView(text)).toEqual({ counter, over, kept });
  });

  it("never cuts a character and never exceeds the limit", () => {
    const text = "e\u0301中😀".repeat(30);
    const kept = keptTitle(text);
    expect(utf8Length(kept)).toBeLessThanOrEqual(64);
    expect(text.startsWith(kept)).toBe(true);
    expect(kept).not.toContain("\uFFFD");
  });
});
