// Every command's answer read once, as it arrives, into the type that commands.d.ts gives it;
// the screens take those types as they are. Lists read leniently, as the lists have always shown
// a malformed entry as blanks: an answer that is not a list has no entries. A record that a view
// reads (the storage, a song's detail, the playback and share status) must be a record: anything
// else fails the call with a clear text, so a view never shows blanks as if they were the
// player's figures.

import type { AnswerOf, CommandName } from "./commands";
import type {
  BatchRenameResult,
  BatchUploadResult,
  ConnectionStatus,
  PlaybackState,
  RenamePreview,
  SongDetail,
  SongEntry,
  StorageInfo,
  SyncReport,
  SyncRule,
  UsbDeviceInfo,
  WebDavStatus,
} from "./records";
import { count, fieldsOf, flag, isFields, listOf, optionalCount, text, textList } from "./decode";

export function songEntry(raw: unknown): SongEntry {
  const f = fieldsOf(raw);
  return {
    file_no: count(f.file_no),
    size: count(f.size),
    time: count(f.time),
    name: text(f.name),
    title: text(f.title),
    artist: text(f.artist),
    album: text(f.album),
    bit_rate: count(f.bit_rate),
    mem_unit: count(f.mem_unit),
  };
}

const songEntries = (raw: unknown): SongEntry[] => listOf(raw, songEntry);

function storageInfo(raw: unknown): StorageInfo | undefined {
  if (!isFields(raw)) return undefined;
  return {
    mem_unit: count(raw.mem_unit),
    present: flag(raw.present),
    size: count(raw.size),
    used: count(raw.used),
    free: count(raw.free),
    size_formatted: text(raw.size_formatted),
  };
}

// A device without a record cannot be opened, so it is left out.
function usbDevice(raw: unknown): UsbDeviceInfo | null {
  if (!isFields(raw)) return null;
  return {
    vid: text(raw.vid),
    pid: text(raw.pid),
    vid_num: count(raw.vid_num),
    pid_num: count(raw.pid_num),
    name: text(raw.name),
    manufacturer: text(raw.manufacturer),
    is_diamond: flag(raw.is_diamond),
  };
}

// Nothing of it is read: the connection is made when the call succeeds.
function connectionStatus(raw: unknown): ConnectionStatus {
  const f = fieldsOf(raw);
  return { connected: flag(f.connected), model: text(f.model) };
}

// A file number, −1 where there is none (the failed upload's).
const fileNumber = (raw: unknown): number => (typeof raw === "number" && Number.isFinite(raw) ? raw : -1);

function uploadResult(raw: unknown): BatchUploadResult {
  const f = fieldsOf(raw);
  return { path: text(f.path), success: flag(f.success), file_no: fileNumber(f.file_no), error: text(f.error) };
}

function renamePreview(raw: unknown): RenamePreview {
  const f = fieldsOf(raw);
  return { file_no: count(f.file_no), mem_unit: count(f.mem_unit), original: text(f.original), new_title: text(f.new_title), changed: flag(f.changed) };
}

const renamePreviews = (raw: unknown): RenamePreview[] => listOf(raw, renamePreview);

function renameResult(raw: unknown): BatchRenameResult {
  const f = fieldsOf(raw);
  return {
    file_no: count(f.file_no),
    mem_unit: count(f.mem_unit),
    success: flag(f.success),
    original: text(f.original),
    new_title: text(f.new_title),
    error: text(f.error),
  };
}

const renameResults = (raw: unknown): BatchRenameResult[] => listOf(raw, renameResult);

function songDetail(raw: unknown): SongDetail | undefined {
  if (!isFields(raw)) return undefined;
  const technical = isFields(raw.technical) ? raw.technical : null;
  const id3 = fieldsOf(raw.id3);
  return {
    basic: songEntry(raw.basic),
    technical: technical && {
      duration: count(technical.duration),
      sample_rate: count(technical.sample_rate),
      bit_rate: count(technical.bit_rate),
      layer: count(technical.layer),
      channels: count(technical.channels),
    },
    id3: {
      title: text(id3.title),
      artist: text(id3.artist),
      album: text(id3.album),
      year: text(id3.year),
      genre: text(id3.genre),
      track: text(id3.track),
      composer: text(id3.composer),
    },
    cover_art: Array.isArray(raw.cover_art) ? raw.cover_art.map(count) : null,
    mod_date: count(raw.mod_date),
  };
}

