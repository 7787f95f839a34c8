// Small song and playlist records for the screen tests.

import type { SongEntry } from "../shared/types";

export function song(file_no: number, title: string, extra: Partial<SongEntry> = {}): SongEntry {
  return {
    file_no,
    size: 3_000_000 + file_no,
    time: 180 + file_no,
    name: `D:\\track${file_no}.mp3`,
    title,
    artist: "歌手",
    album: "专辑",
    bit_rate: 128 << 7,
    mem_unit: 0,
    ...extra,
  };
}

export function playlist(file_no: number, title: string, mem_unit = 0): SongEntry {
  return { ...song(file_no, title), name: `D:\\list${file_no}.pls`, size: 12, time: 0, bit_rate: 0, mem_unit };
}
