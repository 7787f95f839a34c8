// Route "transmission": the upload list with its progress.

import { Fragment, memo, useCallback, useState } from "react";
import { useNotice } from "../../app/AppContext";
import { fillPercent, formatSpacedSize } from "../shared/format";
import { pressable } from "../shared/pressable";
import {
  hasFailure,
  interruptedIndexes,
  itemPercentText,
  itemRightText,
  itemStatusLabel,
  transmissionSummary,
  type UploadItem,
} from "./queueModel";
import { useUploadProgress, useUploadQueue } from "./UploadQueueProvider";

// `streaming`: the bar follows a file on its way, whose figures come a few times a second;
// those steps move it by themselves, so it goes without the width transition, which would keep
// the view drawing every frame of the whole transfer.
function Bar({ percent, streaming }: { percent: number; streaming: boolean }) {
  return (
    <div className="progress-track">
      <div className={streaming ? "progress-fill streaming" : "progress-fill"} style={{ width: `${percent}%` }} />
    </div>
  );
}

function statusClass(item: UploadItem): string {
  return item.status === "done" ? "status-done" : item.status === "failed" ? "status-failed" : `status-${item.status}`;
}

interface RowProps {
  item: UploadItem;
  index: number;
  open: boolean;
  onToggle: (index: number) => void;
}

// One file of the list. Progress replaces only the item on its way, so the other rows keep their
// props and are not drawn again for each hand-over. A failed row opens to show its whole error,
// on a click or, once Tab has reached it, on Enter or Space.
const TransmissionRow = memo(function TransmissionRow({ item, index, open: opened, onToggle }: RowProps) {
  const failed = item.status === "failed";
  const open = failed && opened;
  return (
    <Fragment>
      <tr className={failed ? `failed${open ? " open" : ""}` : item.status} {...(failed ? pressable(() => onToggle(index), open) : {})}>
        <td title={item.name}>{item.name}</td>
        <td className={`col-status ${statusClass(item)}`}>{itemStatusLabel(item.status)}</td>
        <td className="col-progress">
          <Bar percent={fillPercent(item.transferred, item.total)} streaming={item.status === "uploading"} />
        </td>
        <td className="col-bytes tabular" title={failed ? item.error : undefined}>
          {itemRightText(item)}
        </td>
      </tr>
      {open && (
        <tr className="failed error-detail">
          <td colSpan={4}>
            <div className="selectable-text">{item.error}</div>
          </td>
        </tr>
      )}
    </Fragment>
  );
});

export function TransmissionPane() {
  const notice = useNotice();
  const { uploadFiles: listed, uploading, closeList, resendInterrupted } = useUploadQueue();
  const uploadFiles = useUploadProgress(listed);
  // The failed row whose whole error is shown under it, by index.
  const [openError, setOpenError] = useState<number | null>(null);
  const toggleError = useCallback((index: number) => setOpenError((open) => (open === index ? null : index)), []);

  if (uploadFiles.length === 0) {
    return (
      <div className="pane transmission-pane">
        <div className="pane-header">
          <span className="pane-title">传输</span>
        </div>
        <div className="transmission-empty">
          <div className="transmission-empty-title">暂无传输任务</div>
          <div className="transmission-empty-hint">
            切换到「上传」标签页，拖入 MP3 文件或选择文件后，传输进度会自动显示在此页面。
          </div>
        </div>
      </div>
    );
  }

  const summary = transmissionSummary(uploadFiles, uploading);
  const current = summary.current;
  return (
    <div className="pane transmission-pane">
      <div className="pane-header">
        <span className="pane-title">{summary.header}</span>
        <span className="transmission-badge">{summary.badge}</span>
        {!uploading && interruptedIndexes(uploadFiles).length > 0 && (
          <button
            type="button"
            className="batch-btn primary transmission-resend"
            title="重新发送未传完的文件"
            // The file that was on its way is still being asked about.
            disabled={uploadFiles.some((item) => item.status === "checking")}
            onClick={() => void resendInterrupted()}
          >
            重新发送
          </button>
        )}
        {!uploading && hasFailure(uploadFiles) && (
          <button type="button" className="batch-btn transmission-close" title="关闭传输列表" onClick={closeList}>
            关闭
          </button>
        )}
      </div>
      <div className="transmission-summary">
        <div className="transmission-summary-line">
          <span>总进度</span>
          <span className="tabular">{summary.totalLine}</span>
          <span className="percent">{summary.percentText}</span>
        </div>
        <Bar percent={summary.percent} streaming={current !== null} />
        {notice && <div className="transmission-notice">{notice}</div>}
      </div>
      {current && (
        <div className="current-file">
          <div className="current-file-line">
            <span className="current-file-name" title={current.name}>
              {current.name}
            </span>
            <span className="percent">{itemPercentText(current)}</span>
          </div>
          <Bar percent={fillPercent(current.transferred, current.total)} streaming />
          {current.total > 0 && (
            <div className="current-file-bytes tabular">
              {formatSpacedSize(current.transferred)} / {formatSpacedSize(current.total)}
            </div>
          )}
        </div>
      )}
      <div className="table-scroll">
        <table className="song-table transmission-table">
          <thead>
            <tr>
              <th>文件名</th>
              <th className="col-status">状态</th>
              <th className="col-progress" />
              <th className="col-bytes" />
            </tr>
          </thead>
          <tbody>
            {uploadFiles.map((item, index) => (
              <TransmissionRow key={`${index}:${item.name}`} item={item} index={index} open={openError === index} onToggle={toggleError} />
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

export function TransmissionPage() {
  return <TransmissionPane />;
}
