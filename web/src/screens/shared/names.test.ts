import { describe, expect, it } from "vitest";
import { fileNameStem, playlistDisplayName, songDisplayTitle, songDownloadName, songOldTitle } from "./names";

describe("song names", () => {
  it.each([
    // title, name, display, old title, download name
    ["晴天", "D:\\a.mp3", "晴天", "晴天", "晴天"],
    ["", "D:\\Song.MP3", "Song", "Song", "Song"],
    ["", "D:\\Song.mp3.mp3", "Song.mp3", "Song.mp3", "Song.mp3"],
    ["", "Other.mp3", "Other", "Other", "Other"],
    ["", "D:\\.mp3", "(无标题)", "", "song"],
    ["", "", "(无标题)", "", "song"],
    ["", "d:\\x.wav", "d:\\x.wav", "d:\\x.wav", "d:\\x.wav"],
  ])("title %j name %j", (title, name, display, old, download) => {
    expect(songDisplayTitle({ title, name })).toBe(display);
    expect(songOldTitle({ title, name })).toBe(old);
    expect(songDownloadName({ title, name })).toBe(download);
  });

  it.each([
    ["我的歌单", "D:\\list001.pls", "我的歌单"],
    ["", "D:\\list001.PLS", "list001"],
    ["", "D:\\.pls", "(未命名)"],
  ])("playlist title %j name %j → %s", (title, name, text) => {
    expect(playlistDisplayName({ title, name })).toBe(text);
  });

  it.each([
    ["D:\\music\\song.final.mp3", "song.final"],
    ["a/b/c.mp3", "c"],
    ["noext", "noext"],
    ["D:\\", ""],
    [".mp3", ""],
  ])("stem of %j is %j", (name, stem) => {
    expect(fileNameStem(name)).toBe(stem);
  });
});
