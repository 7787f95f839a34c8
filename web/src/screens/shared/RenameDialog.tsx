// The rename dialog of a song, used by the songs page and the playlist detail view.

import { useEffect, useRef, useState } from "react";
import { useNotify } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { Modal } from "./Modal";
import { songOldTitle } from "./names";
import { titleBytesView } from "./titleBytes";
import { errorText, type SongEntry } from "./types";

interface RenameDialogProps {
  song: SongEntry;
  onClose: () => void;
  onRenamed: () => void; // reloads the list that opened the dialog
}

export function RenameDialog({ song, onClose, onRenamed }: RenameDialogProps) {
  const notify = useNotify();
  const oldTitle = songOldTitle(song);
  const [text, setText] = useState(oldTitle);
  const [running, setRunning] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  // What the player will store, said before the user confirms.
  const bytes = titleBytesView(text.trim());

  useEffect(() => {
    const timer = window.setTimeout(() => {
      input.current?.focus();
      input.current?.select();
    }, 50);
    return () => window.clearTimeout(timer);
  }, []);

  const submit = async () => {
    const newTitle = text.trim();
    if (!newTitle) {
      notify("标题不能为空");
      return;
    }
    if (newTitle === oldTitle) {
      onClose();
      return;
    }
    setRunning(true);
    try {
      await callCommand("rename_song", { fileNo: song.file_no, memUnit: song.mem_unit, newTitle });
      notify("已重命名");
      onRenamed();
      onClose();
    } catch (error) {
      notify(`重命名失败：${errorText(error)}`);
      setRunning(false);
    }
  };

  return (
    <Modal
      title="重命名"
      className="rename-modal"
      onClose={onClose}
      closeOnOverlay={false}
      footer={
        <>
          <button type="button" className="modal-btn" onClick={onClose}>
            取消
          </button>
          <button type="button" className="modal-btn primary" disabled={running || !text.trim()} onClick={() => void submit()}>
            确认
          </button>
        </>
      }
    >
      <div className="rename-original">
        <span className="rename-label">原始标题：</span>
        <span className="rename-old">{oldTitle || "(无标题)"}</span>
      </div>
      <input
        ref={input}
        className="rename-input"
        type="text"
        value={text}
        placeholder="输入新的歌曲标题"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !running) void submit();
        }}
      />
      <div className={`rename-bytes tabular${bytes.over ? " over" : ""}`}>{bytes.counter}</div>
      {bytes.over && (
        <div className="rename-kept">
          超出部分不会保存，设备上的标题将是：<span className="rename-kept-title selectable-text">{bytes.kept}</span>
        </div>
      )}
    </Modal>
  );
}
