import { describe, expect, it } from "vitest";
import { decodeAnswer } from "../../native/answers";
import type { UsbDeviceInfo } from "../shared/types";
import { diamondDevices, diamondFirst, forceAddLine, mobileRetryDelay, orbLabel, orbTitle } from "./connectModel";

const device = (pid: string, is_diamond: boolean, name = "", manufacturer = ""): UsbDeviceInfo => ({
  vid: is_diamond ? "0x045a" : "0x1234",
  pid,
  vid_num: is_diamond ? 0x45a : 0x1234,
  pid_num: parseInt(pid, 16),
  name,
  manufacturer,
  is_diamond,
});

describe("device lists", () => {
  const answer = [device("0x0001", false, "Hub"), device("0x5006", true), device("0x0002", false), device("0x5005", true, "Rio S50")];

  it("keeps only Diamond devices for the buttons, in answered order", () => {
    expect(diamondDevices(answer).map((d) => d.pid)).toEqual(["0x5006", "0x5005"]);
    expect(diamondDevices(decodeAnswer("list_usb_devices", null))).toEqual([]);
  });

  it("puts Diamond devices first in the force-add list", () => {
    expect(diamondFirst(answer).map((d) => d.pid)).toEqual(["0x5006", "0x5005", "0x0001", "0x0002"]);
  });

  it("labels devices", () => {
    expect(orbLabel(answer[1])).toBe("Rio");
    expect(orbTitle(answer[3])).toBe("Rio S50 · VID 0x045a PID 0x5005");
    expect(forceAddLine(answer[0])).toBe("VID 0x1234 · PID 0x0001");
    expect(forceAddLine(device("0x0003", false, "x", "ACME"))).toBe("VID 0x1234 · PID 0x0003 · ACME");
  });
});

describe("mobile retries", () => {
  it.each([
    [1, 500],
    [3, 500],
    [4, 2000],
    [10, 2000],
  ])("after %i failures waits %i ms", (failures, delay) => {
    expect(mobileRetryDelay(failures)).toBe(delay);
  });
});
