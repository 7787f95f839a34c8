import { useRef, type ReactNode, type RefObject } from "react";
import { useModalLayer } from "./modalLayer";

interface ModalProps {
  title: ReactNode;
  onClose: () => void;
  className?: string;
  footer?: ReactNode;
  children?: ReactNode;
  closeOnOverlay?: boolean;
  closable?: boolean; // false hides the "×" (a dialog that must not be left yet)
  /** Where the focus goes on opening; else the first control, the "×". */
  initialFocus?: RefObject<HTMLElement | null>;
}

// A dialog card over the dimming layer: header with "×", body, footer of buttons. Escape does
// what "×" does; the keyboard stays inside the card while it is open.
export function Modal({ title, onClose, className, footer, children, closeOnOverlay = true, closable = true, initialFocus }: ModalProps) {
  const card = useRef<HTMLDivElement>(null);
  useModalLayer(card, { onCancel: closable ? onClose : undefined, initialFocus });
  return (
    <div className="modal-overlay" onClick={closeOnOverlay ? onClose : undefined}>
      <div
        ref={card}
        className={`modal-content${className ? ` ${className}` : ""}`}
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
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
