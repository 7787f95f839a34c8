// The filter, sort and paging of the list pages (songs and playlists).

export const PAGE_SIZE = 10;

export type SortValue = string | number;

export interface ListModelOptions<T> {
  search: string;
  searchText: (item: T) => string;
  sortValue: (item: T) => SortValue;
  paginate: boolean;
  page: number;
}

export interface ListView<T> {
  filtered: T[];
  shown: T[];
  page: number;
  pageCount: number;
}

const collator = new Intl.Collator("zh-Hans");

export function filterItems<T>(items: readonly T[], search: string, searchText: (item: T) => string): T[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...items];
  return items.filter((item) => searchText(item).toLowerCase().includes(needle));
}

// Numbers larger first; anything else as text in Chinese collation, ascending.
export function compareSortValues(a: SortValue, b: SortValue): number {
  if (typeof a === "number" && typeof b === "number") return b - a;
  return collator.compare(String(a), String(b));
}

export function sortItems<T>(items: readonly T[], sortValue: (item: T) => SortValue): T[] {
  return [...items].sort((x, y) => compareSortValues(sortValue(x), sortValue(y)));
}

export function pageCountOf(count: number): number {
  return Math.max(1, Math.ceil(count / PAGE_SIZE));
}

export function buildListView<T>(items: readonly T[], options: ListModelOptions<T>): ListView<T> {
  const filtered = sortItems(filterItems(items, options.search, options.searchText), options.sortValue);
  if (!options.paginate) return { filtered, shown: filtered, page: 0, pageCount: 1 };
  const pageCount = pageCountOf(filtered.length);
  const page = Math.min(Math.max(0, options.page), pageCount - 1);
  return { filtered, shown: filtered.slice(page * PAGE_SIZE, page * PAGE_SIZE + PAGE_SIZE), page, pageCount };
}
