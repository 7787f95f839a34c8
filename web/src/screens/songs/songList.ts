// What the songs page lists, searches and sorts on.

import type { SortValue } from "../shared/listModel";
import type { SongEntry } from "../shared/types";

type Call = <T>(name: string, args?: Record<string, unknown>) => Promise<T>;

export function songSearchText(song: SongEntry): string {
  return [song.title, song.name, song.artist, song.album].join(" ");
}

export function songSortValue(song: SongEntry, key: string): SortValue {
  if (key === "size") return song.size;
  if (key === "time") return song.time;
  return song.title || song.name;
}

// The entries of both units, unit 0 first; a failing unit adds nothing.
export async function listBothUnits(callCommand: Call, command: string): Promise<SongEntry[]> {
  const all: SongEntry[] = [];
  for (const memUnit of [0, 1]) {
    try {
      const list = await callCommand<SongEntry[]>(command, { memUnit });
      if (Array.isArray(list)) all.push(...list.map((entry) => ({ ...entry, mem_unit: memUnit })));
    } catch {
      // That unit's entries are missing.
    }
  }
  return all;
}

// Sends one delete per entry, in list order, counting the outcomes.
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
