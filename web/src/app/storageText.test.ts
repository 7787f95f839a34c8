import { describe, expect, it } from "vitest";
import { storageBarView } from "./storageText";
import type { StorageInfo } from "../screens/shared/types";

const unit = (memUnit: number, size: number, used: number, present = size !== 0): StorageInfo => ({
  mem_unit: memUnit,
  present,
  size,
  used,
  free: size - used,
  size_formatted: "",
});

describe("storage status bar", () => {
  it("reads storage while both units are unknown", () => {
    expect(storageBarView({ internal: null, sd: null })).toEqual({ loading: true });
  });

  it("shows the internal memory and a dimmed SD when the card could not be read", () => {
    expect(storageBarView({ internal: unit(0, 67108864, 16777216), sd: null })).toEqual({
      loading: false,
      items: [
        { kind: "unit", label: "内置", text: "48.0MB / 64.0MB", percent: 25, memUnit: 0 },
        { kind: "absent", label: "SD", text: "未插入" },
      ],
    });
  });

  it("leaves out an SD card that is known but not present", () => {
    const view = storageBarView({ internal: unit(0, 2048, 1024), sd: unit(1, 0, 0) });
    expect(view).toEqual({ loading: false, items: [{ kind: "unit", label: "内置", text: "1.0KB / 2.0KB", percent: 50, memUnit: 0 }] });
  });

  it("shows a present SD card with its own bar, and a zero size as an empty bar", () => {
    const view = storageBarView({ internal: unit(0, 0, 0, true), sd: unit(1, 1000, 500) });
    expect(view).toEqual({
      loading: false,
      items: [
        { kind: "unit", label: "内置", text: "0B / 0B", percent: 0, memUnit: 0 },
        { kind: "unit", label: "SD", text: "500B / 1000B", percent: 50, memUnit: 1 },
      ],
    });
  });
});
