// The batch dialog: the preview of the new titles, the run with its progress, the outcome.

import { useEffect } from "react";
import { Modal } from "../shared/Modal";
import { doneTexts, previewSummary, progressView, type BatchDialogState } from "./batchTools";
import "./batchTools.css";

interface BatchDialogProps {
  dialog: BatchDialogState;
  onConfirm: () => void;
  onClose: () => void;
}

// While a run goes on nothing may close the dialog or anything behind it.
function useSwallowEscape(active: boolean) {
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [active]);
}

function PreviewBody({ dialog }: { dialog: BatchDialogState }) {
  const summary = previewSummary(dialog.tool, dialog.previews);
  return (
    <>
      <div className="batch-summary">{summary.summary}</div>
      <ul className="batch-preview-list">
        {summary.rows.map((row, index) => (
          <li key={index} className="batch-preview-row">
            {row.badge !== null ? (
              `[${row.badge}] ${row.original}`
            ) : (
              <>
                <span className="batch-old-title">{row.original}</span> <span className="batch-arrow">改名后</span>{" "}
                <span className="batch-new-title">{row.newTitle}</span>
              </>
            )}
          </li>
        ))}
      </ul>
      {summary.more && <div className="batch-more-rows">{summary.more}</div>}
      <div className="batch-note">{summary.note}</div>
    </>
  );
}

function RunningBody({ dialog }: { dialog: BatchDialogState }) {
  const scanning = dialog.tool.kind === "repair" && dialog.tool.scope === "all";
  const view = progressView(dialog.tool, dialog.progress, scanning);
  return (
    <div className="batch-progress">
      <div className="batch-counter tabular">{view.counter}</div>
      <div className="batch-current-title">{dialog.progress?.currentTitle ?? ""}</div>
      {view.showBar && (
        <div className="batch-bar-track">
          <div className="batch-bar-fill" style={{ width: `${view.percent}%` }}>
            {view.percentInside && <span className="batch-percent inside">{view.percentText}</span>}
          </div>
          {!view.percentInside && (
            <span className="batch-percent outside" style={{ left: `${view.percent}%` }}>
              {view.percentText}
            </span>
          )}
        </div>
      )}
      {view.showSteps && (
        <div className="batch-steps">
          <span>下载</span> · <span>改名</span> · <span>上传</span>
        </div>
      )}
    </div>
  );
}

function DoneBody({ dialog }: { dialog: BatchDialogState }) {
  const texts = doneTexts(dialog.results ?? { success: 0, failed: 0 }, dialog.error);
  return (
    <div className="batch-done">
      <div className="batch-headline">{texts.headline}</div>
      {texts.detail && <div className="batch-detail">{texts.detail}</div>}
      {texts.errorBlock && <pre className="failure-lines batch-failures">{texts.errorBlock}</pre>}
    </div>
  );
}

export function BatchDialog({ dialog, onConfirm, onClose }: BatchDialogProps) {
  const running = dialog.phase === "running";
  useSwallowEscape(running);
  let footer = null;
  if (dialog.phase === "preview") {
    const { changed, confirmLabel } = previewSummary(dialog.tool, dialog.previews);
    footer = (
      <>
        <button type="button" className="modal-btn" onClick={onClose}>
          取消
        </button>
        <button type="button" className="modal-btn primary" disabled={changed.length === 0} onClick={onConfirm}>
          {confirmLabel}
        </button>
      </>
    );
  } else if (dialog.phase === "done") {
    footer = (
      <button type="button" className="modal-btn primary" onClick={onClose}>
        关闭
      </button>
    );
  }
  return (
    <Modal title={dialog.title} className="batch-modal" closeOnOverlay={false} closable={!running} onClose={onClose} footer={footer}>
      {dialog.phase === "preview" && <PreviewBody dialog={dialog} />}
      {running && <RunningBody dialog={dialog} />}
      {dialog.phase === "done" && <DoneBody dialog={dialog} />}
    </Modal>
  );
}
