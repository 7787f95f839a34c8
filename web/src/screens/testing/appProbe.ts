// Everything the root view shares, read from all of its contexts at once: tests look at the
// state and call the actions through one object.

import {
  useConnection,
  useDeviceData,
  useDialogState,
  useDialogs,
  useNotice,
  useNotify,
  useSettings,
  useView,
  useWebdavState,
  type ConnectionValue,
  type DeviceDataValue,
  type DialogActions,
  type DialogState,
  type Notify,
  type SettingsValue,
  type ViewValue,
  type WebdavValue,
} from "../../app/AppContext";

export type AppProbeValue = ConnectionValue &
  DeviceDataValue &
  SettingsValue &
  ViewValue &
  DialogActions &
  DialogState &
  WebdavValue & { notice: string | null; notify: Notify };

export function useAppProbe(): AppProbeValue {
  return {
    ...useConnection(),
    ...useDeviceData(),
    ...useSettings(),
    ...useView(),
    ...useDialogs(),
    ...useDialogState(),
    ...useWebdavState(),
    notice: useNotice(),
    notify: useNotify(),
  };
}
