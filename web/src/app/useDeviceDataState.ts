// What the root view reads of the player for every page: the storage bar's records and the
// playlist cache.

import { useCallback, useMemo, useRef } from "react";
import type { DeviceDataValue } from "./appContexts";
import type { ConnectionEpoch } from "./connectionEpoch";
import { readPlaylists, readStorage, type StorageState } from "./rootReads";
import { useInterval } from "./useInterval";
import { useKeptState } from "./useKeptState";
import type { SongEntry } from "../screens/shared/types";

export const PLAYLIST_REFRESH_MS = 60_000;
const NO_STORAGE: StorageState = { internal: null, sd: null };

export interface DeviceDataState extends DeviceDataValue {
  /** Forgets the storage records (the connection was given up). */
  clearStorage: () => void;
}

// Answers that come after the connection changed belong to an earlier one and are dropped.
export function useDeviceDataState(epoch: ConnectionEpoch): DeviceDataState {
  const [storage, setStorage] = useKeptState<StorageState>(NO_STORAGE);
  const [playlistsCache, setPlaylistsCache] = useKeptState<SongEntry[]>([]);
  const storageRef = useRef(storage);
  storageRef.current = storage;

  const refreshStorage = useCallback(async () => {
    const generation = epoch.current;
    const next = await readStorage(storageRef.current);
    if (generation === epoch.current) setStorage(next);
  }, [epoch, setStorage]);

  const reloadPlaylists = useCallback(async () => {
    const generation = epoch.current;
    const next = await readPlaylists();
    if (generation === epoch.current) setPlaylistsCache(next);
  }, [epoch, setPlaylistsCache]);

  const clearStorage = useCallback(() => setStorage(NO_STORAGE), [setStorage]);

  return useMemo(
    () => ({ storage, refreshStorage, playlistsCache, reloadPlaylists, clearStorage }),
    [storage, refreshStorage, playlistsCache, reloadPlaylists, clearStorage],
  );
}

// While connected the cache is read at once, every minute and whenever the refresh counter moves.
export function usePlaylistRefresh(connected: boolean, refreshKey: number, reloadPlaylists: () => Promise<void>): void {
  useInterval(() => void reloadPlaylists(), PLAYLIST_REFRESH_MS, connected, true, refreshKey);
}
