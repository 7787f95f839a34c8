import { describe, expect, it } from "vitest";
import { fillPercent, formatBitRate, formatDuration, formatDurationCell, formatShortSize, formatSpacedSize } from "./format";

describe("size forms", () => {
  it.each([
    [0, "0B", "0 B"],
    [1023, "1023B", "1023 B"],
    [1024, "1.0KB", "1.0 KB"],
    [1536, "1.5KB", "1.5 KB"],
    [1048575, "1024.0KB", "1024.0 KB"],
    [1048576, "1.0MB", "1.0 MB"],
    [67108864, "64.0MB", "64.0 MB"],
  ])("%i bytes → %s / %s", (bytes, short, spaced) => {
    expect(formatShortSize(bytes)).toBe(short);
    expect(formatSpacedSize(bytes)).toBe(spaced);
  });
});

describe("duration form", () => {
  it.each([
    [0, "0:00"],
    [5, "0:05"],
    [185, "3:05"],
    [185.9, "3:05"],
    [3600, "60:00"],
    [NaN, "0:00"],
  ])("%d s → %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it("shows a dash for an unknown time in cells", () => {
    expect(formatDurationCell(0)).toBe("—");
    expect(formatDurationCell(61)).toBe("1:01");
  });
});

describe("bit rate", () => {
  it.each([
    [16384, "128kbps"],
    [24576, "192kbps"],
    [0, "—"],
    [0xffffff80, "33554431kbps"],
  ])("%i → %s", (word, text) => {
    expect(formatBitRate(word)).toBe(text);
  });
});

describe("fill", () => {
  it("is 0 for an empty whole and capped at 100", () => {
    expect(fillPercent(5, 0)).toBe(0);
    expect(fillPercent(1, 4)).toBe(25);
    expect(fillPercent(9, 4)).toBe(100);
  });
});
