import { useState } from "react";
import { pressable } from "../screens/shared/pressable";
import { useNotice, useNotify } from "./AppContext";

// One notice at a time, until its "×" is pressed or another replaces it. It sits in the
// launcher's column above the storage bar, so it takes room from the content instead of lying
// over controls. A long text shows on one line; hovering shows it whole, and a click opens it
// in full as selectable text; the keyboard opens it with Enter or Space.
export function NoticeToast() {
  const notice = useNotice();
  if (notice == null) return null;
  // A new text starts folded again.
  return <NoticeLine key={notice} text={notice} />;
}

function NoticeLine({ text }: { text: string }) {
  const notify = useNotify();
  const [open, setOpen] = useState(false);
  return (
    <div className={`notice-toast${open ? " open" : ""}`} role="status">
      <span
        className={open ? "notice-text selectable-text" : "notice-text"}
        title={text}
        role="button"
        {...pressable(() => {
          // Selecting part of the opened text must not fold it.
          if (!open || !window.getSelection()?.toString()) setOpen(!open);
        }, open)}
      >
        {text}
      </span>
      <button type="button" className="notice-close" aria-label="关闭" onClick={() => notify(null)}>
        ×
      </button>
    </div>
  );
}
