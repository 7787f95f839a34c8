// The made-up player of demo mode: 20 songs in internal memory, 10 on the SD card, three playlists.

import type { SongEntry } from "../screens/shared/types";

const BIT_RATE_SHIFT = 128; // stored bit-rate word = kbps << 7

interface DemoTrack {
  title: string;
  artist: string;
  album: string;
}

const INTERNAL_TRACKS: DemoTrack[] = [
  { title: "晴天", artist: "周杰伦", album: "叶惠美" },
  { title: "后来", artist: "刘若英", album: "我等你" },
  { title: "小幸运", artist: "田馥甄", album: "我的少女时代" },
  { title: "平凡之路", artist: "朴树", album: "猎户星座" },
  { title: "夜空中最亮的星", artist: "逃跑计划", album: "世界" },
  { title: "成都", artist: "赵雷", album: "无法长大" },
  { title: "稻香", artist: "周杰伦", album: "魔杰座" },
  { title: "光年之外", artist: "邓紫棋", album: "光年之外" },
  { title: "起风了", artist: "买辣椒也用券", album: "起风了" },
  { title: "演员", artist: "薛之谦", album: "初学者" },
  { title: "告白气球", artist: "周杰伦", album: "周杰伦的床边故事" },
  { title: "南山南", artist: "马頔", album: "孤岛" },
  { title: "童话", artist: "光良", album: "童话" },
  { title: "十年", artist: "陈奕迅", album: "黑白灰" },
  { title: "春风十里", artist: "鹿先森乐队", album: "所有的酒，都不如你" },
  { title: "海阔天空", artist: "Beyond", album: "乐与怒" },
  { title: "千里之外", artist: "周杰伦", album: "依然范特西" },
  { title: "追光者", artist: "岑宁儿", album: "夏至未至" },
  { title: "年轮", artist: "张碧晨", album: "花千骨" },
  { title: "匆匆那年", artist: "王菲", album: "匆匆那年" },
];

const SD_TRACKS: DemoTrack[] = [
  { title: "Yesterday", artist: "The Beatles", album: "Help!" },
  { title: "Hotel California", artist: "Eagles", album: "Hotel California" },
  { title: "Imagine", artist: "John Lennon", album: "Imagine" },
  { title: "Wonderwall", artist: "Oasis", album: "(What's the Story) Morning Glory?" },
  { title: "Viva la Vida", artist: "Coldplay", album: "Viva la Vida" },
  { title: "Take On Me", artist: "a-ha", album: "Hunting High and Low" },
  { title: "Let It Be", artist: "The Beatles", album: "Let It Be" },
  { title: "Africa", artist: "Toto", album: "Toto IV" },
  { title: "Creep", artist: "Radiohead", album: "Pablo Honey" },
  { title: "Yellow", artist: "Coldplay", album: "Parachutes" },
];

const BIT_RATES = [128, 192, 256, 320];

function demoSong(track: DemoTrack, index: number, memUnit: number, firstNameNo: number): SongEntry {
  const kbps = BIT_RATES[index % BIT_RATES.length];
  const time = 180 + ((index * 37) % 120);
  return {
    file_no: index + 1,
    size: Math.round((time * kbps * 1000) / 8),
    time,
    name: `D:\\track${String(firstNameNo + index).padStart(3, "0")}.mp3`,
    title: track.title,
    artist: track.artist,
    album: track.album,
    bit_rate: kbps * BIT_RATE_SHIFT,
    mem_unit: memUnit,
  };
}

export const DEMO_SONGS: Readonly<Record<0 | 1, readonly SongEntry[]>> = {
  0: INTERNAL_TRACKS.map((track, i) => demoSong(track, i, 0, 1)),
  1: SD_TRACKS.map((track, i) => demoSong(track, i, 1, 101)),
};

function demoPlaylist(fileNo: number, name: string, title: string, size: number, memUnit: number): SongEntry {
  return { file_no: fileNo, size, time: 0, name, title, artist: "", album: "", bit_rate: 0, mem_unit: memUnit };
}

export const DEMO_PLAYLISTS: Readonly<Record<0 | 1, readonly SongEntry[]>> = {
  0: [
    demoPlaylist(21, "D:\\list001.pls", "华语经典", 2048, 0),
    demoPlaylist(22, "D:\\list002.pls", "通勤路上", 1536, 0),
  ],
  1: [demoPlaylist(11, "D:\\list101.pls", "英文金曲", 1024, 1)],
};

export const DEMO_STORAGE = {
  0: { mem_unit: 0, present: true, size: 67108864, used: 42321032, free: 24787832, size_formatted: "64.0 MB" },
  1: { mem_unit: 1, present: true, size: 536870912, used: 42805678, free: 494065234, size_formatted: "512.0 MB" },
} as const;
