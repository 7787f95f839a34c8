// The parts that the songs page and the playlists page share: loading the entries of both units,
// the selection with its row-click rule, and the batch delete.

import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useApp, type ConfirmRequest } from "../../app/AppContext";
import { useArrowHighlight, useGone, useListModel, type ListModel } from "./hooks";
import type { SortValue } from "./listModel";
import { countNotice, type RowClick, type SelectionState } from "./selection";
import { entryKey, normalizeSongList, type SongEntry } from "./types";

type Call = <T>(name: string, args?: Record<string, unknown>) => Promise<T>;

// The entries of both units, unit 0 first, each with the unit asked; a failing unit adds nothing.
export async function listBothUnits(callCommand: Call, command: string): Promise<SongEntry[]> {
  const all: SongEntry[] = [];
  for (const memUnit of [0, 1]) {
    try {
      all.push(...normalizeSongList(await callCommand(command, { memUnit }), memUnit));
    } catch {
      // That unit's entries are missing.
    }
  }
  return all;
}

// Sends one "delete_song" per entry, in list order, counting the outcomes.
export async function deleteEach(callCommand: Call, entries: readonly SongEntry[]): Promise<{ success: number; failed: number }> {
  let success = 0;
  let failed = 0;
  for (const entry of entries) {
    try {
      await callCommand("delete_song", { fileNo: entry.file_no, memUnit: entry.mem_unit });
      success += 1;
    } catch {
      failed += 1;
    }
  }
  return { success, failed };
}

export interface EntryList {
  entries: SongEntry[];
  loading: boolean;
  load: () => Promise<void>;
  list: ListModel<SongEntry>;
  highlight: number;
  selected: ReadonlySet<string>;
  selectedEntries: SongEntry[];
  setSelected: (keys: ReadonlySet<string>) => void;
  selectAll: () => void;
  onRowClick: (index: number, event: MouseEvent) => void;
  deleting: boolean;
  batchDelete: (title: string, message: (count: number) => string) => void;
  /** The list's scroll position, kept while the table is away during a reload. */
  scrollMemory: { current: number };
}

interface EntryListOptions {
  command: string; // "list_songs" or "list_playlists"
  searchText: (entry: SongEntry) => string;
  sortValue: (entry: SongEntry, key: string) => SortValue;
  rowClick: (state: SelectionState, click: RowClick) => SelectionState;
  paused?: boolean; // no arrow keys while another view covers the list
}

const NO_ROWS: SongEntry[] = [];

export function useEntryList({ command, searchText, sortValue, rowClick, paused }: EntryListOptions): EntryList {
  const { callCommand, notify, confirm, paginate, refreshKey } = useApp();
  const gone = useGone();
  const [entries, setEntries] = useState<SongEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [anchor, setAnchor] = useState<number | null>(null);
  const [deleting, setDeleting] = useState(false);
  const scrollMemory = useRef(0);

  // Only the latest load may fill the list.
  const loadRun = useRef(0);
  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setLoading(true);
    const answer = await listBothUnits(callCommand, command);
    if (gone.current || run !== loadRun.current) return;
    setEntries(answer);
    setLoading(false);
  }, [callCommand, command, gone]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  // Keys of entries that are gone after a reload leave the selection.
  useEffect(() => {
    const present = new Set(entries.map(entryKey));
    setSelected((current) => {
      const kept = [...current].filter((key) => present.has(key));
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [entries]);

  const list = useListModel(entries, paginate, searchText, sortValue);
  const [highlight, setHighlight] = useArrowHighlight(paused ? NO_ROWS : list.shown);
  const selectedEntries = useMemo(() => entries.filter((entry) => selected.has(entryKey(entry))), [entries, selected]);

  const onRowClick = (index: number, event: MouseEvent) => {
    setHighlight(index);
    const next = rowClick(
      { selected, anchor },
      { index, pageKeys: list.shown.map(entryKey), shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey },
    );
    setSelected(next.selected);
    setAnchor(next.anchor);
  };

  const batchDelete = (title: string, message: (count: number) => string) => {
    const chosen = selectedEntries;
    const request: ConfirmRequest = {
      title,
      message: message(chosen.length),
      danger: true,
      onConfirm: async () => {
        setDeleting(true);
        const { success, failed } = await deleteEach(callCommand, chosen);
        notify(countNotice("删除完成", success, failed, "项"));
        if (gone.current) return;
        setSelected(new Set());
        setDeleting(false);
        void load();
      },
    };
    confirm(request);
  };

  return {
    entries,
    loading,
    load,
    list,
    highlight,
    selected,
    selectedEntries,
    setSelected,
    selectAll: () => setSelected(new Set(list.filtered.map(entryKey))),
    onRowClick,
    deleting,
    batchDelete,
    scrollMemory,
  };
}
