import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { renderWithApp, settle } from "../testing/renderWithApp";
import { DropOverlay } from "./DropOverlay";
import { PROGRESS_INTERVAL_MS } from "./progressStore";
import { TransmissionPage } from "./TransmissionPage";
import { useUploadProgress, useUploadQueue } from "./UploadQueueProvider";
import type { BatchUploadResult } from "../shared/types";

const shell = useFakeShell();

describe("upload queue", () => {
  it("uploads file by file, attributes progress and reports the end", async () => {
    shell.fake.respond("expand_paths", () => ["C:\\Music\\a.mp3", "C:\\Music\\b.mp3"]);
    shell.fake.respond("upload_song_batch", (args) => {
      const [path] = args.paths as string[];
      if (path.endsWith("a.mp3")) {
        shell.fake.emit("upload-progress", { transferred: 16384, total: 40000 });
        shell.fake.emit("upload-progress", { transferred: 40000, total: 40000 });
        return [{ path, success: true, file_no: 7, error: "" }];
      }
      shell.fake.emit("upload-progress", { transferred: 100, total: 200 });
      return [{ path, success: false, file_no: -1, error: "存储空间不足" }];
    });
    const probe = await renderWithApp(<TransmissionPage />);

    let finished!: Promise<void>;
    act(() => {
      finished = probe.queue.pickFiles(["C:\\Music"], 1);
    });
    expect(probe.queue.uploading).toBe(true);
    await act(() => finished);

    expect(shell.callsOf("expand_paths")).toEqual([{ paths: ["C:\\Music"] }]);
    const uploads = shell.callsOf("upload_song_batch");
    expect(uploads.map((args) => args.paths)).toEqual([["C:\\Music\\a.mp3"], ["C:\\Music\\b.mp3"]]);
    expect(uploads[0]).toMatchObject({
      memUnit: 1,
      textOpts: {
        applySlug: false,
        applyStrip: false,
        stripParentheses: true,
        stripQuotes: true,
        stripQualityTags: true,
        customStopWords: [],
      },
    });
    expect(probe.queue.uploadFiles).toEqual([
      { name: "a.mp3", transferred: 40000, total: 40000, status: "done" },
      { name: "b.mp3", transferred: 100, total: 200, status: "failed", error: "存储空间不足" },
    ]);
    expect(probe.app.notice).toBe("上传完成：成功 1 首，失败 1 首");
    expect(screen.getByText("传输完成")).toBeTruthy();
    expect(screen.getByText("存储空间不足")).toBeTruthy();
    // The failed row's bar stays where the file stopped; above, only the delivered file counts.
    const bars = [...document.querySelectorAll<HTMLElement>(".transmission-table tbody .progress-fill")].map((bar) => bar.style.width);
    expect(bars).toEqual(["100%", "50%"]);
    expect(document.querySelector(".transmission-summary-line .tabular")?.textContent).toBe("1 / 2 · 39.1 KB / 39.3 KB");
    expect(document.querySelector(".transmission-summary-line .percent")?.textContent).toBe("50.0%");

    const trayPairs = shell.callsOf("update_tray_tooltip")
      .map((args) => args.transferring)
      .filter((pair) => pair !== null);
    expect(trayPairs).toEqual([
      [0, 2],
      [1, 2],
      [2, 2],
    ]);

    // The lock stays for 1500 ms, then the tooltip goes back to the connection. The queue had a
    // failure, so its list stays until the user closes it.
    await settle();
    expect(probe.queue.uploading).toBe(true);
    expect(screen.queryByText("关闭")).toBeNull();
    await waitFor(() => expect(probe.queue.uploading).toBe(false), { timeout: 3000 });
    expect(shell.callsOf("update_tray_tooltip").at(-1)).toEqual({ connected: false, transferring: null });
    expect(probe.queue.uploadFiles).toHaveLength(2);
    expect(screen.getByText("存储空间不足")).toBeTruthy();
    fireEvent.click(screen.getByText("关闭"));
    expect(probe.queue.uploadFiles).toEqual([]);
    expect(screen.getByText("暂无传输任务")).toBeTruthy();
  });

  it("empties the list 1500 ms after a queue without failure", async () => {
    shell.fake.respond("expand_paths", () => ["/a.mp3"]);
    shell.fake.respond("upload_song_batch", () => [{ path: "/a.mp3", success: true, file_no: 1, error: "" }]);
    const probe = await renderWithApp(<TransmissionPage />);
    await act(() => probe.queue.pickFiles(["/a.mp3"], 0));
    expect(screen.getByText("传输完成")).toBeTruthy();
    expect(screen.queryByText("关闭")).toBeNull();
    await waitFor(() => expect(probe.queue.uploading).toBe(false), { timeout: 3000 });
    expect(probe.queue.uploadFiles).toEqual([]);
    expect(screen.getByText("暂无传输任务")).toBeTruthy();
  });

  it("replaces a kept failed list when a new queue starts", async () => {
    shell.fake.respond("expand_paths", (args) => args.paths as string[]);
    shell.fake.respond("upload_song_batch", (args) => {
      const [path] = args.paths as string[];
      return [{ path, success: path !== "/bad.mp3", file_no: 1, error: path === "/bad.mp3" ? "坏文件" : "" }];
    });
    const probe = await renderWithApp(<TransmissionPage />);
    await act(() => probe.queue.pickFiles(["/bad.mp3"], 0));
    await waitFor(() => expect(probe.queue.uploading).toBe(false), { timeout: 3000 });
    expect(probe.queue.uploadFiles.map((item) => item.name)).toEqual(["bad.mp3"]);
    await act(() => probe.queue.pickFiles(["/good.mp3"], 0));
    expect(probe.queue.uploadFiles.map((item) => item.name)).toEqual(["good.mp3"]);
  });

  it("shows the whole error of a failed row on hover and, after a click or a key, as selectable text", async () => {
    const error = "内存单元 1 不存在（SD 卡未插入？）".repeat(3);
    shell.fake.respond("expand_paths", () => ["/a.mp3"]);
    shell.fake.respond("upload_song_batch", () => [{ path: "/a.mp3", success: false, file_no: -1, error }]);
    const probe = await renderWithApp(<TransmissionPage />);
    await act(() => probe.queue.pickFiles(["/a.mp3"], 1));
    const cell = screen.getByText(error);
    expect(cell.getAttribute("title")).toBe(error);
    expect(document.querySelector(".error-detail")).toBeNull();
    fireEvent.click(cell.closest("tr")!);
    const detail = document.querySelector(".error-detail .selectable-text");
    expect(detail?.textContent).toBe(error);
    fireEvent.click(cell.closest("tr")!);
    expect(document.querySelector(".error-detail")).toBeNull();
    // From the keyboard: Tab reaches the row, Enter opens it and Space folds it again.
    const user = userEvent.setup();
    while (document.activeElement !== cell.closest("tr")) await user.keyboard("{Tab}");
    expect(cell.closest("tr")!.getAttribute("aria-expanded")).toBe("false");
    await user.keyboard("{Enter}");
    expect(document.querySelector(".error-detail .selectable-text")?.textContent).toBe(error);
    await user.keyboard(" ");
    expect(document.querySelector(".error-detail")).toBeNull();
  });

  it("hands progress only to the transmission page, at most once per progress interval", async () => {
    shell.fake.respond("expand_paths", () => ["/big.mp3"]);
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    shell.fake.respond("upload_song_batch", () => gate.then(() => [{ path: "/big.mp3", success: true, file_no: 1, error: "" }]));
    let rootRenders = 0;
    let pageRenders = 0;
    function RootConsumer() {
      useUploadQueue();
      rootRenders += 1;
      return null;
    }
    function CountedPage() {
      pageRenders += 1;
      return <TransmissionPage />;
    }
    function ProgressView() {
      const { uploadFiles } = useUploadQueue();
      const shown = useUploadProgress(uploadFiles);
      pageRenders += 1;
      return <div data-testid="sent">{shown[0]?.transferred ?? 0}</div>;
    }
    const probe = await renderWithApp(
      <>
        <RootConsumer />
        <CountedPage />
        <ProgressView />
      </>,
    );
    let finished!: Promise<void>;
    act(() => {
      finished = probe.queue.pickFiles(["/big.mp3"], 0);
    });
    await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(1));
    await settle();
    const rootBefore = rootRenders;
    const pageBefore = pageRenders;

    // 640 blocks of 16384 bytes, a 10 MB song, sent in 20 bursts.
    const total = 640 * 16384;
    const started = performance.now();
    for (let burst = 0; burst < 20; burst += 1) {
      act(() => {
        for (let block = 1; block <= 32; block += 1) shell.fake.emit("upload-progress", { transferred: (burst * 32 + block) * 16384, total });
      });
      await settle(20);
    }
    await settle(PROGRESS_INTERVAL_MS + 50);
    const elapsed = performance.now() - started;

    expect(rootRenders).toBe(rootBefore);
    // Two views count here; each is drawn once per hand-over.
    const handOvers = (pageRenders - pageBefore) / 2;
    expect(handOvers).toBeGreaterThan(0);
    expect(handOvers).toBeLessThanOrEqual(Math.ceil(elapsed / PROGRESS_INTERVAL_MS) + 1);
    expect(screen.getByTestId("sent").textContent).toBe(String(total));
    expect(screen.getAllByText("10.0 MB / 10.0 MB").length).toBeGreaterThan(0);

    release();
    await act(() => finished);
    expect(probe.queue.uploadFiles[0]).toMatchObject({ status: "done", transferred: total, total });
  });

  it.each([
    ["an empty expansion", () => [], "没有找到 MP3 文件"],
    [
      "a failed call",
      () => {
        throw "设备未连接";
      },
      "上传完成：成功 0 首，失败 1 首",
    ],
  ])("ends on %s", async (_name, uploadAnswer, notice) => {
    shell.fake.respond("expand_paths", (args) => (notice === "没有找到 MP3 文件" ? [] : (args.paths as string[])));
    shell.fake.respond("upload_song_batch", uploadAnswer as () => unknown);
    const probe = await renderWithApp(null);
    await act(() => probe.queue.pickFiles(["/x.mp3"], 0));
    expect(probe.app.notice).toBe(notice);
    if (notice === "没有找到 MP3 文件") {
      expect(probe.queue.uploading).toBe(false);
      expect(shell.callsOf("upload_song_batch")).toEqual([]);
    } else {
      expect(probe.queue.uploadFiles[0]).toMatchObject({ status: "failed", error: "设备未连接" });
    }
  });

  it("shows the latest failure while the queue runs", async () => {
    shell.fake.respond("expand_paths", () => ["/a.mp3", "/b.mp3"]);
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    shell.fake.respond("upload_song_batch", (args) =>
      (args.paths as string[])[0] === "/a.mp3" ? [] : gate.then(() => [{ success: true, file_no: 1, error: "", path: "/b.mp3" }]),
    );
    const probe = await renderWithApp(null);
    let finished!: Promise<void>;
    act(() => {
      finished = probe.queue.pickFiles(["/a.mp3", "/b.mp3"], 0);
    });
    await waitFor(() => expect(probe.app.notice).toBe("上传失败：未知错误"));
    release();
    await act(() => finished);
    expect(probe.app.notice).toBe("上传完成：成功 1 首，失败 1 首");
  });

  // Connected, a queue of three files whose first upload waits until `release`; each answers
  // `result` for its path.
  async function queueHeldAtFirstFile(result: (path: string) => BatchUploadResult) {
    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("expand_paths", () => ["/a.mp3", "/b.mp3", "/c.mp3"]);
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    shell.fake.respond("upload_song_batch", (args) => gate.then(() => [result((args.paths as string[])[0])]));
    const probe = await renderWithApp(null);
    expect(probe.app.connected).toBe(true);
    let finished!: Promise<void>;
    act(() => {
      finished = probe.queue.pickFiles(["/m"], 0);
    });
    await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(1));
    return { probe, release, finished };
  }

  it("ends with the files not sent yet marked failed when the connection ends", async () => {
    const { probe, release, finished } = await queueHeldAtFirstFile((path) => ({
      success: false,
      file_no: -1,
      error: "USB transport error: bulk_out: device disconnected",
      path,
    }));
    await act(() => probe.app.disconnect());
    release();
    await act(() => finished);

    expect(shell.callsOf("upload_song_batch")).toHaveLength(1);
    expect(probe.queue.uploadFiles.map((item) => [item.status, item.error])).toEqual([
      ["failed", "USB transport error: bulk_out: device disconnected"],
      ["failed", "设备已断开"],
      ["failed", "设备已断开"],
    ]);
    expect(probe.app.notice).toBe("上传完成：成功 0 首，失败 3 首");
  });

  // The tooltip says two things at once, the connection and the queue's counts; neither may
  // overwrite the other.
  it("keeps the queue's counts in the tray tooltip when the player is lost, and says the player is gone", async () => {
    const { probe, release, finished } = await queueHeldAtFirstFile((path) => ({ path, success: true, file_no: 1, error: "" }));
    // The player leaves while its first file is on the way.
    act(() => shell.fake.emit("device-removed", {}));
    release();
    await act(() => finished);
    await waitFor(() => expect(probe.queue.uploading).toBe(false), { timeout: 3000 });

    expect(shell.callsOf("update_tray_tooltip")).toEqual([
      { connected: false, transferring: null },
      { connected: true, transferring: null },
      { connected: true, transferring: [0, 3] },
      { connected: false, transferring: [0, 3] },
      { connected: false, transferring: [1, 3] },
      { connected: false, transferring: [3, 3] },
      { connected: false, transferring: null },
    ]);
  });

  it("ignores a second start while one runs", async () => {
    shell.fake.respond("expand_paths", () => ["/a.mp3"]);
    const probe = await renderWithApp(null);
    await act(async () => {
      await Promise.all([probe.queue.pickFiles(["/a.mp3"], 0), probe.queue.pickFiles(["/b.mp3"], 0)]);
    });
    expect(shell.callsOf("expand_paths")).toHaveLength(1);
  });
});

