import { describe, expect, it } from "vitest";
import { decodeAnswer } from "../../native/answers";
import {
  applyOutcome,
  applyProgress,
  dialogPaths,
  failRemaining,
  isTransferRunning,
  itemPercentText,
  itemRightText,
  markUploading,
  outcomeOfAnswer,
  outcomeOfCallFailure,
  pendingItems,
  queueEndNotice,
  transmissionSummary,
  finishedCount,
  hasFailure,
  withProgress,
  uploadItemName,
  type UploadItem,
} from "./queueModel";

describe("item names", () => {
  it.each([
    ["C:\\Music\\a.mp3", "a.mp3"],
    ["/home/u/b.mp3", "b.mp3"],
    ["c.mp3", "c.mp3"],
    ["C:\\Music\\", "C:/Music/"],
  ])("%s → %s", (path, name) => {
    expect(uploadItemName(path)).toBe(name);
  });
});

describe("progress attribution", () => {
  it("writes each event into the item at the current index", () => {
    let items: readonly UploadItem[] = pendingItems(["a.mp3", "b.mp3"]);
    items = markUploading(items, 0);
    items = applyProgress(items, 0, { transferred: 16384, total: 40000 });
    expect(items[0]).toMatchObject({ transferred: 16384, total: 40000, status: "uploading" });
    expect(items[1]).toMatchObject({ transferred: 0, total: 0, status: "pending" });
    items = applyOutcome(items, 0, { ok: true });
    expect(items[0]).toMatchObject({ status: "done", transferred: 40000 });
    items = applyProgress(items, 1, { transferred: 100, total: 200 });
    expect(items[1]).toMatchObject({ transferred: 100, total: 200, status: "uploading" });
    expect(applyProgress(items, 5, { transferred: 1, total: 1 })).toEqual(items);
  });

  it("gives back the same list when no item changes", () => {
    const items = markUploading(pendingItems(["a.mp3", "b.mp3"]), 0);
    expect(applyProgress(items, 5, { transferred: 1, total: 1 })).toBe(items);
    expect(applyProgress(items, -1, { transferred: 1, total: 1 })).toBe(items);
    expect(markUploading(items, 0)).toBe(items);
    expect(applyOutcome(items, 9, { ok: true })).toBe(items);
    const moved = applyProgress(items, 0, { transferred: 5, total: 9 });
    expect(applyProgress(moved, 0, { transferred: 5, total: 9 })).toBe(moved);
    const ended = applyOutcome(applyOutcome(items, 0, { ok: true }), 1, { ok: false, error: "x", notice: "y" });
    expect(failRemaining(ended, 0, "设备已断开")).toBe(ended);
    expect(failRemaining(items, 2, "设备已断开")).toBe(items);
    expect(failRemaining(items, 1, "设备已断开")[1]).toMatchObject({ status: "failed", error: "设备已断开" });
  });

  it("merges the followed progress into the files still on their way", () => {
    const items: UploadItem[] = [
      { name: "a", transferred: 9, total: 9, status: "done" },
      { name: "b", transferred: 0, total: 0, status: "uploading" },
    ];
    const merged = withProgress(
      items,
      new Map([
        [0, { transferred: 1, total: 9 }],
        [1, { transferred: 3, total: 6 }],
        [7, { transferred: 1, total: 1 }],
      ]),
    );
    expect(merged).toEqual([items[0], { name: "b", transferred: 3, total: 6, status: "uploading" }]);
    expect(withProgress(items, new Map())).toBe(items);
  });

  it("a done item without a total keeps its transferred count", () => {
    const items = applyOutcome([{ name: "a", transferred: 7, total: 0, status: "uploading" }], 0, { ok: true });
    expect(items[0].transferred).toBe(7);
  });
});

describe("answers of one file", () => {
  it.each([
    [[{ path: "a", success: true, file_no: 3, error: "" }], { ok: true }],
    [[{ path: "a", success: false, file_no: -1, error: "读取文件失败: x" }], { ok: false, error: "读取文件失败: x", notice: "上传失败：读取文件失败: x" }],
    [[{ path: "a", success: false, file_no: -1, error: "" }], { ok: false, error: "未知错误", notice: "上传失败：未知错误" }],
    [[], { ok: false, error: "未知错误", notice: "上传失败：未知错误" }],
    [null, { ok: false, error: "未知错误", notice: "上传失败：未知错误" }],
  ])("%j", (answer, outcome) => {
    expect(outcomeOfAnswer(decodeAnswer("upload_song_batch", answer))).toEqual(outcome);
  });

  it("a failed call is an exception notice", () => {
    expect(outcomeOfCallFailure("设备未连接")).toEqual({ ok: false, error: "设备未连接", notice: "上传异常：设备未连接" });
  });
});

describe("queue end texts and the running transfer", () => {
  it("counts successes and failures", () => {
    expect(queueEndNotice(3, 2)).toBe("上传完成：成功 3 首，失败 2 首");
    expect(queueEndNotice(4, 0)).toBe("上传完成：成功 4 首");
  });

  it("counts finished items and tells whether the transfer runs", () => {
    const items: UploadItem[] = [
      { name: "a", transferred: 1, total: 1, status: "done" },
      { name: "b", transferred: 0, total: 0, status: "failed", error: "x" },
      { name: "c", transferred: 0, total: 0, status: "pending" },
    ];
    expect(finishedCount(items)).toBe(2);
    expect(finishedCount([])).toBe(0);
    expect(isTransferRunning(true, items)).toBe(true);
    expect(isTransferRunning(true, items.slice(0, 2))).toBe(false);
    expect(isTransferRunning(false, items)).toBe(false);
  });
});

