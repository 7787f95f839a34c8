// The root view's state and actions, shared with every screen through useApp().
//
// Layout notes for the screens: the root view wraps the whole page (connect screen included) in
// the screens' UploadQueueProvider, so the title bar's close guard sees a running transfer on
// every screen; the title bar reads `uploading` and, when the queue offers it, `uploadFiles`
// (items with a `status`) from useUploadQueue(). The launcher renders `DropOverlay`, and also
// `PlayerBar` and `DetailDialog` when screens/index.ts exports them.

import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { callCommand as bridgeCall, isDemoMode, setDemoMode, type CommandArgs } from "./commandBridge";
import { applyRoute, routeOf, type Route } from "./routes";
import { loadSettings, storeSettings, type UiSettings } from "./settings";
import { keepIfEqual } from "./keepIfEqual";
import { useInterval } from "./useInterval";
import { useWebdav, type WebDavStatus } from "./useWebdav";
import { readPlaylists, readStorage, type StorageState } from "./rootReads";
import { ConfirmCard } from "./ConfirmCard";
import { getAppVersion, wasRecovered } from "../native";
import { errorText, type SongEntry } from "../screens/shared/types";

export type { Route } from "./routes";
export type { UiSettings } from "./settings";

export interface ConfirmRequest {
  title: string;
  message: string;
  danger?: boolean;
  confirmText?: string; // default "确认"
  cancelText?: string; // default "取消"
  onConfirm: () => void | Promise<void>;
}

export type { WebDavStatus } from "./useWebdav";

export type { StorageState } from "./rootReads";

export const DEFAULT_MODEL = "s-series";
export const HEARTBEAT_MS = 30_000;
export const PLAYLIST_REFRESH_MS = 60_000;
const NO_STORAGE: StorageState = { internal: null, sd: null };

export interface AppContextValue {
  /** The command bridge: the back-end's value, or a rejection with its error text (demo mode answers locally). */
  callCommand: <T = unknown>(name: string, args?: CommandArgs) => Promise<T>;
  /** The one notice shown in the notice line, or null. */
  notice: string | null;
  /** Sets the notice (replacing the shown one); null hides it. */
  notify: (text: string | null) => void;
  /** Opens the confirm card. */
  confirm: (request: ConfirmRequest) => void;
  /** A player (or the demo) is connected: the connected frame is shown. */
  connected: boolean;
  /** The illustration's connection attempt ("open_device") runs. */
  connecting: boolean;
  /** Demo mode is on: every command is answered by the demo responder. */
  demoMode: boolean;
  /** The illustration's connection: "open_device"; true when connected, false after a failure (shown as the notice "连接失败：{error}"). */
  connect: () => Promise<boolean>;
  /** "open_device_force" with the ids, then enters the connected state; rejects with the error text and shows nothing itself. */
  connectForce: (vid: number, pid: number) => Promise<void>;
  /** Enters the connected state after a successful connection made by the screen itself (model defaults to "s-series"). */
  enterConnected: (model?: string) => void;
  /** The back button: leaves the connected state, sends "close_device", ends demo mode. */
  disconnect: () => Promise<void>;
  /** The connect screen's demo button. */
  enterDemo: () => void;
  /** Model id of the connected player ("s-series"). */
  model: string;
  /** The storage of both units as the storage bar shows it. */
  storage: StorageState;
  /** Re-reads the storage of both units (unit 1 failing counts as none; unit 0 failing keeps the old records). */
  refreshStorage: () => Promise<void>;
  /** The refresh counter: a change reloads the open page and the playlist cache. */
  refreshKey: number;
  /** Raises refreshKey by one. */
  bumpRefresh: () => void;
  /** The playlists of both units, each with mem_unit set. */
  playlistsCache: SongEntry[];
  /** Re-reads the playlist cache. */
  reloadPlaylists: () => Promise<void>;
  /** List pages show 10 rows a page. */
  paginate: boolean;
  /** Flips paginate. */
  togglePaginate: () => void;
  /** The mobile layout is in use. */
  mobile: boolean;
  /** The current page (a menu action), or null. */
  route: Route | null;
  /** Navigates to a route name; null drops the hash. */
  navigate: (route: string | null) => void;
  /** The page's settings. */
  settings: UiSettings;
  /** Makes the record the settings and stores it. */
  saveSettings: (settings: UiSettings) => void;
  /** Saves the settings with some fields changed. */
  updateSettings: (patch: Partial<UiSettings>) => void;
  /** The song of the player bar, or null. */
  playingSong: SongEntry | null;
  /** Shows the player bar with the song and sends "play_song"; a failure shows "播放失败：{error}" and hides the bar. */
  playSong: (song: SongEntry) => Promise<void>;
  /** Hides the player bar (the bar itself sends "stop_audio"). */
  closePlayer: () => void;
  /** The song of the detail dialog, or null. */
  detailSong: SongEntry | null;
  /** Opens the detail dialog of a song. */
  showDetail: (song: SongEntry) => void;
  /** Closes the detail dialog. */
  closeDetail: () => void;
  /** The WebDAV status as last read or set. */
  webdav: WebDavStatus;
  /** A start or stop of the WebDAV server runs. */
  webdavBusy: boolean;
  /** The WebDAV button's action. */
  toggleWebdav: () => Promise<void>;
  /** The debug panel is shown. */
  debugShown: boolean;
  /** Shows or hides the debug panel. */
  toggleDebug: () => void;
  /** The force-add dialog is open. */
  forceAddOpen: boolean;
  /** Opens the force-add dialog. */
  openForceAdd: () => void;
  /** Closes the force-add dialog. */
  closeForceAdd: () => void;
  /** The application version: undefined until read, null when reading failed. */
  appVersion: string | null | undefined;
}

