// Answers every command in demo mode, so the whole page can be tried without a player.

import { DEMO_PLAYLISTS, DEMO_SONGS, DEMO_STORAGE } from "./demoData";
import type { SongDetail, SongEntry } from "../screens/shared/types";

const EMPTY_LIST_COMMANDS = new Set([
  "list_usb_devices",
  "expand_paths",
  "list_sync_rules",
  "preview_slug",
  "preview_strip",
  "preview_repair_encoding",
  "batch_slug_songs",
  "batch_strip_songs",
  "batch_slug_all_songs",
  "batch_strip_all_songs",
  "repair_all_songs_encoding",
  "repair_selected_encoding",
  "upload_song_batch",
]);

type DemoUnit = 0 | 1;

function numberArg(args: Record<string, unknown>, key: string, absent: number): number {
  const value = args[key];
  return typeof value === "number" ? value : absent;
}

// Unit 0 is the internal memory; every other unit answers as the SD card.
function unitOf(args: Record<string, unknown>): DemoUnit {
  return numberArg(args, "memUnit", 0) === 0 ? 0 : 1;
}

function songDetail(song: SongEntry, fileNo: number): SongDetail {
  return {
    basic: { ...song },
    // The detail dialog shows kilobits per second, the list the stored word (kbps << 7).
    technical: { duration: song.time, sample_rate: 44100, bit_rate: song.bit_rate >>> 7, layer: 3, channels: 2 },
    id3: {
      title: song.title,
      artist: song.artist,
      album: song.album,
      year: "",
      genre: "",
      track: String(fileNo),
      composer: "",
    },
    cover_art: null,
    mod_date: 0,
  };
}

const copies = (entries: readonly SongEntry[]) => entries.map((entry) => ({ ...entry }));

export function demoResponder(name: string, args: Record<string, unknown> = {}): unknown {
  const unit = unitOf(args);
  if (EMPTY_LIST_COMMANDS.has(name)) return [];
  switch (name) {
    case "list_songs":
      return copies(DEMO_SONGS[unit]);
    case "list_playlists":
      return copies(DEMO_PLAYLISTS[unit]);
    case "list_playlist_songs":
      return unit === 0 ? copies(DEMO_SONGS[0].slice(0, 5)) : copies(DEMO_SONGS[1].slice(0, 3));
    case "get_storage":
      return { ...DEMO_STORAGE[unit] };
    case "is_connected":
      return true;
    case "get_webdav_status":
      return { type: "stopped" };
    case "get_playback_state":
      return { is_playing: false, position: 0, duration: 0, is_loading: false };
    case "get_song_detail": {
      const fileNo = numberArg(args, "fileNo", 1);
      const songs = DEMO_SONGS[unit];
      return songDetail(songs.find((song) => song.file_no === fileNo) ?? songs[0], fileNo);
    }
    case "run_sync":
      return { added: [], deleted: [], skipped: [], errors: [] };
    default:
      return null;
  }
}
