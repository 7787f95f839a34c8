// The one notice of the notice line.

import { useCallback, useEffect, useState } from "react";
import { wasRecovered } from "../native";
import type { Notify } from "./appContexts";

export interface NoticeState {
  notice: string | null;
  notify: Notify;
  /** Hides `text` if it is still the one shown; a newer notice stays. */
  withdraw: (text: string) => void;
}

export function useNoticeState(): NoticeState {
  const [notice, setNotice] = useState<string | null>(null);
  const withdraw = useCallback((text: string) => setNotice((current) => (current === text ? null : current)), []);

  // After a crash of its web process the program loaded the page again; the rest of the state
  // comes back from the back-end, as at any start.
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

  return { notice, notify: setNotice, withdraw };
}