const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error("useApp() outside of <AppProvider>");
  return value;
}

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

  const callCommand = useCallback(<T,>(name: string, args?: CommandArgs) => bridgeCall<T>(name, args), []);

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
      setConnected(true);
      setModel(nextModel);
      setForceAddOpen(false);
      navigate("songs");
      setHeartbeatOn(true);
      void refreshStorage();
    },
    [navigate, refreshStorage],
  );

  const connect = useCallback(async () => {
    setConnecting(true);
    setNotice(null);
    try {
      await bridgeCall("open_device");
      enterConnected();
      return true;
    } catch (error) {
      setNotice(`连接失败：${errorText(error)}`);
      return false;
    } finally {
      setConnecting(false);
    }
  }, [enterConnected]);

  const connectForce = useCallback(
    async (vid: number, pid: number) => {
      await bridgeCall("open_device_force", { vid, pid });
      enterConnected(DEFAULT_MODEL);
    },
    [enterConnected],
  );

  const enterDemo = useCallback(() => {
    setDemoMode(true);
    setDemoState(true);
    connection.current += 1;
    setConnected(true);
    setModel(DEFAULT_MODEL);
    navigate("songs");
    void refreshStorage();
  }, [navigate, refreshStorage]);

  const disconnect = useCallback(async () => {
    navigate(null);
    connection.current += 1;
    setConnected(false);
    setHeartbeatOn(false);
    setStorage(NO_STORAGE);
    try {
      await bridgeCall("close_device");
    } catch {
      // The connection is given up either way.
    }
    setDemoMode(false);
    setDemoState(false);
  }, [navigate]);

  // Start: the back-end may already hold a player (after a reload of the page).
  useEffect(() => {
    let gone = false;
    const generation = connection.current;
    bridgeCall<boolean>("is_connected")
      .then((answer) => {
        if (gone || answer !== true || generation !== connection.current) return;
        connection.current += 1;
        setConnected(true);
        setModel(DEFAULT_MODEL);
        setHeartbeatOn(true);
        void refreshStorage();
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [refreshStorage]);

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
    bridgeCall("update_tray_tooltip", { connected, transferring: null }).catch(() => {});
  }, [connected]);

  const heartbeat = useCallback(() => {
    const generation = connection.current;
    const alive = bridgeCall<boolean>("is_connected").then(
      (answer) => answer === true,
      () => false,
    );
    bridgeCall("get_storage", { memUnit: 0 }).catch(() => {});
    void alive.then((isAlive) => {
      if (isAlive || generation !== connection.current) return;
      connection.current += 1;
      setConnected(false);
      setHeartbeatOn(false);
      setNotice("设备已断开");
    });
  }, []);
  useInterval(heartbeat, HEARTBEAT_MS, heartbeatOn && connected, false);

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
      await bridgeCall("play_song", { fileNo: song.file_no, memUnit: song.mem_unit });
    } catch (error) {
      setNotice(`播放失败：${errorText(error)}`);
      // Only hide the bar when no other song has been started meanwhile.
      setPlayingSong((current) => (current === song ? null : current));
    }
  }, []);

  // Every state change renders the provider anew, so the value is rebuilt each time anyway.
  const value: AppContextValue = {
      callCommand,
      notice,
      notify: setNotice,
      confirm: setConfirmRequest,
      connected,
      connecting,
      demoMode,
      connect,
      connectForce,
      enterConnected,
      disconnect,
      enterDemo,
      model,
      storage,
      refreshStorage,
      refreshKey,
      bumpRefresh: () => setRefreshKey((key) => key + 1),
      playlistsCache,
      reloadPlaylists,
      paginate,
      togglePaginate: () => setPaginate((on) => !on),
      mobile,
      route,
      navigate,
      settings,
      saveSettings,
      updateSettings,
      playingSong,
      playSong,
      closePlayer: () => setPlayingSong(null),
      detailSong,
      showDetail: setDetailSong,
      closeDetail: () => setDetailSong(null),
      webdav,
      webdavBusy,
      toggleWebdav,
      debugShown,
      toggleDebug: () => setDebugShown((shown) => !shown),
      forceAddOpen,
      openForceAdd: () => setForceAddOpen(true),
      closeForceAdd: () => setForceAddOpen(false),
      appVersion,
    };

  return (
    <AppContext.Provider value={value}>
      {children}
      <ConfirmHost request={confirmRequest} onClose={() => setConfirmRequest(null)} />
    </AppContext.Provider>
  );
}

// Hosted by the provider so that every screen can open the confirm card.
function ConfirmHost({ request, onClose }: { request: ConfirmRequest | null; onClose: () => void }) {
  return request ? <ConfirmCard request={request} onClose={onClose} /> : null;
}
