// The parts that the songs page and the playlists page share: loading the entries of both units,
// the selection with its row-click rule, and the batch delete.

import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useDialogs, useNotify, useView, type ConfirmRequest } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { useArrowHighlight, useGone, useListModel, type ListModel } from "./hooks";
import type { SortValue } from "./listModel";
import { countNotice, type RowClick, type SelectionState } from "./selection";
import { entryKey, errorText, withUnit, type SongEntry } from "./types";

export type ListingCommand = "list_songs" | "list_playlists";

export interface UnitsListing {
  entries: SongEntry[];
  /** The internal memory's error text when it could not be listed, else null. */
  error: string | null;
}

// The entries of both units, unit 0 first, each with the unit asked; a failing unit adds nothing.
// The internal memory is always there, so its failure is the listing's error; the SD card may
// simply be absent. Both are asked at once: the player walks one unit after the other, and the
// second walk starts as soon as the first ends, not after the page has read that answer.
export async function listUnits(command: ListingCommand): Promise<UnitsListing> {
  const answers = await Promise.allSettled([0, 1].map((memUnit) => callCommand(command, { memUnit })));
  const entries: SongEntry[] = [];
  let error: string | null = null;
  answers.forEach((answer, memUnit) => {
    if (answer.status === "fulfilled") entries.push(...withUnit(answer.value, memUnit));
    else if (memUnit === 0) error = errorText(answer.reason);
  });
  return { entries, error };
}

export async function listBothUnits(command: ListingCommand): Promise<SongEntry[]> {
  return (await listUnits(command)).entries;
}

// Sends one "delete_song" per entry, in list order, counting the outcomes.
export async function deleteEach(entries: readonly SongEntry[]): Promise<{ success: number; failed: number }> {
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
  /** Why the last load failed (shown in the list's place with a retry), or null. */
  loadError: string | null;
  load: () => Promise<void>;
  list: ListModel<SongEntry>;
  highlight: number;
  setHighlight: (index: number) => void;
  selected: ReadonlySet<string>;
  selectedEntries: SongEntry[];
  setSelected: (keys: ReadonlySet<string>) => void;
  selectAll: () => void;
  onRowClick: (index: number, event: MouseEvent) => void;
  /** Checks or unchecks the row at `index` of the shown rows, as a Ctrl-click does. */
  toggleRow: (index: number) => void;
  /** Checks every row shown, keeping the rows checked elsewhere. */
  checkShown: () => void;
  deleting: boolean;
  batchDelete: (title: string, message: (count: number) => string) => void;
  /** The list's scroll position, kept while the table is away during a reload. */
  scrollMemory: { current: number };
}

interface EntryListOptions {
  command: ListingCommand;
  searchText: (entry: SongEntry) => string;
  sortValue: (entry: SongEntry, key: string) => SortValue;
  rowClick: (state: SelectionState, click: RowClick) => SelectionState;
  paused?: boolean; // no arrow keys while another view covers the list
}

const NO_ROWS: SongEntry[] = [];

export function useEntryList({ command, searchText, sortValue, rowClick, paused }: EntryListOptions): EntryList {
  const notify = useNotify();
  const { confirm } = useDialogs();
  const { paginate, refreshKey } = useView();
  const gone = useGone();
  const [entries, setEntries] = useState<SongEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [anchor, setAnchor] = useState<number | null>(null);
  const [deleting, setDeleting] = useState(false);
  const scrollMemory = useRef(0);

  // Only the latest load may fill the list.
  const loadRun = useRef(0);
  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setLoading(true);
    const answer = await listUnits(command);
    if (gone.current || run !== loadRun.current) return;
    // A failed listing shows its error, not a part of the songs as if that were all of them.
    setEntries(answer.error === null ? answer.entries : []);
    setLoadError(answer.error);
    setLoading(false);
  }, [command, gone]);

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

  const applyClick = (index: number, shift: boolean, ctrl: boolean) => {
    setHighlight(index);
    const next = rowClick({ selected, anchor }, { index, pageKeys: list.shown.map(entryKey), shift, ctrl });
    setSelected(next.selected);
    setAnchor(next.anchor);
  };
  const onRowClick = (index: number, event: MouseEvent) => applyClick(index, event.shiftKey, event.ctrlKey || event.metaKey);

  const batchDelete = (title: string, message: (count: number) => string) => {
    const chosen = selectedEntries;
    const request: ConfirmRequest = {
      title,
      message: message(chosen.length),
      danger: true,
      onConfirm: async () => {
        setDeleting(true);
        const { success, failed } = await deleteEach(chosen);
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
    loadError,
    load,
    list,
    highlight,
    setHighlight,
    selected,
    selectedEntries,
    setSelected,
    selectAll: () => setSelected(new Set(list.filtered.map(entryKey))),
    onRowClick,
    toggleRow: (index) => applyClick(index, false, true),
    checkShown: () => setSelected(new Set([...selected, ...list.shown.map(entryKey)])),
    deleting,
    batchDelete,
    scrollMemory,
  };
}
