// What the songs page searches and sorts on.

import type { SortValue } from "../shared/listModel";
import type { SongEntry } from "../shared/types";

export function songSearchText(song: SongEntry): string {
  return [song.title, song.name, song.artist, song.album].join(" ");
}

export function songSortValue(song: SongEntry, key: string): SortValue {
  if (key === "size") return song.size;
  if (key === "time") return song.time;
  return song.title || song.name;
}
