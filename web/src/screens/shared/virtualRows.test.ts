import { describe, expect, it } from "vitest";
import { ROW_HEIGHT, rowAlignedScrollTop, scrollTargetForRow, visibleRowRange } from "./virtualRows";

describe("virtual rows", () => {
  it.each([
    // scroll, height, count → first, end
    [0, 600, 1000, 0, 27],
    [280, 600, 1000, 5, 37],
    [281, 600, 1000, 5, 37],
    [0, 600, 10, 0, 10],
    [2800, 600, 100, 95, 100],
    [0, 600, 0, 0, 0],
  ])("scroll %i height %i count %i → rows %i..%i", (scroll, height, count, first, end) => {
    const range = visibleRowRange(scroll, height, count);
    expect(range.first).toBe(first);
    expect(range.end).toBe(end);
    expect(range.topSpacer).toBe(first * 28);
    expect(range.bottomSpacer).toBe((count - end) * 28);
  });

  it("scrolls a row into view only when it is outside", () => {
    expect(scrollTargetForRow(5, 0, 600)).toBeNull();
    expect(scrollTargetForRow(20, 0, 600)).toBeNull(); // bottom at 588
    expect(scrollTargetForRow(21, 0, 600)).toBe(288); // bottom at 616: centre it
    expect(scrollTargetForRow(2, 280, 600)).toBe(0); // above the view
  });

  it("draws the same rows for every position within one row, and they cover the view", () => {
    const height = 613;
    for (let scroll = 0; scroll < 3 * ROW_HEIGHT; scroll += 0.5) {
      const aligned = rowAlignedScrollTop(scroll);
      expect(aligned % ROW_HEIGHT).toBe(0);
      expect(scroll - aligned).toBeLessThan(ROW_HEIGHT);
      const range = visibleRowRange(aligned, height, 3000);
      expect(range.first).toBeLessThanOrEqual(Math.floor(scroll / ROW_HEIGHT));
      expect(range.end).toBeGreaterThanOrEqual(Math.ceil((scroll + height) / ROW_HEIGHT));
    }
    expect(rowAlignedScrollTop(-4)).toBe(0); // overscroll bounce
  });
});
