// How songs and playlists are named on screen.

import type { SongEntry } from "./types";

const DEVICE_PREFIX = "D:\\";

function withoutPrefix(name: string): string {
  return name.startsWith(DEVICE_PREFIX) ? name.slice(DEVICE_PREFIX.length) : name;
}

function withoutExtension(name: string, extension: string): string {
  return name.toLowerCase().endsWith(extension) ? name.slice(0, name.length - extension.length) : name;
}

// The stored file name without "D:\" and ".mp3" (any case).
export function songFileBase(name: string): string {
  return withoutExtension(withoutPrefix(name), ".mp3");
}

// Title, else the file name's base, else "(无标题)".
export function songDisplayTitle(song: Pick<SongEntry, "title" | "name">): string {
  return song.title || songFileBase(song.name) || "(无标题)";
}

// The text the rename dialog starts from: title, else the file name's base, else empty.
export function songOldTitle(song: Pick<SongEntry, "title" | "name">): string {
  return song.title || songFileBase(song.name);
}

// The name the download hint suggests: title, else the file name's base, else "song".
export function songDownloadName(song: Pick<SongEntry, "title" | "name">): string {
  return song.title || songFileBase(song.name) || "song";
}

// Title, else the file name without "D:\" and ".pls" (any case), else "(未命名)".
export function playlistDisplayName(playlist: Pick<SongEntry, "title" | "name">): string {
  return playlist.title || withoutExtension(withoutPrefix(playlist.name), ".pls") || "(未命名)";
}

// The part of a stored file name after its last "\" or "/", cut before its last "."; may be empty.
export function fileNameStem(name: string): string {
  const cut = Math.max(name.lastIndexOf("\\"), name.lastIndexOf("/"));
  const last = name.slice(cut + 1);
  const dot = last.lastIndexOf(".");
  return dot >= 0 ? last.slice(0, dot) : last;
}
