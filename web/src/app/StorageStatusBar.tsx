import { useDeviceData } from "./AppContext";
import { storageBarView } from "./storageText";

export function StorageStatusBar() {
  const { storage } = useDeviceData();
  const view = storageBarView(storage);
  return (
    <div className="storage-status-bar">
      {view.loading ? (
        <span className="storage-loading">读取存储信息中…</span>
      ) : (
        view.items.map((item) =>
          item.kind === "unit" ? (
            <span key={item.label} className={`storage-item mem-${item.memUnit}`}>
              <span className="storage-label">{item.label}</span>
              <span className="storage-text">{item.text}</span>
              <span className="storage-mini-bar">
                <span className="storage-mini-fill" style={{ width: `${item.percent}%` }} />
              </span>
            </span>
          ) : (
            <span key="sd-absent" className="storage-item absent">
              <span className="storage-label">{item.label}</span>
              <span className="storage-text">{item.text}</span>
            </span>
          ),
        )
      )}
    </div>
  );
}
