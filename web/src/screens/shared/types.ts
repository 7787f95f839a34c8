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

// The entries of a unit's listing, each marked with the unit that was asked for them.
export function withUnit(entries: readonly SongEntry[], memUnit: number): SongEntry[] {
  return entries.map((entry) => ({ ...entry, mem_unit: memUnit }));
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