describe("drag and drop", () => {
  it("asks for the unit of a drop and starts the queue with the dropped paths", async () => {
    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("expand_paths", () => ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"]);
    shell.fake.respond("upload_song_batch", (args) => [{ path: (args.paths as string[])[0], success: true, file_no: 1, error: "" }]);
    const probe = await renderWithApp(<DropOverlay />);
    expect(probe.app.connected).toBe(true);

    act(() => shell.fake.fireDragDrop({ type: "enter", paths: ["/m"], position: { x: 1, y: 1 } }));
    expect(screen.getByText("松开上传到设备")).toBeTruthy();
    act(() => shell.fake.fireDragDrop({ type: "drop", paths: ["/m"], position: { x: 1, y: 1 } }));
    expect(screen.queryByText("松开上传到设备")).toBeNull();
    await screen.findByText("将上传 3 个 MP3 文件到：");

    fireEvent.click(screen.getByText("SD 卡"));
    await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(3));
    expect(shell.callsOf("expand_paths").at(-1)).toEqual({ paths: ["/m"] });
    expect(shell.callsOf("upload_song_batch")[0]).toMatchObject({ memUnit: 1 });
    expect(probe.app.route).toBe("transmission");

    // A drop while the queue runs opens no dialog.
    act(() => shell.fake.fireDragDrop({ type: "drop", paths: ["/n"], position: { x: 1, y: 1 } }));
    expect(screen.queryByText("选择上传目标")).toBeNull();
  });

  it("says so when the drop holds no MP3 file", async () => {
    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("expand_paths", () => []);
    await renderWithApp(<DropOverlay />);
    act(() => shell.fake.fireDragDrop({ type: "drop", paths: ["/doc.txt"], position: { x: 1, y: 1 } }));
    await screen.findByText("未找到 MP3 文件");
    fireEvent.click(screen.getByText("取消"));
    expect(screen.queryByText("选择上传目标")).toBeNull();
  });
});
