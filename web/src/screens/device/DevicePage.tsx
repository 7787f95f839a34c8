// Route "device-info": the storage of both memory units.

import { useCallback, useEffect, useRef, useState } from "react";
import { useDeviceData, useView } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { fillPercent, formatShortSize } from "../shared/format";
import { useGone } from "../shared/hooks";
import { errorText, type StorageInfo } from "../shared/types";

function StorageCard({ title, info, memUnit }: { title: string; info: StorageInfo; memUnit: number }) {
  return (
    <div className={`storage-card mem-${memUnit}`}>
      <div className="storage-card-title">{title}</div>
      <div className="storage-card-size">{info.size_formatted}</div>
      <div className="progress-track">
        <div className="progress-fill" style={{ width: `${fillPercent(info.used, info.size)}%` }} />
      </div>
      <div className="storage-card-usage">
        已用 {formatShortSize(info.used)} / 可用 {formatShortSize(info.free)}
      </div>
    </div>
  );
}

export function DevicePage() {
  const { refreshStorage } = useDeviceData();
  const { refreshKey } = useView();
  const gone = useGone();
  const [internal, setInternal] = useState<StorageInfo | null>(null);
  const [sd, setSd] = useState<StorageInfo | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const loadRun = useRef(0);

  const load = useCallback(async () => {
    const run = ++loadRun.current;
    const current = () => !gone.current && run === loadRun.current;
    setLoading(true);
    setError(null);
    try {
      const first = await callCommand("get_storage", { memUnit: 0 });
      if (!current()) return;
      setInternal(first);
      const second = await callCommand("get_storage", { memUnit: 1 }).catch(() => null);
      if (!current()) return;
      setSd(second);
    } catch (failure) {
      if (current()) setError(`加载失败: ${errorText(failure)}`);
    }
    if (current()) setLoading(false);
  }, [gone]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  return (
    <div className="pane device-pane">
      <div className="pane-header">
        <span className="pane-title">设备信息</span>
        <span className="toolbar-spacer" />
        <button
          type="button"
          className="refresh-btn"
          title="刷新"
          disabled={loading}
          onClick={() => {
            void load();
            void refreshStorage();
          }}
        >
          刷新
        </button>
      </div>
      {error && <div className="error-banner">{error}</div>}
      {loading ? (
        <div className="loading-text">加载中…</div>
      ) : (
        internal && (
          <div className="storage-grid">
            <StorageCard title="内置存储" info={internal} memUnit={0} />
            {/* A unit the player reports with no memory is as absent as one whose call failed. */}
            {sd && sd.present !== false ? (
              <StorageCard title="SD 卡" info={sd} memUnit={1} />
            ) : (
              <div className="storage-card mem-1 absent">
                <div className="storage-card-title">SD 卡</div>
                <div className="storage-card-size">未插入</div>
              </div>
            )}
          </div>
        )
      )}
    </div>
  );
}
