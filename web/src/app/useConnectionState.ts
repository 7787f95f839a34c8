// Whether a player (or the demo) is connected, and every way in and out of that state: the
// connection attempts, the demo, the back button, the heartbeat and the player's removal.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { listen } from "../native";
import type { ConnectionValue, DialogActions } from "./appContexts";
import { callCommand, isDemoMode, setDemoMode } from "./commandBridge";
import type { ConnectionEpoch } from "./connectionEpoch";
import type { DeviceDataState } from "./useDeviceDataState";
import type { NoticeState } from "./useNoticeState";
import { useInterval } from "./useInterval";
import { errorText } from "../screens/shared/types";

export const DEFAULT_MODEL = "s-series";
export const HEARTBEAT_MS = 30_000;
export const DISCONNECTED_NOTICE = "设备已断开";

interface ConnectionNeeds {
  epoch: ConnectionEpoch;
  raiseEpoch: () => void;
  notice: NoticeState;
  navigate: (route: string | null) => void;
  closeForceAdd: DialogActions["closeForceAdd"];
  device: Pick<DeviceDataState, "refreshStorage" | "clearStorage">;
}

export function useConnectionState({ epoch, raiseEpoch, notice, navigate, closeForceAdd, device }: ConnectionNeeds): ConnectionValue {
  const [connected, setConnected] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const [demoMode, setDemoState] = useState(isDemoMode());
  const [model, setModel] = useState(DEFAULT_MODEL);
  const [heartbeatOn, setHeartbeatOn] = useState(false);
  const { notify, withdraw } = notice;
  const { refreshStorage, clearStorage } = device;

  // Set at once by the transitions below, so that work in progress sees a lost player before
  // the next draw.
  const connectedRef = useRef(connected);
  connectedRef.current = connected;
  const lostRef = useRef(false);
  const setConnectedNow = useCallback((on: boolean, lost = false) => {
    connectedRef.current = on;
    lostRef.current = lost;
    setConnected(on);
  }, []);
  const connectedNow = useCallback(() => connectedRef.current, []);
  const playerLostNow = useCallback(() => lostRef.current, []);

  // The notice that a connection attempt or a lost player left; the next connection, or demo
  // mode, takes it away again.
  const connectionNotice = useRef<string | null>(null);
  const showConnectionNotice = useCallback(
    (text: string) => {
      connectionNotice.current = text;
      notify(text);
    },
    [notify],
  );
  const clearConnectionNotice = useCallback(() => {
    const shown = connectionNotice.current;
    connectionNotice.current = null;
    if (shown !== null) withdraw(shown);
  }, [withdraw]);

  const enterConnected = useCallback(
    (nextModel: string = DEFAULT_MODEL) => {
      raiseEpoch();
      clearConnectionNotice();
      setConnectedNow(true);
      setModel(nextModel);
      closeForceAdd();
      navigate("songs");
      setHeartbeatOn(true);
      void refreshStorage();
    },
    [raiseEpoch, clearConnectionNotice, setConnectedNow, closeForceAdd, navigate, refreshStorage],
  );

  const connect = useCallback(async () => {
    setConnecting(true);
    notify(null);
    try {
      await callCommand("open_device");
      enterConnected();
      return true;
    } catch (error) {
      showConnectionNotice(`连接失败：${errorText(error)}`);
      return false;
    } finally {
      setConnecting(false);
    }
  }, [notify, enterConnected, showConnectionNotice]);

  const connectForce = useCallback(
    async (vid: number, pid: number) => {
      await callCommand("open_device_force", { vid, pid });
      enterConnected(DEFAULT_MODEL);
    },
    [enterConnected],
  );

  const enterDemo = useCallback(() => {
    setDemoMode(true);
    setDemoState(true);
    raiseEpoch();
    clearConnectionNotice();
    setConnectedNow(true);
    setModel(DEFAULT_MODEL);
    navigate("songs");
    void refreshStorage();
  }, [raiseEpoch, clearConnectionNotice, setConnectedNow, navigate, refreshStorage]);

  const disconnect = useCallback(async () => {
    navigate(null);
    raiseEpoch();
    setConnectedNow(false);
    setHeartbeatOn(false);
    clearStorage();
    try {
      await callCommand("close_device");
    } catch {
      // The connection is given up either way.
    }
    setDemoMode(false);
    setDemoState(false);
  }, [navigate, raiseEpoch, setConnectedNow, clearStorage]);

  // Start: the back-end may already hold a player (after a reload of the page).
  useEffect(() => {
    let gone = false;
    const generation = epoch.current;
    callCommand("is_connected")
      .then((answer) => {
        if (gone || !answer || generation !== epoch.current) return;
        raiseEpoch();
        setConnectedNow(true);
        setModel(DEFAULT_MODEL);
        setHeartbeatOn(true);
        void refreshStorage();
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [epoch, raiseEpoch, refreshStorage, setConnectedNow]);

  // The player is gone: back to the connect screen with the notice; the route and the storage
  // stay as they were.
  const playerLost = useCallback(() => {
    raiseEpoch();
    setConnectedNow(false, true);
    setHeartbeatOn(false);
    showConnectionNotice(DISCONNECTED_NOTICE);
  }, [raiseEpoch, showConnectionNotice, setConnectedNow]);

  const heartbeat = useCallback(() => {
    const generation = epoch.current;
    const alive = callCommand("is_connected").then(
      (answer) => answer,
      () => false,
    );
    callCommand("get_storage", { memUnit: 0 }).catch(() => {});
    void alive.then((isAlive) => {
      if (!isAlive && generation === epoch.current) playerLost();
    });
  }, [epoch, playerLost]);
  useInterval(heartbeat, HEARTBEAT_MS, heartbeatOn && connected, false);

  // The back-end says so the moment the connection ends, so the page need not wait for the
  // heartbeat; the demo has no player to lose.
  useEffect(
    () =>
      listen("device-removed", () => {
        if (connectedRef.current && !isDemoMode()) playerLost();
      }),
    [playerLost],
  );

  return useMemo(
    () => ({ connected, connecting, demoMode, model, connectedNow, playerLostNow, connect, connectForce, enterConnected, disconnect, enterDemo }),
    [connected, connecting, demoMode, model, connectedNow, playerLostNow, connect, connectForce, enterConnected, disconnect, enterDemo],
  );
}
