// Chooses the playlist that the chosen songs are added to. Its list is one control, as the song
// and playlist lists are: it opens with the focus, its first row highlighted; the arrow keys move
// the highlight and Enter or Space chooses that row.

import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useDeviceData, useNotify } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { Modal } from "./Modal";
import { PlaylistTable } from "./PlaylistTable";
import { keyboardListProps } from "./rowKeys";
import { countNotice, moveHighlight } from "./selection";
import type { SongEntry } from "./types";

interface PlaylistPickerProps {
  songs: SongEntry[];
  onClose: () => void;
  onDone: () => void; // clears the selection
}

export const PICKER_LIST_LABEL = "目标歌单";

export function PlaylistPicker({ songs, onClose, onDone }: PlaylistPickerProps) {
  const notify = useNotify();
  const { playlistsCache, reloadPlaylists } = useDeviceData();
  const list = useRef<HTMLDivElement>(null);
  const pointerDown = useRef(false);
  const [highlight, setHighlight] = useState(0);
  const count = playlistsCache.length;
  // A refresh that shortens the cache keeps the highlight on a row.
  const shown = Math.min(highlight, count - 1);

  useEffect(() => {
    const row = list.current?.querySelectorAll("tbody tr")[shown];
    row?.scrollIntoView?.({ block: "nearest" });
  }, [shown]);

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

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight(moveHighlight(shown, count, event.key));
    } else if ((event.key === "Enter" || event.key === " ") && shown >= 0) {
      event.preventDefault();
      void add(playlistsCache[shown]);
    }
  };

  return (
    <Modal
      title="选择目标歌单"
      className="playlist-picker"
      onClose={onClose}
      initialFocus={list}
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
      {count === 0 ? (
        <div className="empty-text">暂无歌单，请先创建</div>
      ) : (
        <div ref={list} className="table-scroll picker-list" {...keyboardListProps(pointerDown, PICKER_LIST_LABEL)} onKeyDown={onKeyDown}>
          <PlaylistTable
            playlists={playlistsCache}
            highlight={shown}
            onRowClick={(index) => {
              setHighlight(index);
              void add(playlistsCache[index]);
            }}
          />
        </div>
      )}
    </Modal>
  );
}
