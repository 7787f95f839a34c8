import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useState, type ReactNode } from "react";
import { AppProvider, useConnection, useDialogs } from "./AppContext";
import { useAppProbe, type AppProbeValue } from "../screens/testing/appProbe";
import { RootView } from "./App";
import { TitleBar } from "./TitleBar";
import { callCommand, setDemoMode } from "./commandBridge";
import { loadConnectedFrame } from "./connectedFrameChunk";
import { installFakeNative, removeFakeNative, type FakeNative } from "../native/fakeNative";

// The screens are another module's; here they are stand-ins that expose what the root view reads.
const queue = vi.hoisted(() => ({ uploading: false, uploadFiles: [] as { status: string }[] }));
vi.mock("./screens", () => {
  const page = (name: string) => () => <div className="pane">{name}</div>;
  return {
    ConnectScreen: () => {
      const { enterDemo, connect } = useConnection();
      return (
        <div className="connect-scene">
          <button onClick={() => void connect()}>illustration</button>
          <button onClick={enterDemo}>演示模式（无需设备）</button>
        </div>
      );
    },
    SongsPage: page("songs page"),
    PlaylistsPage: page("playlists page"),
    UploadPage: page("upload page"),
    SyncPage: page("sync page"),
    DevicePage: page("device page"),
    TransmissionPage: page("transmission page"),
    SettingsPage: page("settings page"),
    AboutPage: page("about page"),
    UploadTransferPage: page("upload transfer page"),
    DropOverlay: () => null,
    UploadQueueProvider: ({ children }: { children?: ReactNode }) => <>{children}</>,
    useUploadQueue: () => queue,
    PlayerBarScreen: null,
    DetailDialogScreen: null,
  };
});

// The first screen's module hands on the same stand-ins.
vi.mock("./firstScreen", async () => {
  const screens = await import("./screens");
  return { ConnectScreen: screens.ConnectScreen, UploadQueueProvider: screens.UploadQueueProvider, useUploadQueue: screens.useUploadQueue };
});

// The program loads the connected frame right after the first screen shows; so do the tests.
beforeAll(() => loadConnectedFrame());

let app: AppProbeValue;
function Probe() {
  app = useAppProbe();
  return null;
}

let fake: FakeNative;

async function renderRoot() {
  render(
    <AppProvider>
      <RootView />
      <Probe />
    </AppProvider>,
  );
  await settle();
}

