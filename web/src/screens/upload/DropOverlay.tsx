// The drag overlay and the drop dialog that asks for the target memory unit.

import { useEffect, useState } from "react";
import { useDeviceData } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { SD_ABSENT_HINT, sdCardAbsent } from "../../app/storageText";
import { Modal } from "../shared/Modal";
import { useUploadQueue } from "./UploadQueueProvider";

function DropDialog({ paths, onCancel, onChoose }: { paths: string[]; onCancel: () => void; onChoose: (unit: number) => void }) {
  const { storage } = useDeviceData();
  const sdAbsent = sdCardAbsent(storage);
  const [count, setCount] = useState<number | null>(null);

  useEffect(() => {
    let gone = false;
    callCommand("expand_paths", { paths })
      .then((files) => !gone && setCount(files.length))
      .catch(() => !gone && setCount(0));
    return () => {
      gone = true;
    };
  }, [paths]);

  return (
    <Modal
      title="选择上传目标"
      className="drop-modal"
      onClose={onCancel}
      footer={
        <button type="button" className="modal-btn" onClick={onCancel}>
          取消
        </button>
      }
    >
      {count === null ? (
        <div className="loading-text">正在扫描 MP3 文件…</div>
      ) : count === 0 ? (
        <div className="empty-text">未找到 MP3 文件</div>
      ) : (
        <>
          <div className="drop-count">将上传 {count} 个 MP3 文件到：</div>
          <div className="drop-targets">
            <button type="button" className="drop-target mem-0" onClick={() => onChoose(0)}>
              <span className="drop-target-badge">内置</span>
              <span className="drop-target-label">内部存储</span>
            </button>
            <button
              type="button"
              className="drop-target mem-1"
              disabled={sdAbsent}
              title={sdAbsent ? SD_ABSENT_HINT : undefined}
              onClick={() => onChoose(1)}
            >
              <span className="drop-target-badge">SD</span>
              <span className="drop-target-label">SD 卡</span>
            </button>
          </div>
        </>
      )}
    </Modal>
  );
}

export function DropOverlay() {
  const { uploading, dragging, droppedPaths, clearDropped, pickFiles } = useUploadQueue();
  return (
    <>
      {dragging && !uploading && (
        <div className="drag-overlay">
          <div className="drag-overlay-card">松开上传到设备</div>
        </div>
      )}
      {droppedPaths && (
        <DropDialog
          paths={droppedPaths}
          onCancel={clearDropped}
          onChoose={(unit) => {
            clearDropped();
            void pickFiles(droppedPaths, unit);
          }}
        />
      )}
    </>
  );
}
