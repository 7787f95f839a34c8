import { useRef } from "react";
import type { ConfirmRequest } from "./appContexts";
import { useModalLayer } from "../screens/shared/modalLayer";

// The confirm card: Escape cancels; the confirm button runs the action and closes at once,
// without waiting for the action to finish. Enter presses the focused button only, and a danger
// card opens with the focus on "取消", so an Enter meant for something else deletes nothing.
export function ConfirmCard({ request, onClose }: { request: ConfirmRequest; onClose: () => void }) {
  const card = useRef<HTMLDivElement>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const confirmButton = useRef<HTMLButtonElement>(null);
  const latest = useRef({ request, onClose });
  latest.current = { request, onClose };
  useModalLayer(card, { onCancel: onClose, initialFocus: request.danger ? cancelButton : confirmButton, returnFocus: request.returnFocus });

  const accept = () => {
    const { request: current, onClose: close } = latest.current;
    close();
    void Promise.resolve()
      .then(() => current.onConfirm())
      .catch(() => {});
  };

  return (
    <div className="confirm-overlay">
      <div ref={card} className="confirm-card" role="alertdialog" aria-modal="true" aria-label={request.title} tabIndex={-1}>
        <div className="confirm-title">{request.title}</div>
        <div className="confirm-message">{request.message}</div>
        <div className="confirm-actions">
          <button ref={cancelButton} type="button" className="modal-btn" onClick={onClose}>
            {request.cancelText || "取消"}
          </button>
          <button ref={confirmButton} type="button" className={`modal-btn ${request.danger ? "danger" : "primary"}`} onClick={accept}>
            {request.confirmText || "确认"}
          </button>
        </div>
      </div>
    </div>
  );
}
