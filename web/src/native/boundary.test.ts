// The page's boundary with the back-end: every answer and every event payload is read once into
// its type, and the event names are the back-end's own.

import { describe, expect, it } from "vitest";
import backEndEvents from "../../../desktop/framework/progress_events.h?raw";
import { badAnswerText, decodeAnswer } from "./answers";
import type { CommandName } from "./commands";
import { EVENT_NAMES, decodeEvent } from "./events";

describe("answers", () => {
  // A record that a view shows must be one; blanks there would read as the player's figures.
  it.each<[CommandName, unknown]>([
    ["get_storage", null],
    ["get_storage", [1, 2]],
    ["get_song_detail", "x"],
    ["get_playback_state", 3],
    ["get_webdav_status", { type: "starting" }],
  ])("%s answered %j fails with a clear text", (name, raw) => {
    expect(() => decodeAnswer(name, raw)).toThrow(badAnswerText(name));
  });

  it("reads a list's malformed entries as blanks, and what cannot be a list as none", () => {
    expect(decodeAnswer("list_songs", [{ file_no: 4, title: 7, size: -1 }])).toEqual([
      { file_no: 4, size: 0, time: 0, name: "", title: "", artist: "", album: "", bit_rate: 0, mem_unit: 0 },
    ]);
    expect(decodeAnswer("list_playlists", "nothing")).toEqual([]);
    expect(decodeAnswer("expand_paths", ["/a.mp3", 3, null, "/b.mp3"])).toEqual(["/a.mp3", "/b.mp3"]);
    expect(decodeAnswer("list_usb_devices", [null, { vid: "0x045a", is_diamond: "yes" }])).toEqual([
      { vid: "0x045a", pid: "", vid_num: 0, pid_num: 0, name: "", manufacturer: "", is_diamond: false },
    ]);
    expect(decodeAnswer("upload_song_batch", [{ success: true }])).toEqual([{ path: "", success: true, file_no: -1, error: "" }]);
  });

  it("keeps well-formed records as they came", () => {
    const detail = {
      basic: { file_no: 7, size: 9, time: 185, name: "D:\\a.mp3", title: "a", artist: "b", album: "c", bit_rate: 16384, mem_unit: 1 },
      technical: null,
      id3: { title: "a", artist: "b", album: "c", year: "2001", genre: "", track: "7", composer: "" },
      cover_art: [255, 216],
      mod_date: 1700000000,
    };
    expect(decodeAnswer("get_song_detail", detail)).toEqual(detail);
    expect(decodeAnswer("get_playback_state", { is_playing: true, position: 65.7, duration: null, is_loading: false })).toEqual({
      is_playing: true,
      position: 65.7,
      duration: null,
      is_loading: false,
    });
    expect(decodeAnswer("get_webdav_status", { type: "running", addr: "http://127.0.0.1:8765" })).toEqual({ type: "running", addr: "http://127.0.0.1:8765" });
    expect(decodeAnswer("run_sync", { added: ["a"], deleted: [], skipped: [], errors: [], not_deleted: ["b"] })).toEqual({
      added: ["a"],
      deleted: [],
      skipped: [],
      errors: [],
      not_deleted: ["b"],
    });
    // Commands without a value answer null, whatever the wire carried.
    expect(decodeAnswer("delete_song", undefined)).toBeNull();
  });
});

describe("events", () => {
  it("are the back-end's events, no more and no fewer", () => {
    const named = [...backEndEvents.matchAll(/constexpr std::string_view k\w+Event = "([^"]+)";/g)].map((match) => match[1]);
    expect(named.length).toBeGreaterThan(0);
    expect([...EVENT_NAMES].sort()).toEqual(named.sort());
  });

  it.each([
    ["upload-progress", { transferred: 16384, total: 40000 }, { transferred: 16384, total: 40000 }],
    ["download-progress", { transferred: "1", total: 2 }, null],
    ["upload-progress", null, null],
    ["listing-progress", { mem_unit: 1, read: 50, total: 3000 }, { mem_unit: 1, read: 50, total: 3000 }],
    ["listing-progress", { mem_unit: 1, read: 50, total: 0 }, null],
    ["listing-progress", { mem_unit: -1, read: 50, total: 3000 }, null],
    ["rename-progress", { current: 1, total: 3, current_title: "（跳过）", phase: "转拼音" }, { current: 1, total: 3, current_title: "（跳过）", phase: "转拼音" }],
    ["device-removed", "anything", {}],
  ] as const)("%s with %j reads as %j", (name, raw, payload) => {
    expect(decodeEvent(name, raw)).toEqual(payload);
  });
});
