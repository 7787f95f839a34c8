// The entries of a song's context menu, in their fixed order; each page supplies the actions.

import type { MenuEntry } from "./ContextMenu";
import { callCommand } from "../../app/commandBridge";
import { errorText, type SongEntry } from "./types";

export interface SongMenuActions {
  play: () => void;
  addToPlaylist: () => void;
  detail: () => void;
  rename: () => void;
  download: () => void;
  repair: () => void;
  remove: () => void;
}

export function songMenuEntries(actions: SongMenuActions): MenuEntry[] {
  return [
    { label: "播放试听", action: actions.play },
    { label: "加入歌单", action: actions.addToPlaylist },
    { label: "详细信息", action: actions.detail },
    "rule",
    { label: "重命名", action: actions.rename },
    { label: "下载到本地", action: actions.download },
    { label: "修复编码", action: actions.repair },
    "rule",
    { label: "删除", action: actions.remove, danger: true },
  ];
}

// "repair_song_encoding" of one song; the outcome is shown as the notice.
export async function repairSongEncoding(notify: (text: string) => void, song: SongEntry, reload: () => void) {
  try {
    await callCommand("repair_song_encoding", { fileNo: song.file_no, memUnit: song.mem_unit });
    notify("编码已修复");
    reload();
  } catch (error) {
    notify(`修复失败：${errorText(error)}`);
  }
}
