import { useEffect, useRef } from "react";

// Runs `tick` at once (when `immediately`) and then every `ms` while `active`; `restartKey`
// changes start it afresh. The latest `tick` is always the one called.
export function useInterval(tick: () => void, ms: number, active: boolean, immediately: boolean, restartKey: unknown = 0): void {
  const latest = useRef(tick);
  latest.current = tick;
  useEffect(() => {
    if (!active) return;
    if (immediately) latest.current();
    const id = window.setInterval(() => latest.current(), ms);
    return () => window.clearInterval(id);
  }, [ms, active, immediately, restartKey]);
}
