import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppProvider } from "../../app/AppContext";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { renderWithApp, settle } from "../testing/renderWithApp";
import type { UsbDeviceInfo } from "../shared/types";
import { ConnectScreen } from "./ConnectScreen";

const rio: UsbDeviceInfo = { vid: "0x045a", pid: "0x5006", vid_num: 0x45a, pid_num: 0x5006, name: "", manufacturer: "", is_diamond: true };
const hub: UsbDeviceInfo = { vid: "0x1d6b", pid: "0x0002", vid_num: 0x1d6b, pid_num: 2, name: "Hub", manufacturer: "Linux", is_diamond: false };

const shell = useFakeShell();

afterEach(() => {
  vi.useRealTimers();
});

describe("connect screen", () => {
  it("scans at once and every 8000 ms", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    let devices: UsbDeviceInfo[] = [hub];
    shell.fake.respond("list_usb_devices", () => devices);
    // Rendered without renderWithApp: its settling pause is a timer too.
    render(
      <AppProvider>
        <ConnectScreen />
      </AppProvider>,
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(shell.callsOf("list_usb_devices")).toHaveLength(1);
    expect(screen.getByText("未检测到 Rio 设备，请连接后自动识别")).toBeTruthy();
    devices = [hub, rio];
    await act(async () => {
      await vi.advanceTimersByTimeAsync(7999);
    });
    expect(shell.callsOf("list_usb_devices")).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(shell.callsOf("list_usb_devices")).toHaveLength(2);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByText("检测到 Rio 设备，点击连接")).toBeTruthy();
    expect(screen.getByTitle("Rio · VID 0x045a PID 0x5006")).toBeTruthy();
    expect(screen.getByText("0x045a:0x5006")).toBeTruthy();
  });

  it("shows a failed device button and scans again 1000 ms later", async () => {
    shell.fake.respond("list_usb_devices", () => [rio]);
    shell.fake.respond("open_device_force", () => {
      throw "USB transport error: busy";
    });
    await renderWithApp(<ConnectScreen />);
    fireEvent.click(screen.getByTitle("Rio · VID 0x045a PID 0x5006"));
    await screen.findByText("连接失败：USB transport error: busy");
    expect(shell.callsOf("open_device_force")).toEqual([{ vid: 0x45a, pid: 0x5006 }]);
    const scans = shell.callsOf("list_usb_devices").length;
    await settle(1100);
    expect(shell.callsOf("list_usb_devices").length).toBe(scans + 1);
  });

  it("connects through a device button", async () => {
    shell.fake.respond("list_usb_devices", () => [rio]);
    shell.fake.respond("open_device_force", () => ({ connected: true, model: "USB 0x045a:0x5006" }));
    const probe = await renderWithApp(<ConnectScreen />);
    fireEvent.click(screen.getByTitle("Rio · VID 0x045a PID 0x5006"));
    await waitFor(() => expect(probe.app.connected).toBe(true));
    expect(probe.app.route).toBe("songs");
  });

  it("lists every device in the force-add dialog, Diamond first", async () => {
    shell.fake.respond("list_usb_devices", () => [hub, rio]);
    shell.fake.respond("open_device_force", () => {
      throw "no USB device found (vid=0x1d6b, pid=0x0002)";
    });
    const probe = await renderWithApp(<ConnectScreen />);
    fireEvent.click(screen.getByText("+ 强制添加任意 USB 设备"));
    expect(probe.app.forceAddOpen).toBe(true);
    await screen.findByText("(未命名设备)");
    const items = [...document.querySelectorAll(".usb-device-item")];
    expect(items.map((item) => item.classList.contains("diamond"))).toEqual([true, false]);
    expect(screen.getByText("VID 0x1d6b · PID 0x0002 · Linux")).toBeTruthy();
    fireEvent.click(items[1]);
    await screen.findByText("连接失败：no USB device found (vid=0x1d6b, pid=0x0002)");
    fireEvent.click(screen.getByText("取消"));
    expect(probe.app.forceAddOpen).toBe(false);
  });

  it("marks only the row being opened while every row is disabled", async () => {
    const second = { ...rio, pid: "0x5007", pid_num: 0x5007, name: "Rio S30S" };
    shell.fake.respond("list_usb_devices", () => [rio, second]);
    let release!: () => void;
    shell.fake.respond("open_device_force", () => new Promise<void>((_, reject) => (release = () => reject("busy"))));
    const probe = await renderWithApp(<ConnectScreen />);
    act(() => probe.app.openForceAdd());
    await screen.findByText("Rio S30S", { selector: ".usb-device-name" });
    const items = () => [...document.querySelectorAll(".usb-device-item")] as HTMLButtonElement[];
    fireEvent.click(items()[1]);
    expect(items().map((item) => item.querySelector(".usb-device-action")?.textContent)).toEqual(["连接", "连接中…"]);
    expect(items().every((item) => item.disabled)).toBe(true);
    await act(async () => release());
    await screen.findByText("连接失败：busy");
    expect(items().every((item) => !item.disabled)).toBe(true);
  });

  it("enters demo mode", async () => {
    const probe = await renderWithApp(<ConnectScreen />);
    fireEvent.click(screen.getByText("演示模式（无需设备）"));
    expect(probe.app.connected).toBe(true);
    expect(probe.app.demoMode).toBe(true);
    await act(() => probe.app.disconnect());
  });
});
