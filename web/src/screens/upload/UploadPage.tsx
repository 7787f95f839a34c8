// Route "upload": pick MP3 files in the native dialog and send them to the queue.

import { useState } from "react";
import { useDeviceData, useNotify, useView } from "../../app/AppContext";
import { SD_ABSENT_HINT, sdCardAbsent } from "../../app/storageText";
import { loadDialog } from "../../native";
import { errorText } from "../shared/types";
import { UnitSwitch } from "../shared/UnitSwitch";
import { dialogPaths } from "./queueModel";
import { useUploadQueue } from "./UploadQueueProvider";

export function UploadPage() {
  const notify = useNotify();
  const { refreshStorage, storage } = useDeviceData();
  const { bumpRefresh } = useView();
  const { uploading, pickFiles } = useUploadQueue();
  const [chosenUnit, setMemUnit] = useState(0);
  // Without a card every file would fail, so the card cannot be chosen (and a choice made
  // before it went away falls back to the internal memory).
  const sdAbsent = sdCardAbsent(storage);
  const memUnit = sdAbsent ? 0 : chosenUnit;

  const choose = async () => {
    notify(null);
    try {
      const dialog = await loadDialog();
      const answer = await dialog.open({ multiple: true, filters: [{ name: "MP3", extensions: ["mp3"] }] });
      const paths = dialogPaths(answer);
      if (paths.length === 0) return;
      await pickFiles(paths, memUnit);
      bumpRefresh();
      void refreshStorage();
    } catch (error) {
      notify(`上传失败: ${errorText(error)}`);
    }
  };

  return (
    <div className="pane upload-pane">
      <div className="pane-header">
        <span className="pane-title">上传</span>
        <UnitSwitch value={memUnit} onChange={setMemUnit} sdUnavailable={sdAbsent ? SD_ABSENT_HINT : null} />
      </div>
      <div className="upload-zone">
        <div className="upload-hint">选择 MP3 文件，或直接拖拽到任意位置</div>
        <button type="button" className="primary-btn upload-btn" disabled={uploading} onClick={() => void choose()}>
          {uploading ? "上传中…" : "选择文件"}
        </button>
      </div>
    </div>
  );
}
