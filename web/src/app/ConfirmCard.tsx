import { useEffect, useRef } from "react";
import type { ConfirmRequest } from "./appContexts";

// The confirm card: Escape cancels; Enter and the confirm button run the action and close at once,
// without waiting for the action to finish.
export function ConfirmCard({ request, onClose }: { request: ConfirmRequest; onClose: () => void }) {
  const latest = useRef({ request, onClose });
  latest.current = { request, onClose };

  const accept = () => {
    const { request: current, onClose: close } = latest.current;
    close();
    void Promise.resolve()
      .then(() => current.onConfirm())
      .catch(() => {});
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        latest.current.onClose();
      } else if (event.key === "Enter") {
        event.preventDefault();
        accept();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <div className="confirm-overlay">
      <div className="confirm-card" role="dialog" aria-modal="true">
        <div className="confirm-title">{request.title}</div>
        <div className="confirm-message">{request.message}</div>
        <div className="confirm-actions">
          <button type="button" className="modal-btn" onClick={onClose}>
            {request.cancelText || "取消"}
          </button>
          <button type="button" className={`modal-btn ${request.danger ? "danger" : "primary"}`} onClick={accept}>
            {request.confirmText || "确认"}
          </button>
        </div>
      </div>
    </div>
  );
}
