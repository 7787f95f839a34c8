// The back-end's JSON records as the page receives and sends them: the arguments and answers of
// the commands (commands.d.ts) and the payloads of the broadcast events.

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

export interface ConnectionStatus {
  connected: boolean;
  model: string;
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

// The title options that travel with an upload (the argument "textOpts").
export interface UploadTextOptions {
  applySlug: boolean;
  applyStrip: boolean;
  stripParentheses: boolean;
  stripQuotes: boolean;
  stripQualityTags: boolean;
  customStopWords: string[];
}

export interface BatchUploadResult {
  path: string;
  success: boolean;
  file_no: number;
  error: string;
}

// The payload of "upload-progress" and "download-progress".
export interface TransferProgress {
  transferred: number;
  total: number;
}

// The payload of "listing-progress": how many of a unit's slots its walk has read, of the last
// slot a walk can reach.
export interface ListingProgress {
  mem_unit: number;
  read: number;
  total: number;
}

// The payload of "rename-progress".
export interface RenameProgress {
  current: number;
  total: number;
  current_title: string;
  phase: string;
}

export interface RenameItemInput {
  fileNo: number;
  memUnit: number;
  title: string;
}

export interface RenamePreview {
  file_no: number;
  mem_unit: number;
  original: string;
  new_title: string;
  changed: boolean;
}

export interface BatchRenameResult {
  file_no: number;
  mem_unit: number;
  success: boolean;
  original: string;
  new_title: string;
  error: string;
}

// The back-end's status, or the page's own record of a failed start or stop.
export type WebDavStatus = { type: "stopped" } | { type: "running"; addr: string } | { type: "error"; message: string };

export interface SyncRule {
  id: string;
  local_path: string;
  mem_unit: number;
  playlist_file_no: number | null;
  last_sync_at: number | null;
}

export interface SyncReport {
  added: string[];
  deleted: string[];
  skipped: string[];
  errors: string[];
  // Only after a run given "confirmedDeletes": songs its plan would delete that were not confirmed.
  not_deleted?: string[];
}
