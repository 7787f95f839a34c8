import type { ReactNode } from "react";

interface ModalProps {
  title: ReactNode;
  onClose: () => void;
  className?: string;
  footer?: ReactNode;
  children?: ReactNode;
  closeOnOverlay?: boolean;
  closable?: boolean; // false hides the "×" (a dialog that must not be left yet)
}

// A dialog card over the dimming layer: header with "×", body, footer of buttons.
export function Modal({ title, onClose, className, footer, children, closeOnOverlay = true, closable = true }: ModalProps) {
  return (
    <div className="modal-overlay" onClick={closeOnOverlay ? onClose : undefined}>
      <div
        className={`modal-content${className ? ` ${className}` : ""}`}
        role="dialog"
        aria-modal="true"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="modal-header">
          <span className="modal-title">{title}</span>
          {closable && (
            <button type="button" className="modal-close" aria-label="关闭" onClick={onClose}>
              ×
            </button>
          )}
        </div>
        <div className="modal-body">{children}</div>
        {footer && <div className="modal-footer">{footer}</div>}
      </div>
    </div>
  );
}
