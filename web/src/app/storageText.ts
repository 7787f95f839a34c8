// What the storage status bar shows for each memory unit.

import { fillPercent, formatShortSize } from "../screens/shared/format";
import type { StorageInfo } from "../screens/shared/types";
import type { StorageState } from "./rootReads";

export type StorageItem =
  | { kind: "unit"; label: "内置" | "SD"; text: string; percent: number; memUnit: 0 | 1 }
  | { kind: "absent"; label: "SD"; text: "未插入" };

export type StorageBarView = { loading: true } | { loading: false; items: StorageItem[] };

function unitItem(info: StorageInfo, label: "内置" | "SD", memUnit: 0 | 1): StorageItem {
  return {
    kind: "unit",
    label,
    text: `${formatShortSize(info.free)} / ${formatShortSize(info.size)}`,
    percent: fillPercent(info.used, info.size),
    memUnit,
  };
}

export function storageBarView(storage: StorageState): StorageBarView {
  if (!storage.internal && !storage.sd) return { loading: true };
  const items: StorageItem[] = [];
  if (storage.internal) items.push(unitItem(storage.internal, "内置", 0));
  if (!storage.sd) items.push({ kind: "absent", label: "SD", text: "未插入" });
  else if (storage.sd.present) items.push(unitItem(storage.sd, "SD", 1));
  return { loading: false, items };
}

export const SD_ABSENT_HINT = "SD 卡未插入";

// The storage read says there is no card: unit 1 answered "not present", or failed while unit 0
// answered (the bar then shows "未插入"). Before the first read nothing is known.
export function sdCardAbsent(storage: StorageState): boolean {
  if (storage.sd) return !storage.sd.present;
  return storage.internal !== null;
}
