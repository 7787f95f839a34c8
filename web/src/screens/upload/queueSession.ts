// The upload list kept in the web view's session storage as it changes, so that a reload of the
// page (its web process ended) does not drop the files still waiting without a word: they come
// back as interrupted, to be sent again when the user asks. The file that was on its way is
// shown as the player has it, once the player is asked.

import { uploadItemName, type UploadItem, type UploadStatus } from "./queueModel";
import { count, isFields, listOf, parsedJson } from "../../native/decode";
import type { SongEntry } from "../shared/types";

export const QUEUE_SESSION_KEY = "vexan.uploadQueue";
export const NOT_SENT_TEXT = "未发送";
export const CUT_OFF_TEXT = "传输中断";

export interface SavedQueue {
  memUnit: number;
  items: (UploadItem & { path: string })[];
}

function session(): Storage | null {
  try {
    return typeof sessionStorage === "undefined" ? null : sessionStorage;
  } catch {
    return null;
  }
}

const STATUSES: readonly UploadStatus[] = ["pending", "uploading", "done", "failed", "interrupted", "checking"];

function isStatus(value: unknown): value is UploadStatus {
  return STATUSES.includes(value as UploadStatus);
}

function savedItem(item: unknown): (UploadItem & { path: string }) | null {
  if (!isFields(item) || typeof item.path !== "string" || !isStatus(item.status)) return null;
  return {
    path: item.path,
    name: typeof item.name === "string" ? item.name : uploadItemName(item.path),
    transferred: count(item.transferred),
    total: count(item.total),
    status: item.status,
    ...(typeof item.error === "string" ? { error: item.error } : {}),
  };
}

// A list that is not whole is no list: every item must have come back.
export function loadSavedQueue(): SavedQueue | null {
  let text: string | null | undefined;
  try {
    text = session()?.getItem(QUEUE_SESSION_KEY);
  } catch {
    return null;
  }
  if (!text) return null;
  const raw = parsedJson(text);
  if (!isFields(raw) || !Array.isArray(raw.items) || typeof raw.memUnit !== "number") return null;
  const items = listOf(raw.items, savedItem);
  if (items.length !== raw.items.length) return null;
  return { memUnit: raw.memUnit, items };
}

// A failing write (storage full or off) costs only the recovery after a reload.
export function saveQueue(queue: SavedQueue | null): void {
  try {
    if (queue === null) session()?.removeItem(QUEUE_SESSION_KEY);
    else session()?.setItem(QUEUE_SESSION_KEY, JSON.stringify(queue));
  } catch {
    // The list still holds for this page.
  }
}

export function savedQueueOf(memUnit: number, paths: readonly string[], items: readonly UploadItem[]): SavedQueue {
  return { memUnit, items: items.map((item, index) => ({ ...item, path: paths[index] ?? item.name })) };
}

// What a list kept by a page that went away shows after the reload: files that ended keep their
// outcome, files that waited are interrupted, and the one that was on its way waits for the
// player's word. Null when nothing was left unfinished.
export function restoredItems(saved: SavedQueue): UploadItem[] | null {
  if (!saved.items.some((item) => item.status !== "done" && item.status !== "failed")) return null;
  return saved.items.map(({ path: _path, ...item }) => {
    if (item.status === "pending") return { ...item, status: "interrupted", error: NOT_SENT_TEXT };
    if (item.status === "uploading") return { ...item, status: "checking" };
    return item;
  });
}

const DEVICE_PREFIX = "D:\\";
// A file record keeps 64 bytes of the name.
const NAME_FIELD_BYTES = 64;

function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

// Whether the unit's listing holds the song that uploading `item` writes: its record name is
// "D:\" and the file's name (cut to the record's field), and, once a progress event told it, its
// size is the audio the upload sent.
export function listingHolds(songs: readonly SongEntry[], item: UploadItem): boolean {
  const full = DEVICE_PREFIX + item.name;
  const cut = utf8Length(full) > NAME_FIELD_BYTES;
  return songs.some((song) => {
    const named = song.name === full || (cut && song.name.length > DEVICE_PREFIX.length && full.startsWith(song.name));
    return named && (item.total === 0 || song.size === item.total);
  });
}

// The file that was on its way, as the listing answers: on the player it is done, else cut off.
export function checkedItem(item: UploadItem, songs: readonly SongEntry[]): UploadItem {
  const { error: _error, ...rest } = item;
  if (listingHolds(songs, item)) return { ...rest, status: "done", transferred: item.total };
  return { ...item, status: "interrupted", error: CUT_OFF_TEXT };
}
