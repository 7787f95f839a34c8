// Opens any USB device with the Rio protocol; Diamond devices are listed first.

import { useCallback, useEffect, useState } from "react";
import { useConnection, useDialogs } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { useGone } from "../shared/hooks";
import { Modal } from "../shared/Modal";
import { errorText, type UsbDeviceInfo } from "../shared/types";
import { diamondFirst, forceAddLine } from "./connectModel";

export function ForceAddDialog() {
  const { connectForce } = useConnection();
  const { closeForceAdd } = useDialogs();
  const gone = useGone();
  const [devices, setDevices] = useState<UsbDeviceInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [opening, setOpening] = useState<UsbDeviceInfo | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      const answer = await callCommand("list_usb_devices");
      if (!gone.current) setDevices(diamondFirst(answer));
    } catch (failure) {
      if (!gone.current) setError(`加载失败: ${errorText(failure)}`);
    }
    if (!gone.current) setLoading(false);
  }, [gone]);

  useEffect(() => {
    void load();
  }, [load]);

  const open = async (device: UsbDeviceInfo) => {
    if (opening) return;
    setOpening(device);
    setError(null);
    try {
      await connectForce(device.vid_num, device.pid_num);
    } catch (failure) {
      if (!gone.current) setError(`连接失败：${errorText(failure)}`);
    }
    if (!gone.current) setOpening(null);
  };

  let body;
  if (loading) body = <div className="loading-text">加载中…</div>;
  else if (!error && devices.length === 0) body = <div className="empty-text">未检测到任何 USB 设备</div>;
  else
    body = (
      <div className="usb-device-list">
        {devices.map((device, index) => (
          <button
            key={`${device.vid}:${device.pid}:${index}`}
            type="button"
            className={`usb-device-item${device.is_diamond ? " diamond" : ""}`}
            disabled={opening !== null}
            onClick={() => void open(device)}
          >
            <span className="usb-device-info">
              <span className="usb-device-name">
                {device.name || "(未命名设备)"}
                {device.is_diamond && <span className="diamond-badge">Diamond</span>}
              </span>
              <span className="usb-device-ids mono">{forceAddLine(device)}</span>
            </span>
            <span className="usb-device-action">{opening === device ? "连接中…" : "连接"}</span>
          </button>
        ))}
      </div>
    );

  return (
    <Modal
      title="强制添加 USB 设备"
      className="force-add-modal"
      onClose={closeForceAdd}
      footer={
        <>
          <button type="button" className="modal-btn" disabled={loading} onClick={() => void load()}>
            刷新
          </button>
          <button type="button" className="modal-btn" onClick={closeForceAdd}>
            取消
          </button>
        </>
      }
    >
      <div className="force-add-desc">选择任意 USB 设备，强制以 Rio 协议打开。Diamond 设备已置顶。</div>
      {error && <div className="error-banner">{error}</div>}
      {body}
    </Modal>
  );
}
