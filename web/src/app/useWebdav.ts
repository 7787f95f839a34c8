// The WebDAV status and the top bar's WebDAV button.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { WebdavValue } from "./appContexts";
import { callCommand } from "./commandBridge";
import type { ConnectionEpoch } from "./connectionEpoch";
import { useInterval } from "./useInterval";
import { useKeptState } from "./useKeptState";
import { errorText } from "../screens/shared/types";
import type { WebDavStatus } from "../native/records";

export type { WebDavStatus } from "../native/records";

export const WEBDAV_POLL_MS = 3_000;
const STOPPED: WebDavStatus = { type: "stopped" };
const SERVER_ADDR = "http://127.0.0.1:8765";

// Polls the status while connected; `connection` changes when the connection does, so a late
// answer of an earlier connection is dropped.
export function useWebdav(connected: boolean, connection: ConnectionEpoch, notify: (text: string) => void): WebdavValue {
  const [webdav, setWebdav] = useKeptState<WebDavStatus>(STOPPED);
  const [webdavBusy, setWebdavBusy] = useState(false);
  const busy = useRef(false);

  const poll = useCallback(() => {
    const generation = connection.current;
    callCommand("get_webdav_status")
      .then((status) => {
        if (generation === connection.current) setWebdav(status);
      })
      .catch(() => {});
  }, [connection, setWebdav]);
  useInterval(poll, WEBDAV_POLL_MS, connected, true);
  useEffect(() => {
    if (!connected) setWebdav(STOPPED);
  }, [connected, setWebdav]);

  const toggleWebdav = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setWebdavBusy(true);
    try {
      if (webdav.type === "running") {
        await callCommand("stop_webdav");
        setWebdav(STOPPED);
      } else {
        await callCommand("start_webdav");
        setWebdav({ type: "running", addr: SERVER_ADDR });
        // The server runs either way; only the drive mapping failed.
        await callCommand("mount_webdav").catch((error) => notify(`WebDAV 已启动，但自动挂载失败：${errorText(error)}`));
      }
    } catch (error) {
      setWebdav({ type: "error", message: errorText(error) });
    } finally {
      busy.current = false;
      setWebdavBusy(false);
    }
  }, [webdav, notify, setWebdav]);

  return useMemo(() => ({ webdav, webdavBusy, toggleWebdav }), [webdav, webdavBusy, toggleWebdav]);
}
