import { useApp } from "./AppContext";

// One notice at a time, until its "×" is pressed or another replaces it.
export function NoticeToast() {
  const { notice, notify } = useApp();
  if (notice == null) return null;
  return (
    <div className="notice-toast" role="status">
      <span className="notice-text">{notice}</span>
      <button type="button" className="notice-close" aria-label="关闭" onClick={() => notify(null)}>
        ×
      </button>
    </div>
  );
}
