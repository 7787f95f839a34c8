// Small hooks the screens share.

import { useEffect, useMemo, useRef, useState } from "react";
import { buildListView, type SortValue } from "./listModel";
import { anyLayerOpen } from "./modalLayer";
import { moveHighlight } from "./selection";

// A mark that turns true when the view goes away, so late answers can be dropped.
export function useGone(): { readonly current: boolean } {
  const gone = useRef(false);
  useEffect(() => {
    gone.current = false;
    return () => {
      gone.current = true;
    };
  }, []);
  return gone;
}

export interface ListModel<T> {
  search: string;
  setSearch: (text: string) => void;
  sortKey: string;
  setSortKey: (key: string) => void;
  page: number;
  setPage: (page: number) => void;
  filtered: T[];
  shown: T[];
  pageCount: number;
}

// Filter, sort and paging of a list page; the page number returns to 0 whenever the search
// text, the sort key or the paging switch changes. A reload of the list keeps the page (held
// below the new page count), so deleting a song on page 4 does not send the user to page 1.
export function useListModel<T>(
  items: readonly T[],
  paginate: boolean,
  searchText: (item: T) => string,
  sortValue: (item: T, key: string) => SortValue,
): ListModel<T> {
  const [search, setSearch] = useState("");
  const [sortKey, setSortKey] = useState("name");
  const [page, setPage] = useState(0);
  useEffect(() => setPage(0), [search, sortKey, paginate]);
  const view = useMemo(
    () => buildListView(items, { search, paginate, page, searchText, sortValue: (item) => sortValue(item, sortKey) }),
    // The accessors are plain module functions; the list's identity carries its changes.
    [items, search, sortKey, paginate, page],
  );
  return { search, setSearch, sortKey, setSortKey, page: view.page, setPage, filtered: view.filtered, shown: view.shown, pageCount: view.pageCount };
}

// The arrow-key highlight: −1 at first and whenever the shown items change. The keys rest while a
// dialog or menu lies over the list.
export function useArrowHighlight(shown: readonly unknown[]): [number, (index: number) => void] {
  const [highlight, setHighlight] = useState(-1);
  useEffect(() => setHighlight(-1), [shown]);
  const count = shown.length;
  useEffect(() => {
    if (count === 0) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      if (anyLayerOpen()) return;
      event.preventDefault();
      setHighlight((current) => moveHighlight(current, count, event.key as "ArrowDown" | "ArrowUp"));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [count]);
  return [highlight, setHighlight];
}

// Closes something on any click, right click or Escape in the window, watched from 0 ms after it
// opens so the click that opened it does not count.
export function useDismissOnOutsideInput(open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const onClick = () => closeRef.current();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeRef.current();
    };
    const timer = window.setTimeout(() => {
      window.addEventListener("click", onClick);
      window.addEventListener("contextmenu", onClick);
      window.addEventListener("keydown", onKey);
    }, 0);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener("click", onClick);
      window.removeEventListener("contextmenu", onClick);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);
}
