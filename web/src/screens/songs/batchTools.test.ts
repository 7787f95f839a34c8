import { describe, expect, it } from "vitest";
import { song } from "../testing/fixtures";
import {
  allItems,
  doneTexts,
  doneTitle,
  failureLines,
  itemsOfPreviews,
  outcomeOfFailure,
  outcomeOfResults,
  previewSummary,
  batchProgressOf,
  progressView,
  runCommand,
  selectedItems,
  type BatchRenameResult,
  type BatchTool,
  type RenamePreview,
} from "./batchTools";
import { decodeAnswer } from "../../native/answers";
import { decodeEvent } from "../../native/events";

// What the dialog reads of an event as it arrives, or null when it drops it.
const progressOfEvent = (payload: unknown) => {
  const progress = decodeEvent("rename-progress", payload);
  return progress && batchProgressOf(progress);
};
const normalizeResults = (answer: unknown) => decodeAnswer("batch_slug_songs", answer);

const slugSel: BatchTool = { kind: "slug", scope: "selected" };
const stripAll: BatchTool = { kind: "strip", scope: "all" };
const repairAll: BatchTool = { kind: "repair", scope: "all" };

const preview = (file_no: number, changed: boolean, original = `t${file_no}`, new_title = `n${file_no}`, mem_unit = 0): RenamePreview => ({
  file_no,
  mem_unit,
  original,
  new_title,
  changed,
});

const result = (file_no: number, success: boolean, error = "", original = `t${file_no}`): BatchRenameResult => ({
  file_no,
  mem_unit: 0,
  success,
  original,
  new_title: original,
  error,
});

describe("items of a run", () => {
  const songs = [song(1, "晴天"), song(2, "", { name: "D:\\Song.MP3" }), song(3, "", { name: "" }), song(1, "Yesterday", { mem_unit: 1 })];

  it("takes the selected songs in list order, with title, else full name, else empty", () => {
    expect(selectedItems(songs, new Set(["1:1", "0:2", "0:3"]))).toEqual([
      { fileNo: 2, memUnit: 0, title: "D:\\Song.MP3" },
      { fileNo: 3, memUnit: 0, title: "" },
      { fileNo: 1, memUnit: 1, title: "Yesterday" },
    ]);
  });

  it("takes every song of the list for the whole-list tools", () => {
    expect(allItems(songs).map((item) => item.title)).toEqual(["晴天", "D:\\Song.MP3", "", "Yesterday"]);
  });

  it("runs the selection on the changed previews only, from their old titles", () => {
    expect(itemsOfPreviews([preview(1, true, "赛马", "Sai-Ma", 1), preview(2, false)])).toEqual([{ fileNo: 1, memUnit: 1, title: "赛马" }]);
  });

  it.each([
    [{ kind: "slug", scope: "selected" }, "batch_slug_songs", { items: [1] }],
    [{ kind: "strip", scope: "selected" }, "batch_strip_songs", { items: [1], customWords: ["原唱"] }],
    [{ kind: "slug", scope: "all" }, "batch_slug_all_songs", {}],
    [{ kind: "strip", scope: "all" }, "batch_strip_all_songs", { customWords: ["原唱"] }],
    [{ kind: "repair", scope: "all" }, "repair_all_songs_encoding", {}],
    [{ kind: "repair", scope: "selected" }, "repair_selected_encoding", { items: [1] }],
  ] as const)("%o runs %s", (tool, name, args) => {
    const items = [1] as unknown as Parameters<typeof runCommand>[1];
    expect(runCommand(tool, items, ["原唱"])).toEqual({ name, args });
  });
});

describe("preview summary", () => {
  it("counts the skipped lines and disables nothing-to-do runs", () => {
    const summary = previewSummary(slugSel, [preview(1, false), preview(2, false)]);
    expect(summary.summary).toBe("将更改 0 项（跳过 2 项无需处理）");
    expect(summary.confirmLabel).toBe("确认执行（0 项）");
    expect(summary.changed).toEqual([]);
  });

  it("shows the first 50 changed lines and how many more", () => {
    const previews = Array.from({ length: 61 }, (_, i) => preview(i + 1, i !== 0));
    const summary = previewSummary(stripAll, previews);
    expect(summary.summary).toBe("将更改 60 项（跳过 1 项无需处理）");
    expect(summary.rows).toHaveLength(50);
    expect(summary.rows[0]).toEqual({ badge: null, original: "t2", newTitle: "n2" });
    expect(summary.more).toBe("…还有 10 项");
  });

  it("reads repair lines with their unit and an empty title as (无标题)", () => {
    const summary = previewSummary(repairAll, [preview(1, true, "", "", 0), preview(2, true, "乱码", "乱码", 1)]);
    expect(summary.summary).toBe("检测到 2 首编码错误");
    expect(summary.rows).toEqual([
      { badge: "内置", original: "(无标题)", newTitle: null },
      { badge: "SD", original: "乱码", newTitle: null },
    ]);
    expect(summary.more).toBeNull();
    expect(summary.note).toContain("bit 0=1");
  });
});

