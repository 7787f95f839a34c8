// Rules of the connect screen that do not need a view.

import type { UsbDeviceInfo } from "../shared/types";

export const SCAN_INTERVAL_MS = 8000;
export const SCAN_RESTART_DELAY_MS = 1000;
export const MOBILE_FIRST_ATTEMPT_MS = 500;

// Only Diamond devices get a button, in the order answered.
export function diamondDevices(devices: readonly UsbDeviceInfo[]): UsbDeviceInfo[] {
  return devices.filter((device) => device.is_diamond);
}

// The force-add list: Diamond devices first, the others keep their order.
export function diamondFirst(devices: readonly UsbDeviceInfo[]): UsbDeviceInfo[] {
  return [...diamondDevices(devices), ...devices.filter((device) => !device.is_diamond)];
}

export function orbLabel(device: UsbDeviceInfo): string {
  return device.name || "Rio";
}

export function orbTitle(device: UsbDeviceInfo): string {
  return `${orbLabel(device)} · VID ${device.vid} PID ${device.pid}`;
}

export function forceAddLine(device: UsbDeviceInfo): string {
  const base = `VID ${device.vid} · PID ${device.pid}`;
  return device.manufacturer ? `${base} · ${device.manufacturer}` : base;
}

// Delay before the next automatic attempt after `failures` failed ones (mobile layout).
export function mobileRetryDelay(failures: number): number {
  return failures <= 3 ? 500 : 2000;
}
