// The root view's state and actions, handed to the screens through the contexts of
// appContexts.ts, one per concern.
//
// Layout notes for the screens: the root view wraps the whole page (connect screen included) in
// the screens' UploadQueueProvider, so the title bar's close guard sees a running transfer on
// every screen; the title bar reads `uploading` and, when the queue offers it, `uploadFiles`
// (items with a `status`) from useUploadQueue(). The launcher renders `DropOverlay`, and also
// `PlayerBar` and `DetailDialog` when screens/index.ts exports them.

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  ConnectionContext,
  DeviceDataContext,
  DialogActionsContext,
  DialogStateContext,
  NoticeContext,
  NotifyContext,
  SettingsContext,
  ViewContext,
  WebdavContext,
  type ConfirmRequest,
  type ConnectionValue,
  type DeviceDataValue,
  type DialogActions,
  type DialogState,
  type SettingsValue,
  type ViewValue,
  type WebdavValue,
} from "./appContexts";
import { callCommand, isDemoMode, setDemoMode } from "./commandBridge";
import { applyRoute, routeOf, type Route } from "./routes";
import { loadSettings, storeSettings, type UiSettings } from "./settings";
import { keepIfEqual } from "./keepIfEqual";
import { useInterval } from "./useInterval";
import { useWebdav } from "./useWebdav";
import { readPlaylists, readStorage, type StorageState } from "./rootReads";
import { ConfirmCard } from "./ConfirmCard";
import { getAppVersion, listen, wasRecovered } from "../native";
import { errorText, type SongEntry } from "../screens/shared/types";

export * from "./appContexts";
export type { Route } from "./routes";
export type { UiSettings } from "./settings";
export type { WebDavStatus } from "./useWebdav";
export type { StorageState } from "./rootReads";

export const DEFAULT_MODEL = "s-series";
export const HEARTBEAT_MS = 30_000;
export const PLAYLIST_REFRESH_MS = 60_000;
export const DISCONNECTED_NOTICE = "设备已断开";
const NO_STORAGE: StorageState = { internal: null, sd: null };

export function isMobileAgent(userAgent: string): boolean {
  const agent = userAgent.toLowerCase();
  return agent.includes("android") || agent.includes("iphone") || agent.includes("ipad");
}