// Lets pending command answers and the effects they cause run.
async function settle() {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

const commands = () => fake.calls.map((call) => call.cmd);
const titleBarText = () => document.querySelector(".titlebar-title")?.textContent;

beforeEach(() => {
  fake = installFakeNative();
  fake.respond("is_connected", () => false);
  queue.uploading = false;
  queue.uploadFiles = [];
  window.history.replaceState(null, "", "/");
});

afterEach(() => {
  cleanup();
  setDemoMode(false);
  removeFakeNative();
  vi.useRealTimers();
  localStorage.clear();
});

describe("demo mode", () => {
  it("opens the songs page with the demo storage and never reaches the back-end", async () => {
    await renderRoot();
    await waitFor(() => expect(titleBarText()).toBe("首页 Vexan Ver 0.1.0"));
    const before = fake.calls.length;
    fireEvent.click(screen.getByText("演示模式（无需设备）"));
    await settle();
    expect(titleBarText()).toBe("[Rio S50] 歌曲 Vexan Ver 0.1.0");
    expect(window.location.hash).toBe("#/songs");
    expect(screen.getByText("songs page")).toBeTruthy();
    expect(document.querySelector(".menu-item.active")?.textContent).toBe("歌曲");
    const bar = document.querySelector(".storage-status-bar")!;
    expect(bar.textContent).toContain("内置23.6MB / 64.0MB");
    expect(bar.textContent).toContain("SD471.2MB / 512.0MB");
    expect(fake.calls.slice(before)).toEqual([]);
  });

  it("ends with the back button, after which commands reach the back-end again", async () => {
    await renderRoot();
    fireEvent.click(screen.getByText("演示模式（无需设备）"));
    await settle();
    const before = fake.calls.length;
    fireEvent.click(screen.getByTitle("断开并返回"));
    await settle();
    expect(document.querySelector(".connect-scene")).toBeTruthy();
    expect(window.location.href).not.toContain("#");
    // close_device went to the responder; the tooltip update after leaving reaches the back-end.
    expect(commands().slice(before)).not.toContain("close_device");
    await act(() => callCommand("is_connected"));
    expect(commands().slice(before)).toContain("is_connected");
  });
});

describe("title bar", () => {
  it("minimises, maximises and reads the maximised state again after a resize", async () => {
    await renderRoot();
    expect(document.querySelectorAll(".resize-edge")).toHaveLength(8);
    fireEvent.click(screen.getByTitle("最小化"));
    fireEvent.click(screen.getByTitle("最大化"));
    await settle();
    act(() => fake.fireResized());
    await settle();
    expect(screen.getByTitle("向下还原")).toBeTruthy();
    expect(fake.windowCalls.filter((call) => call !== "isMaximized")).toEqual(["minimize", "toggleMaximize"]);
    // A maximised window has no resize strips.
    expect(document.querySelector(".resize-edge")).toBeNull();
  });

  it("closes at once when no transfer runs", async () => {
    await renderRoot();
    fireEvent.click(screen.getByTitle("关闭"));
    await settle();
    expect(fake.windowCalls).toContain("close");
    await expect(fake.requestClose()).resolves.toBe(true);
    expect(document.querySelector(".danger-modal")).toBeNull();
  });

  it("starts a window move from the bar but not from its buttons", async () => {
    await renderRoot();
    fireEvent.mouseDown(document.querySelector(".titlebar-title")!, { button: 0, detail: 1 });
    fireEvent.mouseDown(screen.getByTitle("最小化"), { button: 0, detail: 1 });
    await settle();
    expect(fake.windowCalls.filter((call) => call === "startDragging")).toHaveLength(1);
  });
});

describe("close guard during a transfer", () => {
  beforeEach(() => {
    queue.uploading = true;
    queue.uploadFiles = [{ status: "done" }, { status: "uploading" }];
  });

  it("shows the transfer in the title and locks every menu entry but the transmission page", async () => {
    await renderRoot();
    fireEvent.click(screen.getByText("演示模式（无需设备）"));
    await settle();
    act(() => app.navigate("transmission"));
    expect(titleBarText()).toBe("[Rio S50] [正在传输] 传输 Vexan Ver 0.1.0");
    const entries = [...document.querySelectorAll<HTMLButtonElement>(".menu-item")];
    expect(entries.filter((entry) => entry.disabled).map((entry) => entry.textContent)).toEqual(["歌曲", "歌单", "上传", "同步", "设备", "设置", "关于"]);
    expect(entries.find((entry) => entry.textContent === "歌曲")!.title).toBe("传输进行中，请等待完成");
    expect(entries.find((entry) => entry.textContent === "传输")!.className).toBe("menu-item active");
  });

  it("holds back a close from the button and from the system, and keeps the window on 继续传输", async () => {
    await renderRoot();
    fireEvent.click(screen.getByTitle("关闭"));
    const dialog = document.querySelector(".danger-modal") as HTMLElement;
    for (const text of ["危险操作", "正在传输文件，此时关闭软件可能导致：", "设备上的歌曲数据损坏", "传输中断，文件不完整", "设备需重新插拔才能恢复", "确定要强制关闭吗？"]) {
      expect(within(dialog).getByText(text)).toBeTruthy();
    }
    fireEvent.click(within(dialog).getByText("继续传输"));
    expect(document.querySelector(".danger-modal")).toBeNull();

    let allowed = true;
    await act(async () => {
      allowed = await fake.requestClose();
    });
    expect(allowed).toBe(false);
    expect(document.querySelector(".danger-modal")).toBeTruthy();
    fireEvent.click(screen.getByText("×"));
    expect(document.querySelector(".danger-modal")).toBeNull();
    expect(fake.windowCalls).not.toContain("close");
    expect(fake.windowCalls).not.toContain("destroy");
  });

  it.each([
    ["the title bar's button", () => fireEvent.click(screen.getByTitle("关闭"))],
    ["the system", () => void fake.requestClose()],
  ])("closes the card and lets the close asked for by %s go ahead once the last transfer ends", async (_by, askToClose) => {
    const bar = (transferring: boolean) => (
      <AppProvider>
        <TitleBar route={null} transferring={transferring} />
      </AppProvider>
    );
    const { rerender } = render(bar(true));
    await settle();
    await act(async () => askToClose());
    expect(document.querySelector(".danger-modal")).toBeTruthy();
    expect(fake.windowCalls).not.toContain("close");

    rerender(bar(false));
    await settle();
    expect(document.querySelector(".danger-modal")).toBeNull();
    expect(fake.windowCalls).toContain("close");
    // The close request that follows is let through.
    await expect(fake.requestClose()).resolves.toBe(true);
    expect(document.querySelector(".danger-modal")).toBeNull();
    expect(fake.windowCalls).not.toContain("destroy");
  });

  it.each([
    [false, ["destroy"]],
    [true, ["destroy", "close"]],
  ])("强制关闭 destroys the window (destroy failing: %j)", async (failDestroy, calls) => {
    fake.failDestroy = failDestroy;
    await renderRoot();
    fireEvent.click(screen.getByTitle("关闭"));
    fireEvent.click(screen.getByText("强制关闭"));
    await settle();
    expect(document.querySelector(".danger-modal")).toBeNull();
    expect(fake.windowCalls.filter((call) => call === "destroy" || call === "close")).toEqual(calls);
  });
});

describe("connection", () => {
  it("opens the connected frame when the back-end already holds a player, and leaves it when the heartbeat finds it gone", async () => {
    vi.useFakeTimers();
    window.history.replaceState(null, "", "/#/settings");
    fake.respond("is_connected", () => true);
    fake.respond("get_storage", (args) => ({ mem_unit: args.memUnit, present: true, size: 2048, used: 1024, free: 1024, size_formatted: "" }));
    await renderRoot();
    expect(app.connected).toBe(true);
    expect(screen.getByText("settings page")).toBeTruthy();
    expect(document.querySelector(".storage-status-bar")!.textContent).toBe("内置1.0KB / 2.0KBSD1.0KB / 2.0KB");

    fake.calls.length = 0;
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    const beat = fake.calls.filter((call) => call.cmd === "is_connected" || call.cmd === "get_storage");
    expect(beat).toEqual([
      { cmd: "is_connected", args: {} },
      { cmd: "get_storage", args: { memUnit: 0 } },
    ]);
    expect(app.connected).toBe(true);

    fake.respond("is_connected", () => false);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(app.connected).toBe(false);
    expect(app.notice).toBe("设备已断开");
    fake.calls.length = 0;
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(commands().filter((cmd) => cmd === "is_connected")).toEqual([]);
  });

  it("leaves at once when the back-end says the player left, and the next connection takes the notice away", async () => {
    fake.respond("is_connected", () => true);
    await renderRoot();
    expect(app.connected).toBe(true);
    act(() => fake.emit("device-removed", {}));
    await settle();
    expect(app.connected).toBe(false);
    expect(app.notice).toBe("设备已断开");
    expect(document.querySelector(".connect-scene")).toBeTruthy();

    fake.respond("open_device", () => ({ connected: true, model: "Rio S-Series" }));
    fireEvent.click(screen.getByText("illustration"));
    await settle();
    expect(app.connected).toBe(true);
    expect(app.notice).toBeNull();
  });

  it("keeps a notice of another kind when a connection comes", async () => {
    fake.respond("is_connected", () => true);
    await renderRoot();
    act(() => fake.emit("device-removed", {}));
    await settle();
    act(() => app.notify("删除成功"));
    act(() => app.enterConnected());
    expect(app.notice).toBe("删除成功");
  });

  it("does not carry a failed connection's notice into demo mode, where no removal event counts", async () => {
    fake.respond("open_device", () => {
      throw "device error: no Rio S-Series device found";
    });
    await renderRoot();
    fireEvent.click(screen.getByText("illustration"));
    await settle();
    expect(app.notice).toBe("连接失败：device error: no Rio S-Series device found");
    fireEvent.click(screen.getByText("演示模式（无需设备）"));
    await settle();
    expect(app.notice).toBeNull();
    act(() => fake.emit("device-removed", {}));
    await settle();
    expect(app.connected).toBe(true);
  });

  it("says so when the program reloaded the page after its web process ended, and reads the connection as at start", async () => {
    window.history.replaceState(null, "", "/#/settings");
    fake.recovered = true;
    fake.respond("is_connected", () => true);
    fake.respond("get_storage", (args) => ({ mem_unit: args.memUnit, present: true, size: 2048, used: 1024, free: 1024, size_formatted: "" }));
    await renderRoot();
    expect(app.notice).toBe("界面已重新加载");
    expect(app.connected).toBe(true);
    expect(screen.getByText("settings page")).toBeTruthy();
  });

  it("shows no reload notice on an ordinary start", async () => {
    await renderRoot();
    expect(app.notice).toBeNull();
  });

  it("shows a failed connection in the notice", async () => {
    fake.respond("open_device", () => {
      throw "no Rio S-Series device found";
    });
    await renderRoot();
    fireEvent.click(screen.getByText("illustration"));
    await settle();
    expect(app.connected).toBe(false);
    expect(app.notice).toBe("连接失败：no Rio S-Series device found");
  });

  it("enters the songs page after connecting, and the back button closes the device", async () => {
    await renderRoot();
    await act(() => app.connectForce(0x045a, 0x5005));
    await settle();
    expect(fake.calls.find((call) => call.cmd === "open_device_force")!.args).toEqual({ vid: 0x045a, pid: 0x5005 });
    expect(app.route).toBe("songs");
    expect(app.model).toBe("s-series");
    fireEvent.click(screen.getByTitle("断开并返回"));
    await settle();
    expect(commands()).toContain("close_device");
    expect(app.connected).toBe(false);
    expect(app.storage).toEqual({ internal: null, sd: null });
  });

  it("updates the tray tooltip once at start and whenever the connection flag changes", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    await settle();
    await act(() => app.disconnect());
    const tooltips = fake.calls.filter((call) => call.cmd === "update_tray_tooltip").map((call) => call.args);
    expect(tooltips).toEqual([
      { connected: false, transferring: null },
      { connected: true, transferring: null },
      { connected: false, transferring: null },
    ]);
  });

  it("fills the playlist cache from both units, skipping a failing one", async () => {
    const listed = { file_no: 21, size: 12, time: 0, name: "D:\\a.pls", title: "", artist: "", album: "", bit_rate: 0 };
    fake.respond("list_playlists", (args) => {
      if (args.memUnit === 1) throw "设备未连接";
      return [{ ...listed, mem_unit: 9 }];
    });
    await renderRoot();
    act(() => app.enterConnected());
    await settle();
    expect(app.playlistsCache).toEqual([{ ...listed, mem_unit: 0 }]);
    const asked = fake.calls.filter((call) => call.cmd === "list_playlists").map((call) => call.args.memUnit);
    expect(asked.slice(0, 2)).toEqual([0, 1]);
  });
});