describe("progress", () => {
  it("reads a rename-progress payload and rejects anything else", () => {
    expect(progressOfEvent({ current: 2, total: 5, current_title: "（跳过）", phase: "转拼音" })).toEqual({ current: 2, total: 5, currentTitle: "（跳过）" });
    expect(progressOfEvent(null)).toBeNull();
    expect(progressOfEvent({ current: "x" })).toEqual({ current: 0, total: 0, currentTitle: "" });
  });

  it.each([
    [1, 10, "10%", false],
    [2, 10, "20%", true],
    [1, 3, "33%", true],
    [10, 10, "100%", true],
  ])("%i of %i draws %s inside: %s", (current, total, text, inside) => {
    const view = progressView(slugSel, { current, total, currentTitle: "" }, false);
    expect(view.counter).toBe(`${current} / ${total}`);
    expect(view.percentText).toBe(text);
    expect(view.percentInside).toBe(inside);
    expect(view.showSteps).toBe(true);
  });

  it("has no bar before a total is known", () => {
    expect(progressView(repairAll, null, true)).toMatchObject({ counter: "正在扫描设备存储…", showBar: false, showSteps: false });
    expect(progressView(slugSel, { current: 0, total: 0, currentTitle: "" }, false)).toMatchObject({ counter: "准备中…", showBar: false });
    expect(progressView(repairAll, { current: 1, total: 4, currentTitle: "" }, true)).toMatchObject({ showBar: true, showSteps: false });
  });
});

describe("outcome", () => {
  it("lists only the first 5 failures that carry a text", () => {
    const results = [result(1, true), ...Array.from({ length: 7 }, (_, i) => result(i + 2, false, i === 0 ? "" : `err${i}`, i === 1 ? "" : `t${i + 2}`))];
    expect(failureLines(results).split("\n")).toEqual(["(无标题): err1", "t4: err2", "t5: err3", "t6: err4", "t7: err5"]);
    const outcome = outcomeOfResults("slug", results);
    expect(outcome).toMatchObject({ success: 1, failed: 7 });
    expect(outcome.notice).toBe(`转拼音有 7 项失败：\n${failureLines(results)}`);
  });

  it.each([
    ["slug", null],
    ["strip", "去词有 1 项失败：\nt2: 设备未连接"],
    ["repair", "编码修复完成：成功 1 项，失败 1 项\nt2: 设备未连接"],
  ] as const)("%s notices", (kind, notice) => {
    const results = kind === "slug" ? [result(1, true, "无需转换")] : [result(1, true), result(2, false, "设备未连接")];
    expect(outcomeOfResults(kind, results).notice).toBe(notice);
  });

  it("counts every item as failed when the call fails", () => {
    expect(outcomeOfFailure("strip", 4, "设备未连接")).toEqual({ success: 0, failed: 4, error: "设备未连接", notice: "去词失败：设备未连接" });
    expect(outcomeOfFailure("repair", 0, "设备未连接").notice).toBe("修复失败：设备未连接");
  });

  it("reads a malformed answer as failed lines", () => {
    expect(normalizeResults([null, { success: "yes" }])).toEqual([
      { file_no: 0, mem_unit: 0, success: false, original: "", new_title: "", error: "" },
      { file_no: 0, mem_unit: 0, success: false, original: "", new_title: "", error: "" },
    ]);
    expect(normalizeResults({ not: "a list" })).toEqual([]);
  });

  it.each([
    [{ success: 3, failed: 0 }, null, { headline: "操作完成", detail: "成功 3 项", errorBlock: null }],
    [{ success: 2, failed: 1 }, "a: x", { headline: "部分失败：成功 2 项，失败 1 项", detail: null, errorBlock: "a: x" }],
    [{ success: 0, failed: 2 }, "a: x", { headline: "操作失败：失败 2 项", detail: null, errorBlock: "a: x" }],
    [{ success: 1, failed: 1 }, null, { headline: "操作完成", detail: "成功 1 项，失败 1 项", errorBlock: null }],
    [{ success: 0, failed: 0 }, "设备未连接", { headline: "操作失败", detail: null, errorBlock: "设备未连接" }],
  ])("done texts of %o with %s", (counts, error, texts) => {
    expect(doneTexts(counts, error)).toEqual(texts);
  });
});

describe("title of the done dialog", () => {
  const slugAll: BatchTool = { kind: "slug", scope: "all" };
  const stripSel: BatchTool = { kind: "strip", scope: "selected" };
  const repairSel: BatchTool = { kind: "repair", scope: "selected" };
  it.each<[BatchTool, number, number, string | null, string]>([
    [slugSel, 3, 0, null, "转拼音完成"],
    [slugAll, 2, 1, "a: x", "转拼音（全部）部分失败"],
    [stripSel, 0, 2, "a: x", "去词失败"],
    [stripAll, 5, 0, null, "去词（全部）完成"],
    [repairAll, 0, 0, "设备未连接", "修复编码失败"],
    [repairAll, 4, 0, null, "修复编码完成"],
    [repairSel, 1, 1, null, "修复编码（选中）部分失败"],
  ])("%j %i/%i %s → %s", (tool, success, failed, error, title) => {
    expect(doneTitle(tool, { success, failed }, error)).toBe(title);
  });
});
