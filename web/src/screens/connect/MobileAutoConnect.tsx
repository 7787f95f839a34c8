// The mobile layout's stand-in for the connect screen: it keeps trying "open_device".

import { useEffect, useState } from "react";
import { useConnection, useNotice } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { MOBILE_FIRST_ATTEMPT_MS, mobileRetryDelay } from "./connectModel";

// The automatic connection starts once per page load.
let autoConnectStarted = false;

export function resetMobileAutoConnectForTests(): void {
  autoConnectStarted = false;
}

export function MobileAutoConnect() {
  const { enterConnected } = useConnection();
  const notice = useNotice();
  const [attempting, setAttempting] = useState(false);

  useEffect(() => {
    if (autoConnectStarted) return;
    let gone = false;
    let failures = 0;
    let timer: number | undefined;
    const attempt = async () => {
      autoConnectStarted = true;
      setAttempting(true);
      try {
        await callCommand("open_device");
        if (gone) return;
        enterConnected();
      } catch {
        if (gone) return;
        failures += 1;
        timer = window.setTimeout(() => void attempt(), mobileRetryDelay(failures));
      } finally {
        if (!gone) setAttempting(false);
      }
    };
    timer = window.setTimeout(() => void attempt(), MOBILE_FIRST_ATTEMPT_MS);
    return () => {
      gone = true;
      window.clearTimeout(timer);
    };
    // Started once; the actions of the root view are stable.
  }, [enterConnected]);

  return (
    <div className="mobile-connect">
      <div className="mobile-spinner" aria-hidden="true" />
      <div className="mobile-connect-text">{attempting ? "正在连接设备…" : "正在检测设备…"}</div>
      {notice && <div className="mobile-connect-notice">{notice}</div>}
    </div>
  );
}
