// The back-end's records as the screens read them.

export interface SongEntry {
  file_no: number;
  size: number;
  time: number;
  name: string;
  title: string;
  artist: string;
  album: string;
  bit_rate: number;
  mem_unit: number;
}

export interface StorageInfo {
  mem_unit: number;
  present: boolean;
  size: number;
  used: number;
  free: number;
  size_formatted: string;
}

export interface UsbDeviceInfo {
  vid: string;
  pid: string;
  vid_num: number;
  pid_num: number;
  name: string;
  manufacturer: string;
  is_diamond: boolean;
}

export interface SongDetail {
  basic: SongEntry;
  technical: {
    duration: number;
    sample_rate: number;
    bit_rate: number;
    layer: number;
    channels: number;
  } | null;
  id3: {
    title: string;
    artist: string;
    album: string;
    year: string;
    genre: string;
    track: string;
    composer: string;
  };
  cover_art: number[] | null;
  mod_date: number;
}

export interface PlaybackState {
  is_playing: boolean;
  position: number | null;
  duration: number | null;
  is_loading: boolean;
}

export interface BatchUploadResult {
  path: string;
  success: boolean;
  file_no: number;
  error: string;
}

export interface TransferProgress {
  transferred: number;
  total: number;
}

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
