// What the root view shows: the route, the layout, the paging switch, the refresh counter, the
// debug panel and the version in the title bar.

import { useCallback, useEffect, useMemo, useState } from "react";
import { getAppVersion } from "../native";
import type { ViewValue } from "./appContexts";
import { applyRoute, routeOf, type Route } from "./routes";

export function isMobileAgent(userAgent: string): boolean {
  const agent = userAgent.toLowerCase();
  return agent.includes("android") || agent.includes("iphone") || agent.includes("ipad");
}

export function useViewState(): ViewValue {
  const [route, setRoute] = useState<Route | null>(() => routeOf(window.location.hash));
  const [mobile] = useState(() => isMobileAgent(navigator.userAgent));
  const [paginate, setPaginate] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const [debugShown, setDebugShown] = useState(false);
  const [appVersion, setAppVersion] = useState<string | null | undefined>(undefined);

  const navigate = useCallback((name: string | null) => {
    applyRoute(name);
    setRoute(routeOf(name ? `#/${name}` : ""));
  }, []);

  useEffect(() => {
    const onHashChange = () => setRoute(routeOf(window.location.hash));
    window.addEventListener("hashchange", onHashChange);
    return () => window.removeEventListener("hashchange", onHashChange);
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

  const bumpRefresh = useCallback(() => setRefreshKey((key) => key + 1), []);
  const togglePaginate = useCallback(() => setPaginate((on) => !on), []);
  const toggleDebug = useCallback(() => setDebugShown((shown) => !shown), []);

  return useMemo(
    () => ({ route, navigate, mobile, paginate, togglePaginate, refreshKey, bumpRefresh, debugShown, toggleDebug, appVersion }),
    [route, navigate, mobile, paginate, togglePaginate, refreshKey, bumpRefresh, debugShown, toggleDebug, appVersion],
  );
}
