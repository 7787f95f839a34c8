// The device reads of the root view: the storage bar's records and the playlist cache.

import { callCommand } from "./commandBridge";
import { withUnit, type SongEntry, type StorageInfo } from "../screens/shared/types";

export interface StorageState {
  internal: StorageInfo | null;
  sd: StorageInfo | null;
}

// Unit 0, then unit 1 (whose failure counts as none); a failure of unit 0 keeps `current`.
export async function readStorage(current: StorageState): Promise<StorageState> {
  let internal: StorageInfo;
  try {
    internal = await callCommand("get_storage", { memUnit: 0 });
  } catch {
    return current;
  }
  const sd = await callCommand("get_storage", { memUnit: 1 }).catch(() => null);
  return { internal, sd };
}

// The playlists of unit 0, then of unit 1, each marked with the unit asked; a failing unit
// contributes nothing.
export async function readPlaylists(): Promise<SongEntry[]> {
  const all: SongEntry[] = [];
  for (const memUnit of [0, 1]) {
    try {
      all.push(...withUnit(await callCommand("list_playlists", { memUnit }), memUnit));
    } catch {
      // Skipped.
    }
  }
  return all;
}
