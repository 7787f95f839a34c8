// Chooses the playlist that the chosen songs are added to.

import { useDeviceData, useNotify } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { Modal } from "./Modal";
import { PlaylistTable } from "./PlaylistTable";
import { countNotice } from "./selection";
import type { SongEntry } from "./types";

interface PlaylistPickerProps {
  songs: SongEntry[];
  onClose: () => void;
  onDone: () => void; // clears the selection
}

export function PlaylistPicker({ songs, onClose, onDone }: PlaylistPickerProps) {
  const notify = useNotify();
  const { playlistsCache, reloadPlaylists } = useDeviceData();

  const add = async (playlist: SongEntry) => {
    onClose();
    let success = 0;
    let failed = 0;
    for (const song of songs) {
      try {
        await callCommand("add_song_to_playlist", {
          songFileNo: song.file_no,
          songMemUnit: song.mem_unit,
          playlistFileNo: playlist.file_no,
          playlistMemUnit: playlist.mem_unit,
        });
        success += 1;
      } catch {
        failed += 1;
      }
    }
    notify(countNotice("加入歌单完成", success, failed, "项"));
    onDone();
  };

  return (
    <Modal
      title="选择目标歌单"
      className="playlist-picker"
      onClose={onClose}
      footer={
        <>
          <button type="button" className="modal-btn" onClick={() => void reloadPlaylists()}>
            刷新歌单
          </button>
          <button type="button" className="modal-btn" onClick={onClose}>
            取消
          </button>
        </>
      }
    >
      {playlistsCache.length === 0 ? (
        <div className="empty-text">暂无歌单，请先创建</div>
      ) : (
        <PlaylistTable playlists={playlistsCache} onRowClick={(index) => void add(playlistsCache[index])} />
      )}
    </Modal>
  );
}
