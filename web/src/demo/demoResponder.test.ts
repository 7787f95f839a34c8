import { describe, expect, it } from "vitest";
import { demoResponder } from "./demoResponder";
import type { SongEntry } from "../screens/shared/types";

const list = (name: string, args?: Record<string, unknown>) => demoResponder(name, args) as SongEntry[];

describe("demo responder", () => {
  it.each<[string, Record<string, unknown> | undefined, number, string]>([
    ["list_songs", undefined, 20, "D:\\track001.mp3"],
    ["list_songs", { memUnit: 0 }, 20, "D:\\track001.mp3"],
    ["list_songs", { memUnit: 1 }, 10, "D:\\track101.mp3"],
    ["list_songs", { memUnit: 7 }, 10, "D:\\track101.mp3"],
    ["list_playlists", { memUnit: 0 }, 2, "D:\\list001.pls"],
    ["list_playlists", { memUnit: 1 }, 1, "D:\\list101.pls"],
    ["list_playlist_songs", { memUnit: 0, playlistFileNo: 21 }, 5, "D:\\track001.mp3"],
    ["list_playlist_songs", { memUnit: 1, playlistFileNo: 11 }, 3, "D:\\track101.mp3"],
  ])("%s %j answers %i entries starting with %s", (name, args, count, first) => {
    const entries = list(name, args);
    expect(entries).toHaveLength(count);
    expect(entries[0].name).toBe(first);
    const unit = args?.memUnit === undefined || args.memUnit === 0 ? 0 : 1;
    if (name !== "list_playlist_songs") expect(entries.every((entry) => entry.mem_unit === unit)).toBe(true);
  });

  it("numbers the songs 1 to 20 and 1 to 10 with the fixed file names", () => {
    expect(list("list_songs").map((song) => song.file_no)).toEqual(Array.from({ length: 20 }, (_, i) => i + 1));
    expect(list("list_songs", { memUnit: 0 })[19].name).toBe("D:\\track020.mp3");
    expect(list("list_songs", { memUnit: 1 })[9].name).toBe("D:\\track110.mp3");
    expect(list("list_playlists", { memUnit: 0 })[1].name).toBe("D:\\list002.pls");
  });

  it("answers copies, so a caller that edits an entry does not change the demo data", () => {
    list("list_songs")[0].title = "changed";
    expect(list("list_songs")[0].title).not.toBe("changed");
  });

  it.each([
    [{ memUnit: 0 }, { mem_unit: 0, present: true, size: 67108864, used: 42321032, free: 24787832, size_formatted: "64.0 MB" }],
    [{ memUnit: 1 }, { mem_unit: 1, present: true, size: 536870912, used: 42805678, free: 494065234, size_formatted: "512.0 MB" }],
  ])("get_storage %j", (args, storage) => {
    expect(demoResponder("get_storage", args)).toEqual(storage);
  });

  it.each([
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
  ])("%s answers an empty list", (name) => {
    expect(demoResponder(name, {})).toEqual([]);
  });

  it.each<[string, unknown]>([
    ["is_connected", true],
    ["get_webdav_status", { type: "stopped" }],
    ["get_playback_state", { is_playing: false, position: 0, duration: 0, is_loading: false }],
    ["run_sync", { added: [], deleted: [], skipped: [], errors: [] }],
    ["close_device", null],
    ["open_device", null],
    ["no_such_command", null],
  ])("%s answers %j", (name, answer) => {
    expect(demoResponder(name, {})).toEqual(answer);
  });

  it("builds a song detail from the demo song with that file number", () => {
    const song = list("list_songs", { memUnit: 1 })[2];
    expect(demoResponder("get_song_detail", { memUnit: 1, fileNo: 3 })).toEqual({
      basic: song,
      technical: { duration: song.time, sample_rate: 44100, bit_rate: song.bit_rate / 128, layer: 3, channels: 2 },
      id3: { title: song.title, artist: song.artist, album: song.album, year: "", genre: "", track: "3", composer: "" },
      cover_art: null,
      mod_date: 0,
    });
  });

  it("falls back to the unit's first song for an unknown file number, and reads file 1 when none is given", () => {
    const first = list("list_songs")[0];
    expect((demoResponder("get_song_detail", { fileNo: 99 }) as { basic: SongEntry }).basic).toEqual(first);
    expect(demoResponder("get_song_detail", {})).toMatchObject({ basic: first, id3: { track: "1" } });
  });
});
