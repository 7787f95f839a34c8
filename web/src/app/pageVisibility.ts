import { useEffect, useState } from "react";

// Calls `follow` now and on every change of the page's visibility, until the answer is called.
function followVisibility(doc: Document, follow: (hidden: boolean) => void): () => void {
  const changed = () => follow(doc.hidden);
  changed();
  doc.addEventListener("visibilitychange", changed);
  return () => doc.removeEventListener("visibilitychange", changed);
}

// While the window is hidden or minimised the root carries data-hidden, which pauses every
// decorative animation (motion.css); the scan and the heartbeat are timers and keep running.
export function watchPageVisibility(doc: Document = document): () => void {
  return followVisibility(doc, (hidden) => {
    if (hidden) doc.documentElement.dataset.hidden = "";
    else delete doc.documentElement.dataset.hidden;
  });
}

// Whether the page is on screen, for timers that only keep a display current.
export function usePageVisible(doc: Document = document): boolean {
  const [visible, setVisible] = useState(!doc.hidden);
  useEffect(() => followVisibility(doc, (hidden) => setVisible(!hidden)), [doc]);
  return visible;
}
