// The back-end's records as the screens read them.

import type { SongEntry } from "../../native/records";

export type {
  BatchUploadResult,
  ListingProgress,
  PlaybackState,
  SongDetail,
  SongEntry,
  StorageInfo,
  TransferProgress,
  UsbDeviceInfo,
} from "../../native/records";
function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function countOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : 0;
}

// A listed entry with every field of its type, so a malformed answer shows blanks instead of
// breaking the page.
export function normalizeSongEntry(raw: unknown, memUnit?: number): SongEntry {
  const entry = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  return {
    file_no: countOf(entry.file_no),
    size: countOf(entry.size),
    time: countOf(entry.time),
    name: textOf(entry.name),
    title: textOf(entry.title),
    artist: textOf(entry.artist),
    album: textOf(entry.album),
    bit_rate: countOf(entry.bit_rate),
    mem_unit: memUnit ?? countOf(entry.mem_unit),
  };
}

// The entries of a listing answer; anything but a list gives none.
export function normalizeSongList(answer: unknown, memUnit?: number): SongEntry[] {
  return Array.isArray(answer) ? answer.map((entry) => normalizeSongEntry(entry, memUnit)) : [];
}

// The key that names one file across both memory units.
export function entryKey(entry: { mem_unit: number; file_no: number }): string {
  return `${entry.mem_unit}:${entry.file_no}`;
}

// A command's failure arrives as its error text; anything else is shown as best we can.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
