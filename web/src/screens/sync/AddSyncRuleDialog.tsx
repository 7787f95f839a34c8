// The dialog that adds a folder-sync rule.

import { useState } from "react";
import { useDeviceData, useNotify } from "../../app/AppContext";
import { SD_ABSENT_HINT, sdCardAbsent } from "../../app/storageText";
import { callCommand } from "../../app/commandBridge";
import { loadDialog } from "../../native";
import { useGone } from "../shared/hooks";
import { Modal } from "../shared/Modal";
import { entryKey, errorText } from "../shared/types";
import { UnitSwitch } from "../shared/UnitSwitch";
import { playlistChoiceLabel } from "./syncRules";

const NO_PLAYLIST = "";

export function AddSyncRuleDialog({ onClose, onAdded }: { onClose: () => void; onAdded: () => void }) {
  const notify = useNotify();
  const { playlistsCache, reloadPlaylists, storage } = useDeviceData();
  const gone = useGone();
  const [path, setPath] = useState("");
  const [chosenUnit, setMemUnit] = useState(0);
  // A rule for a card that is not in could only fail; a choice made before it went away falls
  // back to the internal memory.
  const sdAbsent = sdCardAbsent(storage);
  const memUnit = sdAbsent ? 0 : chosenUnit;
  // The chosen playlist's key (unit and file number): file numbers repeat across the two units,
  // and the cache may be re-read while the dialog is open.
  const [choice, setChoice] = useState(NO_PLAYLIST);
  const [adding, setAdding] = useState(false);
  const trimmed = path.trim();

  const browse = async () => {
    try {
      const dialog = await loadDialog();
      const answer = await dialog.open({ directory: true, multiple: false });
      const chosen = Array.isArray(answer) ? answer[0] : answer;
      if (!gone.current && typeof chosen === "string" && chosen !== "") setPath(chosen);
    } catch (error) {
      if (!gone.current) notify(`选择文件夹失败: ${errorText(error)}`);
    }
  };

  const add = async () => {
    if (adding || trimmed === "") return;
    const playlist = playlistsCache.find((entry) => entryKey(entry) === choice);
    setAdding(true);
    try {
      await callCommand("add_sync_rule", { localPath: trimmed, memUnit, playlistFileNo: playlist ? playlist.file_no : null });
      if (gone.current) return;
      notify("同步规则已添加");
      onClose();
      onAdded();
      void reloadPlaylists();
    } catch (error) {
      if (gone.current) return;
      notify(`添加失败: ${errorText(error)}`);
      setAdding(false);
    }
  };

  const footer = (
    <>
      <button type="button" className="modal-btn" onClick={onClose}>
        取消
      </button>
      <button type="button" className="modal-btn primary" disabled={adding || trimmed === ""} onClick={() => void add()}>
        {adding ? "添加中…" : "添加"}
      </button>
    </>
  );

  return (
    <Modal title="添加同步规则" className="sync-add-modal" onClose={onClose} footer={footer}>
      <div className="sync-add-desc">镜像同步：本地文件夹为主，设备完全镜像本地内容。</div>
      <label className="sync-field-label" htmlFor="sync-local-path">
        本地文件夹
      </label>
      <div className="sync-path-row">
        <input
          id="sync-local-path"
          className="rename-input sync-path-input"
          type="text"
          placeholder="选择或输入文件夹路径"
          value={path}
          onChange={(event) => setPath(event.target.value)}
        />
        <button type="button" className="modal-btn" onClick={() => void browse()}>
          浏览
        </button>
      </div>
      <div className="sync-field-label">目标存储</div>
      <UnitSwitch value={memUnit} onChange={setMemUnit} sdUnavailable={sdAbsent ? SD_ABSENT_HINT : null} />
      <label className="sync-field-label" htmlFor="sync-playlist">
        目标歌单（可选，留空则不同步到歌单）
      </label>
      <select id="sync-playlist" className="sync-playlist-select" value={choice} onChange={(event) => setChoice(event.target.value)}>
        <option value={NO_PLAYLIST}>不同步到歌单</option>
        {playlistsCache.map((playlist) => (
          <option key={entryKey(playlist)} value={entryKey(playlist)}>
            {playlistChoiceLabel(playlist)}
          </option>
        ))}
      </select>
    </Modal>
  );
}
