// Every command of the back-end: its arguments (one object, lower-camel-case keys) and its
// answer. The command bridge takes its names and argument types from here, so a misspelt
// command, a missing or misnamed argument or a wrong type does not compile.

import type {
  BatchRenameResult,
  BatchUploadResult,
  ConnectionStatus,
  PlaybackState,
  RenameItemInput,
  RenamePreview,
  SongDetail,
  SongEntry,
  StorageInfo,
  SyncReport,
  SyncRule,
  UploadTextOptions,
  UsbDeviceInfo,
  WebDavStatus,
} from "./records";

/** The argument object of a command that reads none. */
export type NoArgs = Record<string, never>;

interface Command<Args, Answer> {
  args: Args;
  answer: Answer;
}

interface Unit {
  memUnit: number;
}

interface Song {
  fileNo: number;
  memUnit: number;
}

interface Items {
  items: RenameItemInput[];
}

interface CustomWords {
  customWords: string[];
}

export interface CommandMap {
  list_usb_devices: Command<NoArgs, UsbDeviceInfo[]>;
  open_device: Command<NoArgs, ConnectionStatus>;
  open_device_force: Command<{ vid: number; pid: number }, ConnectionStatus>;
  is_connected: Command<NoArgs, boolean>;
  list_songs: Command<Unit, SongEntry[]>;
  list_playlists: Command<Unit, SongEntry[]>;
  get_storage: Command<Unit, StorageInfo>;
  close_device: Command<NoArgs, null>;
  expand_paths: Command<{ paths: string[] }, string[]>;
  update_tray_tooltip: Command<{ connected: boolean; transferring: [finished: number, total: number] | null }, null>;
  upload_song: Command<{ path: string; memUnit: number; textOpts: UploadTextOptions }, number>;
  upload_song_batch: Command<{ paths: string[]; memUnit: number; textOpts: UploadTextOptions }, BatchUploadResult[]>;
  download_song: Command<Song & { savePath: string }, null>;
  delete_song: Command<Song, null>;
  get_song_detail: Command<Song, SongDetail>;
  list_playlist_songs: Command<{ playlistFileNo: number; memUnit: number }, SongEntry[]>;
  create_playlist: Command<{ name: string; memUnit: number }, number>;
  add_song_to_playlist: Command<
    { songFileNo: number; songMemUnit: number; playlistFileNo: number; playlistMemUnit: number },
    null
  >;
  repair_playlist_encoding: Command<{ playlistFileNo: number; playlistMemUnit: number }, null>;
  rename_song: Command<Song & { newTitle: string }, null>;
  batch_slug_songs: Command<Items, BatchRenameResult[]>;
  batch_strip_songs: Command<Items & CustomWords, BatchRenameResult[]>;
  batch_slug_all_songs: Command<NoArgs, BatchRenameResult[]>;
  batch_strip_all_songs: Command<CustomWords, BatchRenameResult[]>;
  preview_slug: Command<Items, RenamePreview[]>;
  preview_strip: Command<Items & CustomWords, RenamePreview[]>;
  preview_repair_encoding: Command<NoArgs, RenamePreview[]>;
  repair_song_encoding: Command<Song, null>;
  repair_all_songs_encoding: Command<NoArgs, BatchRenameResult[]>;
  repair_selected_encoding: Command<Items, BatchRenameResult[]>;
  play_song: Command<Song, null>;
  pause_audio: Command<NoArgs, null>;
  resume_audio: Command<NoArgs, null>;
  stop_audio: Command<NoArgs, null>;
  get_playback_state: Command<NoArgs, PlaybackState>;
  start_webdav: Command<NoArgs, string>;
  stop_webdav: Command<NoArgs, null>;
  get_webdav_status: Command<NoArgs, WebDavStatus>;
  mount_webdav: Command<NoArgs, string>;
  list_sync_rules: Command<NoArgs, SyncRule[]>;
  add_sync_rule: Command<{ localPath: string; memUnit: number; playlistFileNo: number | null }, null>;
  delete_sync_rule: Command<{ id: string }, null>;
  // "dryRun" only plans the run and reports what it would do.
  // "confirmedDeletes" names the songs the user confirmed after the dry run; the run deletes no
  // other song, and names those it left in "not_deleted".
  run_sync: Command<{ ruleId: string; dryRun?: boolean; confirmedDeletes?: string[] }, SyncReport>;
}

export type CommandName = keyof CommandMap;
export type ArgsOf<N extends CommandName> = CommandMap[N]["args"];
export type AnswerOf<N extends CommandName> = CommandMap[N]["answer"];

/** The arguments after the name: optional for a command that reads none. */
export type ArgsParam<N extends CommandName> = [ArgsOf<N>] extends [NoArgs] ? [args?: NoArgs] : [args: ArgsOf<N>];

/** One call as a value: a name with its arguments. */
export type CommandCall<N extends CommandName = CommandName> = { [K in N]: { name: K; args: ArgsOf<K> } }[N];
