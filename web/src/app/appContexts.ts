// The root view's state, shared with the screens as a few contexts, one per concern, so that a
// change of one (a notice, the storage bar, a playing song) draws again only the views that read
// it. The actions in them keep their identity for the life of the page.

import { createContext, useContext, type Context } from "react";
import type { Route } from "./routes";
import type { StorageState } from "./rootReads";
import type { UiSettings } from "./settings";
import type { SongEntry, WebDavStatus } from "../native/records";
import type { TrayTooltip } from "./trayTooltip";

export interface ConfirmRequest {
  title: string;
  message: string;
  danger?: boolean;
  confirmText?: string; // default "确认"
  cancelText?: string; // default "取消"
  onConfirm: () => void | Promise<void>;
  /** Where the focus goes when the card closes, when not to what had it as the card opened
   * (a card opened at the end of work that disabled its button found the focus nowhere). */
  returnFocus?: HTMLElement | null;
}

export interface ConnectionValue {
  /** A player (or the demo) is connected: the connected frame is shown. */
  connected: boolean;
  /** The illustration's connection attempt ("open_device") runs. */
  connecting: boolean;
  /** Demo mode is on: every command is answered by the demo responder. */
  demoMode: boolean;
  /** Model id of the connected player ("s-series"). */
  model: string;
  /** The connection flag as it stands this moment, also between two draws (for long-running work). */
  connectedNow: () => boolean;
  /** The last connection ended because the player left (not by the back button), this moment. */
  playerLostNow: () => boolean;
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
}

export interface DeviceDataValue {
  /** The storage of both units as the storage bar shows it. */
  storage: StorageState;
  /** Re-reads the storage of both units (unit 1 failing counts as none; unit 0 failing keeps the old records). */
  refreshStorage: () => Promise<void>;
  /** The playlists of both units, each with mem_unit set. */
  playlistsCache: SongEntry[];
  /** Re-reads the playlist cache. */
  reloadPlaylists: () => Promise<void>;
}

/** Sets the notice (replacing the shown one); null hides it. */
export type Notify = (text: string | null) => void;

export interface SettingsValue {
  /** The page's settings. */
  settings: UiSettings;
  /** Makes the record the settings and stores it. */
  saveSettings: (settings: UiSettings) => void;
  /** Saves the settings with some fields changed. */
  updateSettings: (patch: Partial<UiSettings>) => void;
}

export interface ViewValue {
  /** The current page (a menu action), or null. */
  route: Route | null;
  /** Navigates to a route name; null drops the hash. */
  navigate: (route: string | null) => void;
  /** The mobile layout is in use. */
  mobile: boolean;
  /** List pages show 10 rows a page. */
  paginate: boolean;
  /** Flips paginate. */
  togglePaginate: () => void;
  /** The refresh counter: a change reloads the open page and the playlist cache. */
  refreshKey: number;
  /** Raises refreshKey by one. */
  bumpRefresh: () => void;
  /** The debug panel is shown. */
  debugShown: boolean;
  /** Shows or hides the debug panel. */
  toggleDebug: () => void;
  /** The application version: undefined until read, null when reading failed. */
  appVersion: string | null | undefined;
}

export interface DialogActions {
  /** Opens the confirm card. */
  confirm: (request: ConfirmRequest) => void;
  /** Shows the player bar with the song and sends "play_song"; a failure shows "播放失败：{error}" and hides the bar. */
  playSong: (song: SongEntry) => Promise<void>;
  /** Hides the player bar (the bar itself sends "stop_audio"). */
  closePlayer: () => void;
  /** Opens the detail dialog of a song. */
  showDetail: (song: SongEntry) => void;
  /** Closes the detail dialog. */
  closeDetail: () => void;
  /** Opens the force-add dialog. */
  openForceAdd: () => void;
  /** Closes the force-add dialog. */
  closeForceAdd: () => void;
}

export interface DialogState {
  /** The song of the player bar, or null. */
  playingSong: SongEntry | null;
  /** The song of the detail dialog, or null. */
  detailSong: SongEntry | null;
  /** The force-add dialog is open. */
  forceAddOpen: boolean;
}

export interface WebdavValue {
  /** The WebDAV status as last read or set. */
  webdav: WebDavStatus;
  /** A start or stop of the WebDAV server runs. */
  webdavBusy: boolean;
  /** The WebDAV button's action. */
  toggleWebdav: () => Promise<void>;
}

export const ConnectionContext = createContext<ConnectionValue | null>(null);
export const DeviceDataContext = createContext<DeviceDataValue | null>(null);
export const NoticeContext = createContext<string | null | undefined>(undefined);
export const NotifyContext = createContext<Notify | null>(null);
export const SettingsContext = createContext<SettingsValue | null>(null);
export const ViewContext = createContext<ViewValue | null>(null);
export const DialogActionsContext = createContext<DialogActions | null>(null);
export const DialogStateContext = createContext<DialogState | null>(null);
export const WebdavContext = createContext<WebdavValue | null>(null);
export const TrayContext = createContext<TrayTooltip | null>(null);

function required<T>(context: Context<T | null>, hook: string): T {
  const value = useContext(context);
  if (value === null) throw new Error(`${hook}() outside of <AppProvider>`);
  return value;
}

export const useConnection = () => required(ConnectionContext, "useConnection");
export const useDeviceData = () => required(DeviceDataContext, "useDeviceData");
export const useNotify = () => required(NotifyContext, "useNotify");
export const useSettings = () => required(SettingsContext, "useSettings");
export const useView = () => required(ViewContext, "useView");
export const useDialogs = () => required(DialogActionsContext, "useDialogs");
export const useDialogState = () => required(DialogStateContext, "useDialogState");
export const useWebdavState = () => required(WebdavContext, "useWebdavState");
/** Where the upload queue tells the tray tooltip its counts. */
export const useTray = () => required(TrayContext, "useTray");

/** The one notice shown in the notice line, or null. */
export function useNotice(): string | null {
  const notice = useContext(NoticeContext);
  if (notice === undefined) throw new Error("useNotice() outside of <AppProvider>");
  return notice;
}