function playbackState(raw: unknown): PlaybackState | undefined {
  if (!isFields(raw)) return undefined;
  return { is_playing: flag(raw.is_playing), position: optionalCount(raw.position), duration: optionalCount(raw.duration), is_loading: flag(raw.is_loading) };
}

function webdavStatus(raw: unknown): WebDavStatus | undefined {
  if (!isFields(raw)) return undefined;
  if (raw.type === "stopped") return { type: "stopped" };
  if (raw.type === "running") return { type: "running", addr: text(raw.addr) };
  return undefined;
}

// A rule without an id cannot be run or deleted, so it is left out.
function syncRule(raw: unknown): SyncRule | null {
  if (!isFields(raw) || typeof raw.id !== "string" || raw.id === "") return null;
  return {
    id: raw.id,
    local_path: text(raw.local_path),
    mem_unit: count(raw.mem_unit),
    playlist_file_no: optionalCount(raw.playlist_file_no),
    last_sync_at: optionalCount(raw.last_sync_at),
  };
}

function syncReport(raw: unknown): SyncReport {
  const f = fieldsOf(raw);
  const report: SyncReport = { added: textList(f.added), deleted: textList(f.deleted), skipped: textList(f.skipped), errors: textList(f.errors) };
  if (Array.isArray(f.not_deleted)) report.not_deleted = textList(f.not_deleted);
  return report;
}

const paths = (raw: unknown): string[] => listOf(raw, (path) => (typeof path === "string" ? path : null));
const nothing = (): null => null;

type AnswerDecoders = { [N in CommandName]: (raw: unknown) => AnswerOf<N> | undefined };

export const answerDecoders: AnswerDecoders = {
  list_usb_devices: (raw) => listOf(raw, usbDevice),
  open_device: connectionStatus,
  open_device_force: connectionStatus,
  is_connected: flag,
  list_songs: songEntries,
  list_playlists: songEntries,
  get_storage: storageInfo,
  close_device: nothing,
  expand_paths: paths,
  update_tray_tooltip: nothing,
  upload_song: fileNumber,
  upload_song_batch: (raw) => listOf(raw, uploadResult),
  download_song: nothing,
  delete_song: nothing,
  get_song_detail: songDetail,
  list_playlist_songs: songEntries,
  create_playlist: fileNumber,
  add_song_to_playlist: nothing,
  repair_playlist_encoding: nothing,
  rename_song: nothing,
  batch_slug_songs: renameResults,
  batch_strip_songs: renameResults,
  batch_slug_all_songs: renameResults,
  batch_strip_all_songs: renameResults,
  preview_slug: renamePreviews,
  preview_strip: renamePreviews,
  preview_repair_encoding: renamePreviews,
  repair_song_encoding: nothing,
  repair_all_songs_encoding: renameResults,
  repair_selected_encoding: renameResults,
  play_song: nothing,
  pause_audio: nothing,
  resume_audio: nothing,
  stop_audio: nothing,
  get_playback_state: playbackState,
  start_webdav: text,
  stop_webdav: nothing,
  get_webdav_status: webdavStatus,
  mount_webdav: text,
  list_sync_rules: (raw) => listOf(raw, syncRule),
  add_sync_rule: nothing,
  delete_sync_rule: nothing,
  run_sync: syncReport,
};

export function badAnswerText(name: CommandName): string {
  return `invalid answer of command \`${name}\``;
}

// The command's answer as its type; throws the clear text when it cannot be one.
export function decodeAnswer<N extends CommandName>(name: N, raw: unknown): AnswerOf<N> {
  const decode = answerDecoders[name] as (raw: unknown) => AnswerOf<N> | undefined;
  const answer = decode(raw);
  if (answer === undefined) throw badAnswerText(name);
  return answer;
}
