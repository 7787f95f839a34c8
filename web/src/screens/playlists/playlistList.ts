// What the playlists page searches and sorts on.

import type { SortValue } from "../shared/listModel";
import type { SongEntry } from "../shared/types";

export function playlistSearchText(playlist: SongEntry): string {
  return [playlist.title, playlist.name].join(" ");
}

export function playlistSortValue(playlist: SongEntry, key: string): SortValue {
  if (key === "size") return playlist.size;
  if (key === "time") return 0;
  return playlist.title || playlist.name;
}
