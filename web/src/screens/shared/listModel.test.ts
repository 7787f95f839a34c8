import { describe, expect, it } from "vitest";
import { buildListView, compareSortValues, filterItems } from "./listModel";

interface Item {
  title: string;
  size: number;
}

const items: Item[] = Array.from({ length: 25 }, (_, i) => ({ title: `t${String(i).padStart(2, "0")}`, size: i }));
const byTitle = { searchText: (x: Item) => x.title, sortValue: (x: Item) => x.title };

describe("list model", () => {
  it("filters on the trimmed, lower-cased search text", () => {
    const list = [{ title: "Hello World" }, { title: "other" }];
    expect(filterItems(list, "  WORLD ", (x) => x.title)).toEqual([{ title: "Hello World" }]);
    expect(filterItems(list, "   ", (x) => x.title)).toHaveLength(2);
  });

  it("sorts numbers larger first and texts ascending in Chinese order", () => {
    expect(compareSortValues(3, 5)).toBeGreaterThan(0);
    expect(compareSortValues("a", "b")).toBeLessThan(0);
    expect(compareSortValues(10, "9")).not.toBe(0);
    const sorted = buildListView([{ title: "b", size: 1 }, { title: "a", size: 2 }], { ...byTitle, search: "", paginate: false, page: 0 });
    expect(sorted.shown.map((x) => x.title)).toEqual(["a", "b"]);
    const bySize = buildListView(items.slice(0, 3), { searchText: (x) => x.title, sortValue: (x) => x.size, search: "", paginate: false, page: 0 });
    expect(bySize.shown.map((x) => x.size)).toEqual([2, 1, 0]);
  });

  it("shows everything as page 0 of 1 without paging", () => {
    const view = buildListView(items, { ...byTitle, search: "", paginate: false, page: 2 });
    expect(view).toMatchObject({ page: 0, pageCount: 1 });
    expect(view.shown).toHaveLength(25);
  });

  it.each([
    [0, 0, 10, "t00"],
    [2, 2, 5, "t20"],
    [7, 2, 5, "t20"], // held below the page count
  ])("page %i of 25 items shows page %i with %i rows", (asked, page, rows, first) => {
    const view = buildListView(items, { ...byTitle, search: "", paginate: true, page: asked });
    expect(view.pageCount).toBe(3);
    expect(view.page).toBe(page);
    expect(view.shown).toHaveLength(rows);
    expect(view.shown[0].title).toBe(first);
  });

  it("has one page for an empty list", () => {
    const view = buildListView([], { ...byTitle, search: "", paginate: true, page: 0 });
    expect(view).toMatchObject({ page: 0, pageCount: 1, shown: [] });
  });
});
