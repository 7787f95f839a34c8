// The dialog that writes a new, empty playlist to one memory unit.

import { useEffect, useRef, useState } from "react";
import { useDeviceData, useNotify } from "../../app/AppContext";
import { SD_ABSENT_HINT, sdCardAbsent } from "../../app/storageText";
import { callCommand } from "../../app/commandBridge";
import { Modal } from "../shared/Modal";
import { errorText } from "../shared/types";
import { UnitSwitch } from "../shared/UnitSwitch";

export function CreatePlaylistDialog({ onClose, onCreated }: { onClose: () => void; onCreated: () => void }) {
  const notify = useNotify();
  const { storage } = useDeviceData();
  const [name, setName] = useState("");
  const [chosenUnit, setMemUnit] = useState(0);
  // Without a card the playlist could not be written there (and a choice made before the card
  // went away falls back to the internal memory).
  const sdAbsent = sdCardAbsent(storage);
  const memUnit = sdAbsent ? 0 : chosenUnit;
  const [creating, setCreating] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => input.current?.focus(), []);

  const create = async () => {
    const trimmed = name.trim();
    if (!trimmed || creating) return;
    setCreating(true);
    try {
      await callCommand("create_playlist", { name: trimmed, memUnit });
      notify(`歌单 "${trimmed}" 已创建`);
      onClose();
      onCreated();
    } catch (error) {
      notify(`创建失败：${errorText(error)}`);
      setCreating(false);
    }
  };

  return (
    <Modal
      title="新建歌单"
      className="create-playlist-modal"
      onClose={onClose}
      footer={
        <>
          <button type="button" className="modal-btn" onClick={onClose}>
            取消
          </button>
          <button type="button" className="modal-btn primary" disabled={creating || !name.trim()} onClick={() => void create()}>
            {creating ? "创建中…" : "创建"}
          </button>
        </>
      }
    >
      <input
        ref={input}
        className="playlist-name-input"
        type="text"
        placeholder="歌单名称"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void create();
        }}
      />
      <UnitSwitch value={memUnit} onChange={setMemUnit} disabled={creating} sdUnavailable={sdAbsent ? SD_ABSENT_HINT : null} />
    </Modal>
  );
}