export function AppProvider({ children }: { children?: ReactNode }) {
  const [connected, setConnected] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const [demoMode, setDemoState] = useState(isDemoMode());
  const [route, setRoute] = useState<Route | null>(() => routeOf(window.location.hash));
  const [mobile] = useState(() => isMobileAgent(navigator.userAgent));
  const [model, setModel] = useState(DEFAULT_MODEL);
  const [storage, setStorage] = useState<StorageState>(NO_STORAGE);
  const [notice, setNotice] = useState<string | null>(null);
  const [paginate, setPaginate] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const [playlistsCache, setPlaylistsCache] = useState<SongEntry[]>([]);
  const [playingSong, setPlayingSong] = useState<SongEntry | null>(null);
  const [detailSong, setDetailSong] = useState<SongEntry | null>(null);
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest | null>(null);
  const [debugShown, setDebugShown] = useState(false);
  const [forceAddOpen, setForceAddOpen] = useState(false);
  const [settings, setSettings] = useState<UiSettings>(loadSettings);
  const [heartbeatOn, setHeartbeatOn] = useState(false);
  const [appVersion, setAppVersion] = useState<string | null | undefined>(undefined);

  // Raised on every change of the connection, so late answers of an earlier one are dropped.
  const connection = useRef(0);
  const storageRef = useRef(storage);
  storageRef.current = storage;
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
  const showConnectionNotice = useCallback((text: string) => {
    connectionNotice.current = text;
    setNotice(text);
  }, []);
  const clearConnectionNotice = useCallback(() => {
    const shown = connectionNotice.current;
    connectionNotice.current = null;
    if (shown !== null) setNotice((current) => (current === shown ? null : current));
  }, []);

  const navigate = useCallback((name: string | null) => {
    applyRoute(name);
    setRoute(routeOf(name ? `#/${name}` : ""));
  }, []);

  useEffect(() => {
    const onHashChange = () => setRoute(routeOf(window.location.hash));
    window.addEventListener("hashchange", onHashChange);
    return () => window.removeEventListener("hashchange", onHashChange);
  }, []);

  const refreshStorage = useCallback(async () => {
    const generation = connection.current;
    const next = await readStorage(storageRef.current);
    if (generation === connection.current) setStorage(keepIfEqual(next));
  }, []);

  const reloadPlaylists = useCallback(async () => {
    const generation = connection.current;
    const next = await readPlaylists();
    if (generation === connection.current) setPlaylistsCache(keepIfEqual(next));
  }, []);

  const enterConnected = useCallback(
    (nextModel: string = DEFAULT_MODEL) => {
      connection.current += 1;
      clearConnectionNotice();
      setConnectedNow(true);
      setModel(nextModel);
      setForceAddOpen(false);
      navigate("songs");
      setHeartbeatOn(true);
      void refreshStorage();
    },
    [navigate, refreshStorage, clearConnectionNotice, setConnectedNow],
  );

  const connect = useCallback(async () => {
    setConnecting(true);
    setNotice(null);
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
  }, [enterConnected, showConnectionNotice]);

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
    connection.current += 1;
    clearConnectionNotice();
    setConnectedNow(true);
    setModel(DEFAULT_MODEL);
    navigate("songs");
    void refreshStorage();
  }, [navigate, refreshStorage, clearConnectionNotice, setConnectedNow]);

  const disconnect = useCallback(async () => {
    navigate(null);
    connection.current += 1;
    setConnectedNow(false);
    setHeartbeatOn(false);
    setStorage(NO_STORAGE);
    try {
      await callCommand("close_device");
    } catch {
      // The connection is given up either way.
    }
    setDemoMode(false);
    setDemoState(false);
  }, [navigate, setConnectedNow]);

  // Start: the back-end may already hold a player (after a reload of the page).
  useEffect(() => {
    let gone = false;
    const generation = connection.current;
    callCommand("is_connected")
      .then((answer) => {
        if (gone || answer !== true || generation !== connection.current) return;
        connection.current += 1;
        setConnectedNow(true);
        setModel(DEFAULT_MODEL);
        setHeartbeatOn(true);
        void refreshStorage();
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [refreshStorage, setConnectedNow]);

  // After a crash of its web process the program loaded the page again; the rest of the
  // state came back from the back-end above, as at any start.
  useEffect(() => {
    let gone = false;
    wasRecovered()
      .then((recovered) => {
        if (!gone && recovered) setNotice("界面已重新加载");
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, []);

  useEffect(() => {
    let gone = false;
    getAppVersion()
      .then((version) => !gone && setAppVersion(version))
      .catch(() => !gone && setAppVersion(null));
    return () => {
      gone = true;
    };
  }, []);

  // The tray tooltip follows the connection flag.
  useEffect(() => {
    callCommand("update_tray_tooltip", { connected, transferring: null }).catch(() => {});
  }, [connected]);

  // The player is gone: back to the connect screen with the notice; the route and the storage
  // stay as they were.
  const playerLost = useCallback(() => {
    connection.current += 1;
    setConnectedNow(false, true);
    setHeartbeatOn(false);
    showConnectionNotice(DISCONNECTED_NOTICE);
  }, [showConnectionNotice, setConnectedNow]);

  const heartbeat = useCallback(() => {
    const generation = connection.current;
    const alive = callCommand("is_connected").then(
      (answer) => answer === true,
      () => false,
    );
    callCommand("get_storage", { memUnit: 0 }).catch(() => {});
    void alive.then((isAlive) => {
      if (!isAlive && generation === connection.current) playerLost();
    });
  }, [playerLost]);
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

  useInterval(() => void reloadPlaylists(), PLAYLIST_REFRESH_MS, connected, true, refreshKey);

  const { webdav, webdavBusy, toggleWebdav } = useWebdav(connected, connection, setNotice);

  const saveSettings = useCallback((next: UiSettings) => {
    setSettings(next);
    storeSettings(next);
  }, []);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const updateSettings = useCallback(
    (patch: Partial<UiSettings>) => saveSettings({ ...settingsRef.current, ...patch }),
    [saveSettings],
  );

  const playSong = useCallback(async (song: SongEntry) => {
    setPlayingSong(song);
    try {
      await callCommand("play_song", { fileNo: song.file_no, memUnit: song.mem_unit });
    } catch (error) {
      setNotice(`播放失败：${errorText(error)}`);
      // Only hide the bar when no other song has been started meanwhile.
      setPlayingSong((current) => (current === song ? null : current));
    }
  }, []);

  const bumpRefresh = useCallback(() => setRefreshKey((key) => key + 1), []);
  const togglePaginate = useCallback(() => setPaginate((on) => !on), []);
  const toggleDebug = useCallback(() => setDebugShown((shown) => !shown), []);

  const connectionValue = useMemo<ConnectionValue>(
    () => ({ connected, connecting, demoMode, model, connectedNow, playerLostNow, connect, connectForce, enterConnected, disconnect, enterDemo }),
    [connected, connecting, demoMode, model, connectedNow, playerLostNow, connect, connectForce, enterConnected, disconnect, enterDemo],
  );
  const deviceData = useMemo<DeviceDataValue>(
    () => ({ storage, refreshStorage, playlistsCache, reloadPlaylists }),
    [storage, refreshStorage, playlistsCache, reloadPlaylists],
  );
  const settingsValue = useMemo<SettingsValue>(
    () => ({ settings, saveSettings, updateSettings }),
    [settings, saveSettings, updateSettings],
  );
  const view = useMemo<ViewValue>(
    () => ({ route, navigate, mobile, paginate, togglePaginate, refreshKey, bumpRefresh, debugShown, toggleDebug, appVersion }),
    [route, navigate, mobile, paginate, togglePaginate, refreshKey, bumpRefresh, debugShown, toggleDebug, appVersion],
  );
  // Made once: every member is a state setter or a stable callback.
  const dialogActions = useMemo<DialogActions>(
    () => ({
      confirm: setConfirmRequest,
      playSong,
      closePlayer: () => setPlayingSong(null),
      showDetail: setDetailSong,
      closeDetail: () => setDetailSong(null),
      openForceAdd: () => setForceAddOpen(true),
      closeForceAdd: () => setForceAddOpen(false),
    }),
    [playSong],
  );
  const dialogState = useMemo<DialogState>(() => ({ playingSong, detailSong, forceAddOpen }), [playingSong, detailSong, forceAddOpen]);
  const webdavValue = useMemo<WebdavValue>(() => ({ webdav, webdavBusy, toggleWebdav }), [webdav, webdavBusy, toggleWebdav]);

  return (
    <NotifyContext.Provider value={setNotice}>
      <NoticeContext.Provider value={notice}>
        <ConnectionContext.Provider value={connectionValue}>
          <DeviceDataContext.Provider value={deviceData}>
            <SettingsContext.Provider value={settingsValue}>
              <ViewContext.Provider value={view}>
                <DialogActionsContext.Provider value={dialogActions}>
                  <DialogStateContext.Provider value={dialogState}>
                    <WebdavContext.Provider value={webdavValue}>
                      {children}
                      <ConfirmHost request={confirmRequest} onClose={() => setConfirmRequest(null)} />
                    </WebdavContext.Provider>
                  </DialogStateContext.Provider>
                </DialogActionsContext.Provider>
              </ViewContext.Provider>
            </SettingsContext.Provider>
          </DeviceDataContext.Provider>
        </ConnectionContext.Provider>
      </NoticeContext.Provider>
    </NotifyContext.Provider>
  );
}

// Hosted by the provider so that every screen can open the confirm card.
function ConfirmHost({ request, onClose }: { request: ConfirmRequest | null; onClose: () => void }) {
  return request ? <ConfirmCard request={request} onClose={onClose} /> : null;
}