describe("WebDAV button", () => {
  it("starts the server, reports a failed mapping, and stops it again", async () => {
    fake.respond("get_webdav_status", () => ({ type: "stopped" }));
    fake.respond("mount_webdav", () => {
      throw "挂载失败: 系统错误 67";
    });
    await renderRoot();
    act(() => app.enterConnected());
    await settle();
    const button = () => document.querySelector<HTMLButtonElement>(".webdav-btn")!;
    expect(button().title).toBe("启动 WebDAV 虚拟U盘并自动挂载");
    fireEvent.click(button());
    await settle();
    expect(commands()).toEqual(expect.arrayContaining(["start_webdav", "mount_webdav"]));
    expect(app.notice).toBe("WebDAV 已启动，但自动挂载失败：挂载失败: 系统错误 67");
    expect(button().className).toBe("webdav-btn running");
    expect(button().title).toBe("WebDAV 运行中，点击停止");
    fireEvent.click(button());
    await settle();
    expect(commands()).toContain("stop_webdav");
    expect(app.webdav).toEqual({ type: "stopped" });
  });

  it("shows a failed start as an error status", async () => {
    fake.respond("start_webdav", () => {
      throw "设备未连接，无法启动 WebDAV";
    });
    await renderRoot();
    act(() => app.enterConnected());
    await settle();
    fireEvent.click(document.querySelector(".webdav-btn")!);
    await settle();
    expect(app.webdav).toEqual({ type: "error", message: "设备未连接，无法启动 WebDAV" });
    expect(commands()).not.toContain("mount_webdav");
  });
});

