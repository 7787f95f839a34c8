// The screen shown while no player is connected: the USB scan, device buttons, the illustration,
// the force-add dialog and the demo entry.

import { useCallback, useEffect, useRef, useState } from "react";
import { useConnection, useDialogState, useDialogs, useNotice, useView } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { useKeptState } from "../../app/useKeptState";
import { useGone } from "../shared/hooks";
import { errorText, type UsbDeviceInfo } from "../shared/types";
import { diamondDevices, orbLabel, orbTitle, SCAN_INTERVAL_MS, SCAN_RESTART_DELAY_MS } from "./connectModel";
import { ForceAddDialog } from "./ForceAddDialog";
import { ConnectIllustration, DeviceIllustration } from "./Illustrations";
import { MobileAutoConnect } from "./MobileAutoConnect";

function DesktopConnect() {
  const { connecting, connect, connectForce, enterDemo } = useConnection();
  const notice = useNotice();
  const { openForceAdd } = useDialogs();
  const { forceAddOpen } = useDialogState();
  const gone = useGone();
  // A scan that finds what the last one found draws nothing again.
  const [devices, setDevices] = useKeptState<UsbDeviceInfo[]>([]);
  const [scanning, setScanning] = useState(false);
  const devicesShown = useRef(false);
  devicesShown.current = devices.length > 0;
  const [buttonConnecting, setButtonConnecting] = useState(false);
  const [ownNotice, setOwnNotice] = useState<string | null>(null);
  const paused = useRef(false);
  const interval = useRef<number | undefined>(undefined);
  const restartTimer = useRef<number | undefined>(undefined);

  const tick = useCallback(async () => {
    if (paused.current) return;
    // Only the layout without devices says that a scan runs.
    const told = !devicesShown.current;
    if (told) setScanning(true);
    let found: UsbDeviceInfo[] = [];
    try {
      found = diamondDevices(await callCommand("list_usb_devices"));
    } catch {
      // A failed scan simply shows no devices.
    }
    if (gone.current) return;
    setDevices(found);
    if (told) setScanning(false);
  }, [gone, setDevices]);

  const stopScan = useCallback(() => {
    window.clearInterval(interval.current);
    interval.current = undefined;
    window.clearTimeout(restartTimer.current);
  }, []);

  const startScan = useCallback(() => {
    stopScan();
    void tick();
    interval.current = window.setInterval(() => void tick(), SCAN_INTERVAL_MS);
  }, [stopScan, tick]);

  const restartLater = useCallback(() => {
    window.clearTimeout(restartTimer.current);
    restartTimer.current = window.setTimeout(() => {
      if (!gone.current) startScan();
    }, SCAN_RESTART_DELAY_MS);
  }, [startScan, gone]);

  useEffect(() => {
    startScan();
    return stopScan;
  }, [startScan, stopScan]);

  // The force-add dialog closing without a connection restarts the scan.
  const wasOpen = useRef(forceAddOpen);
  useEffect(() => {
    if (wasOpen.current && !forceAddOpen) restartLater();
    wasOpen.current = forceAddOpen;
  }, [forceAddOpen, restartLater]);

  const openDevice = async (device: UsbDeviceInfo) => {
    paused.current = true;
    stopScan();
    setButtonConnecting(true);
    setOwnNotice(null);
    try {
      await connectForce(device.vid_num, device.pid_num);
    } catch (error) {
      if (!gone.current) {
        setOwnNotice(`连接失败：${errorText(error)}`);
        paused.current = false;
        restartLater();
      }
    }
    if (!gone.current) setButtonConnecting(false);
  };

  const illustration = async () => {
    if (connecting) return;
    stopScan();
    const ok = await connect();
    if (!ok && !gone.current) restartLater();
  };

  const buttons = (
    <div className="connect-actions">
      <button
        type="button"
        className="force-add-btn"
        onClick={() => {
          stopScan();
          openForceAdd();
        }}
      >
        + 强制添加任意 USB 设备
      </button>
      <button
        type="button"
        className="demo-btn"
        onClick={() => {
          stopScan();
          enterDemo();
        }}
      >
        演示模式（无需设备）
      </button>
    </div>
  );

  const dialog = forceAddOpen && <ForceAddDialog />;

  if (devices.length > 0) {
    return (
      <div className="connect-scene with-devices">
        <div className="connect-text">检测到 Rio 设备，点击连接</div>
        <div className="rio-orbs">
          {devices.map((device, index) => (
            <button
              key={`${device.vid}:${device.pid}:${index}`}
              type="button"
              className="rio-orb"
              title={orbTitle(device)}
              disabled={buttonConnecting}
              onClick={() => void openDevice(device)}
            >
              <DeviceIllustration model="s-series" size={56} />
              <span className="rio-orb-label">{orbLabel(device)}</span>
              <span className="rio-orb-ids mono">
                {device.vid}:{device.pid}
              </span>
            </button>
          ))}
        </div>
        {buttonConnecting && <div className="connect-status">正在连接…</div>}
        {ownNotice && <div className="connect-notice">{ownNotice}</div>}
        {buttons}
        {dialog}
      </div>
    );
  }

  const status = scanning ? "正在扫描 USB 设备…" : connecting ? "正在连接…" : "未检测到 Rio 设备，请连接后自动识别";
  return (
    <div className="connect-scene">
      <button
        type="button"
        className="connect-illustration"
        disabled={connecting}
        onClick={() => void illustration()}
        aria-label="连接 Rio 设备"
      >
        <ConnectIllustration />
      </button>
      <div className="connect-text">{status}</div>
      {notice && <div className="connect-notice">{notice}</div>}
      {buttons}
      {dialog}
    </div>
  );
}

export function ConnectScreen() {
  const { mobile } = useView();
  return mobile ? <MobileAutoConnect /> : <DesktopConnect />;
}
