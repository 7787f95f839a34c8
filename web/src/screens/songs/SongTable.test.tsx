// What a scroll step, a highlight move or a check mark draws again in the virtual song table.

import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as names from "../shared/names";
import { entryKey, type SongEntry } from "../shared/types";
import { ROW_HEIGHT } from "../shared/virtualRows";
import { song } from "../testing/fixtures";
import { SongTable } from "./SongTable";

// Every drawn row asks for its song's display title once, so the calls name the rows drawn.
vi.mock("../shared/names", async (importOriginal) => {
  const real = await importOriginal<typeof import("../shared/names")>();
  return { ...real, songDisplayTitle: vi.fn(real.songDisplayTitle) };
});
const drawn = vi.mocked(names.songDisplayTitle);
const drawnTitles = () => drawn.mock.calls.map(([entry]) => entry.title);

const songs: SongEntry[] = Array.from({ length: 3000 }, (_, i) => song(i + 1, `歌${i}`));
const handlers = { onRowClick: vi.fn(), onRowDoubleClick: vi.fn(), onRowContextMenu: vi.fn() };

interface View {
  selected?: ReadonlySet<string>;
  highlight?: number;
  list?: readonly SongEntry[];
}

function table({ selected = new Set(), highlight = -1, list = songs }: View) {
  return <SongTable songs={list} selected={selected} highlight={highlight} {...handlers} />;
}

const box = () => document.querySelector(".table-scroll") as HTMLDivElement;
const shownTitles = () => [...document.querySelectorAll("tbody tr:not(.spacer) .song-title")].map((cell) => cell.textContent);
const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

async function scrollTo(top: number) {
  box().scrollTop = top;
  fireEvent.scroll(box());
  await nextFrame();
}

describe("song table drawing", () => {
  beforeEach(() => {
    drawn.mockClear();
  });
  afterEach(cleanup);

  it.each([
    // scrolled from, to → titles of the rows drawn again
    ["one row down from the top", 0, ROW_HEIGHT, ["歌27"]],
    ["one row down further on", 100 * ROW_HEIGHT, 101 * ROW_HEIGHT, ["歌127"]],
    ["one row up", 100 * ROW_HEIGHT, 99 * ROW_HEIGHT, ["歌94"]],
    ["within one row", 100 * ROW_HEIGHT, 100 * ROW_HEIGHT + 20, []],
  ])("a scroll %s draws only the rows that come into range", async (_, from, to, expected) => {
    render(table({}));
    await scrollTo(from);
    drawn.mockClear();
    await scrollTo(to);
    expect(drawnTitles()).toEqual(expected);
    const first = Math.max(0, Math.floor(to / ROW_HEIGHT) - 5);
    expect(shownTitles()[0]).toBe(`歌${first}`);
  });

  it.each([
    ["a highlight move", { highlight: 3 }, { highlight: 4 }, ["歌3", "歌4"]],
    ["a check mark", { selected: new Set<string>() }, { selected: new Set([entryKey(songs[2])]) }, ["歌2"]],
    ["new handlers of the page", {}, {}, []],
  ])("%s draws again only the rows it changes", (_, before: View, after: View, expected) => {
    const { rerender } = render(table(before));
    drawn.mockClear();
    rerender(table(after));
    expect(drawnTitles()).toEqual(expected);
  });

  it("shows a renamed song and hands events to the page's newest handlers", () => {
    const { rerender } = render(table({}));
    const renamed = songs.map((entry, i) => (i === 1 ? { ...entry, title: "新名" } : entry));
    const onRowDoubleClick = vi.fn();
    rerender(<SongTable songs={renamed} selected={new Set()} highlight={-1} {...handlers} onRowDoubleClick={onRowDoubleClick} />);
    expect(shownTitles().slice(0, 3)).toEqual(["歌0", "新名", "歌2"]);
    fireEvent.doubleClick(document.querySelectorAll("tbody tr")[1]);
    expect(onRowDoubleClick).toHaveBeenCalledWith(renamed[1]);
    expect(handlers.onRowDoubleClick).not.toHaveBeenCalled();
  });
});