describe("shared panels", () => {
  function ConfirmOpener({ onConfirm, danger = true }: { onConfirm: () => void; danger?: boolean }) {
    const { confirm } = useDialogs();
    const [n] = useState(0);
    return <button onClick={() => confirm({ title: `删除歌曲${n || ""}`, message: "确认删除？", danger, onConfirm })}>open</button>;
  }

  // Keyboard only, as the browser presses a focused button: a danger card opens on "取消", so an
  // Enter meant for something else confirms nothing; Tab goes round the card's two buttons.
  it.each([
    ["Enter right after opening a danger card", true, "{Enter}", 0],
    ["Tab to 确认 and Enter", true, "{Tab}{Enter}", 1],
    ["Tab twice back to 取消 and Enter", true, "{Tab}{Tab}{Enter}", 0],
    ["Shift+Tab to 确认 and Enter", true, "{Shift>}{Tab}{/Shift}{Enter}", 1],
    ["Escape", true, "{Escape}", 0],
    ["Enter right after opening a normal card", false, "{Enter}", 1],
    ["Escape on a normal card", false, "{Escape}", 0],
  ])("the confirm card, keyboard only: %s", async (_keys, danger, keys, runs) => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(
      <AppProvider>
        <ConfirmOpener onConfirm={onConfirm} danger={danger} />
      </AppProvider>,
    );
    const opener = screen.getByText("open");
    await user.click(opener);
    const card = document.querySelector(".confirm-card") as HTMLElement;
    expect(within(card).getByText("取消")).toBeTruthy();
    expect(within(card).getByText("确认").className).toBe(danger ? "modal-btn danger" : "modal-btn primary");
    expect(document.activeElement?.textContent).toBe(danger ? "取消" : "确认");
    await user.keyboard(keys);
    await settle();
    expect(document.querySelector(".confirm-card")).toBeNull();
    expect(onConfirm).toHaveBeenCalledTimes(runs);
    // The focus is back on what opened the card.
    expect(document.activeElement).toBe(opener);
  });

  it("Alt+Shift+D toggles the debug panel, whose input navigates", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    fireEvent.keyDown(window, { key: "D", altKey: true, shiftKey: true });
    const panel = document.querySelector(".debug-panel") as HTMLElement;
    expect(within(panel).getByText("调试 (Alt+Shift+D)")).toBeTruthy();
    const input = within(panel).getByPlaceholderText("songs / playlists / upload / sync / device-info / about") as HTMLInputElement;
    expect(input.value).toBe("songs");
    fireEvent.change(input, { target: { value: "  about " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(app.route).toBe("about");
    fireEvent.click(within(panel).getByText("clear"));
    expect(app.route).toBeNull();
    expect(screen.getByText("选择上方功能开始操作")).toBeTruthy();
    fireEvent.keyDown(window, { key: "d", altKey: true, shiftKey: true });
    expect(document.querySelector(".debug-panel")).toBeNull();
  });

  it("the paging switch flips and explains itself", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    const toggle = document.querySelector(".paginate-toggle") as HTMLButtonElement;
    expect([toggle.title, toggle.getAttribute("aria-label")]).toEqual(["当前：全部显示，点击切换为分页", "切换为分页显示"]);
    fireEvent.click(toggle);
    expect(app.paginate).toBe(true);
    expect(toggle.className).toBe("paginate-toggle active");
    expect([toggle.title, toggle.getAttribute("aria-label")]).toEqual(["当前：分页显示，点击切换为全部", "切换为全部显示"]);
  });

  it("the notice stays until its × is pressed", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    act(() => app.notify("删除成功"));
    expect(document.querySelector(".notice-toast")!.textContent).toContain("删除成功");
    fireEvent.click(within(document.querySelector(".notice-toast") as HTMLElement).getByText("×"));
    expect(document.querySelector(".notice-toast")).toBeNull();
  });

  it("the notice sits in the launcher's column above the storage bar, not over the content", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    act(() => app.notify("删除成功"));
    const launcher = document.querySelector(".launcher")!;
    const order = [...launcher.children].map((child) => child.className.split(" ")[0]);
    expect(order.indexOf("notice-toast")).toBe(order.indexOf("storage-status-bar") - 1);
    expect(order.indexOf("content-area")).toBeLessThan(order.indexOf("notice-toast"));
  });

  it("a long notice shows whole on hover and opens as selectable text on a click or a key", async () => {
    await renderRoot();
    act(() => app.enterConnected());
    const long = `上传失败：${"内存单元 1 不存在（SD 卡未插入？）".repeat(6)}`;
    act(() => app.notify(long));
    const toast = () => document.querySelector(".notice-toast") as HTMLElement;
    const text = () => toast().querySelector(".notice-text") as HTMLElement;
    expect(text().getAttribute("title")).toBe(long);
    expect(toast().className).toBe("notice-toast");
    fireEvent.click(text());
    expect(toast().className).toBe("notice-toast open");
    expect(text().className).toContain("selectable-text");
    expect(text().textContent).toBe(long);
    // The keyboard folds and opens it too, with Enter or Space on the focused text.
    act(() => text().focus());
    await userEvent.keyboard("{Enter}");
    expect(toast().className).toBe("notice-toast");
    await userEvent.keyboard(" ");
    expect(toast().className).toBe("notice-toast open");
    // Another text replaces it folded.
    act(() => app.notify("删除成功"));
    expect(toast().className).toBe("notice-toast");
    expect(text().textContent).toBe("删除成功");
  });
});

describe("mobile layout", () => {
  it("has no title bar or top bar and a tab bar whose upload tab follows the queue", async () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Linux; Android 14)");
    await renderRoot();
    act(() => app.enterConnected());
    expect(document.querySelector(".titlebar")).toBeNull();
    expect(document.querySelector(".top-bar")).toBeNull();
    expect(document.querySelector(".app-root")!.className).toContain("mobile");
    const tabs = [...document.querySelectorAll<HTMLButtonElement>(".mobile-tab")];
    expect(tabs.map((tab) => tab.textContent)).toEqual(["歌曲", "歌单", "上传传输", "设备", "设置", "关于"]);
    fireEvent.click(tabs[2]);
    expect(app.route).toBe("upload");
    expect(screen.getByText("upload transfer page")).toBeTruthy();
    expect(tabs[2].className).toBe("mobile-tab active");
    vi.restoreAllMocks();
  });
});