describe("dialog answers", () => {
  it.each([
    [null, []],
    ["/a.mp3", ["/a.mp3"]],
    [["/a.mp3", "/b.mp3"], ["/a.mp3", "/b.mp3"]],
    [[{ path: "/c.mp3" }], ["/c.mp3"]],
    [{ path: "/d.mp3" }, ["/d.mp3"]],
  ])("%j → %j", (answer, paths) => {
    expect(dialogPaths(answer)).toEqual(paths);
  });
});

describe("transmission page", () => {
  const items: UploadItem[] = [
    { name: "a", transferred: 2048, total: 2048, status: "done" },
    { name: "b", transferred: 512, total: 2048, status: "uploading" },
    { name: "c", transferred: 0, total: 0, status: "failed", error: "坏了" },
    { name: "d", transferred: 0, total: 0, status: "pending" },
  ];

  it("summarises a running queue", () => {
    const summary = transmissionSummary(items, true);
    expect(summary.header).toBe("正在传输");
    expect(summary.badge).toBe("1 / 4 · 失败 1");
    // d has not started, so its size is unknown and the bytes are not the queue's yet.
    expect(summary.totalLine).toBe("1 / 4");
    // (1 delivered + a quarter of b) of 4 files; the failed c counts for nothing.
    expect(summary.percentText).toBe("31.3%");
    expect(summary.current?.name).toBe("b");
    expect(hasFailure(items)).toBe(true);
    expect(hasFailure(items.slice(0, 2))).toBe(false);
  });

  // A queue of 6 files of 1000 bytes each, as it goes on.
  const file = (status: UploadItem["status"], transferred = 0, total = 0): UploadItem => ({ name: "f", transferred, total, status });
  const pending = file("pending");
  it.each([
    ["nothing started", [pending, pending, pending, pending, pending, pending], "0.0%", "0 / 6"],
    ["first file half sent", [file("uploading", 500, 1000), pending, pending, pending, pending, pending], "8.3%", "0 / 6"],
    ["first file fully sent, not yet done", [file("uploading", 1000, 1000), pending, pending, pending, pending, pending], "16.7%", "0 / 6"],
    [
      "two done, third a quarter",
      [file("done", 1000, 1000), file("done", 1000, 1000), file("uploading", 250, 1000), pending, pending, pending],
      "37.5%",
      "2 / 6",
    ],
    [
      "one failed before sending, one done",
      [file("failed"), file("done", 1000, 1000), file("uploading", 0, 0), pending, pending, pending],
      "16.7%",
      "1 / 6",
    ],
    [
      "last file half sent",
      [file("done", 1000, 1000), file("done", 1000, 1000), file("failed"), file("done", 1000, 1000), file("done", 1000, 1000), file("uploading", 500, 1000)],
      "75.0%",
      "4 / 6",
    ],
    [
      "all ended",
      [file("done", 1000, 1000), file("done", 1000, 1000), file("failed"), file("done", 1000, 1000), file("done", 1000, 1000), file("done", 1000, 1000)],
      "83.3%",
      "5 / 6",
    ],
    [
      "the player pulled out while the first file was sent whole",
      [file("failed", 1_468_006, 1_468_006), file("failed"), file("failed")],
      "0.0%",
      "0 / 3",
    ],
    [
      "every size known, one file failed before the end",
      [file("done", 1000, 1000), file("failed", 200, 1000), file("done", 1000, 1000)],
      "66.7%",
      "2 / 3 · 2.0 KB / 2.9 KB",
    ],
    [
      "after a reload: one delivered, two left unsent",
      [file("done", 24_536_678, 24_536_678), { ...file("interrupted"), error: "未发送" }, { ...file("interrupted"), error: "未发送" }],
      "33.3%",
      "1 / 3",
    ],
    [
      "after a reload: one delivered, one cut off whose size its first block told",
      [file("done", 24_536_678, 24_536_678), { ...file("interrupted", 0, 8_000_000), error: "传输中断" }],
      "50.0%",
      "1 / 2 · 23.4 MB / 31.0 MB",
    ],
    [
      "a file that failed half way beside one delivered",
      [file("done", 1000, 1000), file("failed", 500, 1000)],
      "50.0%",
      "1 / 2 · 1000 B / 2.0 KB",
    ],
  ])("overall progress: %s", (_, queue, percentText, totalLine) => {
    const summary = transmissionSummary(queue, true);
    expect(summary.percentText).toBe(percentText);
    expect(summary.totalLine).toBe(totalLine);
  });

  it.each([
    [true, "传输完成"],
    [false, "传输完成"],
  ])("finished list (uploading %s) reads %s", (uploading, header) => {
    const finished = items.map((item) => ({ ...item, status: "done" as const }));
    expect(transmissionSummary(finished, uploading).header).toBe(header);
  });

  it("reads 传输 for an unfinished list after the queue", () => {
    const summary = transmissionSummary(items, false);
    expect(summary.header).toBe("传输");
  });

  it("shows 0% without totals", () => {
    const summary = transmissionSummary([{ name: "x", transferred: 0, total: 0, status: "pending" }], true);
    expect(summary.percentText).toBe("0.0%");
    expect(summary.totalLine).toBe("0 / 1");
  });

  it("labels each row", () => {
    expect(items.map(itemRightText)).toEqual(["2.0 KB", "512 B / 2.0 KB", "坏了", "等待中"]);
    expect(items.map(itemPercentText)).toEqual(["100%", "25%", "0%", "0%"]);
  });
});
