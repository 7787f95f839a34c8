// The page's settings as the root view holds them.

import { useCallback, useMemo, useRef, useState } from "react";
import type { SettingsValue } from "./appContexts";
import { loadSettings, storeSettings, type UiSettings } from "./settings";

export function useSettingsState(): SettingsValue {
  const [settings, setSettings] = useState<UiSettings>(loadSettings);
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
  return useMemo(() => ({ settings, saveSettings, updateSettings }), [settings, saveSettings, updateSettings]);
}
