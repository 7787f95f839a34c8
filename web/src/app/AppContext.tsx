// The root view's state, one hook per concern, handed to the screens through the contexts of
// appContexts.ts. The concerns meet only here: the connection's transitions navigate, read the
// storage and close the force-add dialog; the timers of the connected state follow its flag.
//
// Layout notes for the screens: the root view wraps the whole page (connect screen included) in
// the screens' UploadQueueProvider, so the title bar's close guard sees a running transfer on
// every screen; the title bar reads `uploading` and `uploadFiles` from useUploadQueue(). The
// launcher renders `DropOverlay`, and also `PlayerBar` and `DetailDialog` when screens/index.ts
// exports them.

import type { ReactNode } from "react";
import {
  ConnectionContext,
  DeviceDataContext,
  DialogActionsContext,
  DialogStateContext,
  NoticeContext,
  NotifyContext,
  SettingsContext,
  TrayContext,
  ViewContext,
  WebdavContext,
  type ConfirmRequest,
} from "./appContexts";
import { ConfirmCard } from "./ConfirmCard";
import { useConnectionEpoch } from "./connectionEpoch";
import { useTrayTooltip } from "./trayTooltip";
import { useConnectionState } from "./useConnectionState";
import { useDeviceDataState, usePlaylistRefresh } from "./useDeviceDataState";
import { useDialogsState } from "./useDialogsState";
import { useNoticeState } from "./useNoticeState";
import { useSettingsState } from "./useSettingsState";
import { useViewState } from "./useViewState";
import { useWebdav } from "./useWebdav";

export * from "./appContexts";
export type { Route } from "./routes";
export type { UiSettings } from "./settings";
export type { WebDavStatus } from "./useWebdav";
export type { StorageState } from "./rootReads";
export { DEFAULT_MODEL, DISCONNECTED_NOTICE, HEARTBEAT_MS } from "./useConnectionState";
export { PLAYLIST_REFRESH_MS } from "./useDeviceDataState";
export { isMobileAgent } from "./useViewState";

export function AppProvider({ children }: { children?: ReactNode }) {
  const notice = useNoticeState();
  const view = useViewState();
  const settings = useSettingsState();
  const dialogs = useDialogsState(notice.notify);
  const { epoch, raise } = useConnectionEpoch();
  const device = useDeviceDataState(epoch);
  const connection = useConnectionState({
    epoch,
    raiseEpoch: raise,
    notice,
    navigate: view.navigate,
    closeForceAdd: dialogs.actions.closeForceAdd,
    device,
  });
  usePlaylistRefresh(connection.connected, view.refreshKey, device.reloadPlaylists);
  const webdav = useWebdav(connection.connected, epoch, notice.notify);
  const tray = useTrayTooltip(connection.connected);

  return (
    <NotifyContext.Provider value={notice.notify}>
      <NoticeContext.Provider value={notice.notice}>
        <ConnectionContext.Provider value={connection}>
          <DeviceDataContext.Provider value={device}>
            <SettingsContext.Provider value={settings}>
              <ViewContext.Provider value={view}>
                <DialogActionsContext.Provider value={dialogs.actions}>
                  <DialogStateContext.Provider value={dialogs.state}>
                    <WebdavContext.Provider value={webdav}>
                      <TrayContext.Provider value={tray}>
                        {children}
                        <ConfirmHost request={dialogs.confirmRequest} onClose={dialogs.closeConfirm} />
                      </TrayContext.Provider>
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
