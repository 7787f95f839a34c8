import { describe, expect, it } from "vitest";
import { countNotice, moveHighlight, playlistRowClick, songRowClick, type SelectionState } from "./selection";

const keys = ["0:1", "0:2", "0:3", "1:1", "1:2"];
const state = (selected: string[], anchor: number | null): SelectionState => ({ selected: new Set(selected), anchor });
const click = (index: number, mods: { shift?: boolean; ctrl?: boolean } = {}) => ({
  index,
  pageKeys: keys,
  shift: !!mods.shift,
  ctrl: !!mods.ctrl,
});
const sel = (s: SelectionState) => [...s.selected].sort();

describe("song row clicks", () => {
  it("toggles the row and makes it the anchor", () => {
    const once = songRowClick(state([], null), click(1));
    expect(sel(once)).toEqual(["0:2"]);
    expect(once.anchor).toBe(1);
    const twice = songRowClick(state(["0:1", "0:2"], 0), click(1));
    expect(sel(twice)).toEqual(["0:1"]);
  });

  it("Shift without an anchor toggles only the clicked row", () => {
    const result = songRowClick(state(["0:1"], null), click(3, { shift: true }));
    expect(sel(result)).toEqual(["0:1", "1:1"]);
    expect(result.anchor).toBe(3);
  });

  it("Shift with an anchor makes the selection exactly the range", () => {
    const result = songRowClick(state(["1:2"], 3), click(1, { shift: true }));
    expect(sel(result)).toEqual(["0:2", "0:3", "1:1"]);
    expect(result.anchor).toBe(3);
  });
});

describe("playlist row clicks", () => {
  it("a plain click selects the row alone", () => {
    expect(sel(playlistRowClick(state(["0:1", "0:3"], 0), click(1)))).toEqual(["0:2"]);
  });

  it("a plain click on the only selected row clears the selection", () => {
    const result = playlistRowClick(state(["0:2"], 1), click(1));
    expect(sel(result)).toEqual([]);
    expect(result.anchor).toBe(1);
  });

  it("Ctrl toggles, adding a second row", () => {
    expect(sel(playlistRowClick(state(["0:2"], 1), click(4, { ctrl: true })))).toEqual(["0:2", "1:2"]);
    expect(sel(playlistRowClick(state(["0:2", "1:2"], 1), click(4, { ctrl: true })))).toEqual(["0:2"]);
  });

  it("Shift with an anchor selects the range", () => {
    expect(sel(playlistRowClick(state([], 0), click(2, { shift: true })))).toEqual(["0:1", "0:2", "0:3"]);
  });
});

describe("arrow-key highlight", () => {
  it.each([
    [-1, 5, "ArrowDown", 0],
    [-1, 5, "ArrowUp", 0],
    [0, 5, "ArrowUp", 0],
    [3, 5, "ArrowDown", 4],
    [4, 5, "ArrowDown", 4],
    [2, 5, "ArrowUp", 1],
    [-1, 0, "ArrowDown", -1],
  ] as const)("from %i of %i on %s → %i", (from, count, key, to) => {
    expect(moveHighlight(from, count, key)).toBe(to);
  });
});

describe("count notices", () => {
  it("appends failures only when there were some", () => {
    expect(countNotice("删除完成", 2, 1, "项")).toBe("删除完成：成功 2 项，失败 1 项");
    expect(countNotice("加入歌单完成", 3, 0, "项")).toBe("加入歌单完成：成功 3 项");
  });
});
