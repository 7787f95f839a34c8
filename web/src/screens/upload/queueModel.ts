// The upload list: its items, how results and progress events change them, and the texts and
// numbers that the title bar, the tray tooltip and the transmission page read from it.

import type { BatchUploadResult, TransferProgress } from "../shared/types";
import { fillPercent, formatSpacedSize } from "../shared/format";
import { isFields, listOf } from "../../native/decode";

// "interrupted": left unsent (or cut off) by a page that went away; "checking": the file that was
// on its way then, until the player is asked whether it arrived.
export type UploadStatus = "pending" | "uploading" | "done" | "failed" | "interrupted" | "checking";

export interface UploadItem {
  name: string;
  transferred: number;
  total: number;
  status: UploadStatus;
  error?: string;
}

// The path with "\" turned into "/", after its last "/"; the whole path when nothing follows.
export function uploadItemName(path: string): string {
  const slashed = path.replace(/\\/g, "/");
  const last = slashed.slice(slashed.lastIndexOf("/") + 1);
  return last || slashed;
}

export function pendingItems(paths: readonly string[]): UploadItem[] {
  return paths.map((path) => ({ name: uploadItemName(path), transferred: 0, total: 0, status: "pending" }));
}

function sameItem(a: UploadItem, b: UploadItem): boolean {
  return a.name === b.name && a.transferred === b.transferred && a.total === b.total && a.status === b.status && a.error === b.error;
}

// The same list when nothing changes, so that whatever shows it is not drawn again for nothing.
function replaceAt(items: readonly UploadItem[], index: number, change: (item: UploadItem) => UploadItem): readonly UploadItem[] {
  if (index < 0 || index >= items.length) return items;
  const next = change(items[index]);
  if (sameItem(next, items[index])) return items;
  return items.map((item, i) => (i === index ? next : item));
}

export function markUploading(items: readonly UploadItem[], index: number): readonly UploadItem[] {
  return replaceAt(items, index, (item) => ({ ...item, status: "uploading" }));
}

// A progress event belongs to the item at the current index.
export function applyProgress(items: readonly UploadItem[], index: number, progress: TransferProgress): readonly UploadItem[] {
  return replaceAt(items, index, (item) => ({
    ...item,
    transferred: progress.transferred,
    total: progress.total,
    status: "uploading",
  }));
}

// The latest progress of the files that are still on their way, by index. A file's progress
// stops counting once it has its outcome, so a late event cannot reopen it.
export function withProgress(items: readonly UploadItem[], progress: ReadonlyMap<number, TransferProgress>): readonly UploadItem[] {
  let merged = items;
  for (const [index, value] of progress) {
    const item = merged[index];
    if (item && !isFinished(item)) merged = applyProgress(merged, index, value);
  }
  return merged;
}

export type FileOutcome = { ok: true } | { ok: false; error: string; notice: string };

// What one "upload_song_batch" answer (or its failure) means for the file.
export function outcomeOfAnswer(results: readonly BatchUploadResult[]): FileOutcome {
  const first = results[0];
  if (first?.success) return { ok: true };
  const error = first?.error || "未知错误";
  return { ok: false, error, notice: `上传失败：${error}` };
}

export function outcomeOfCallFailure(error: string): FileOutcome {
  return { ok: false, error, notice: `上传异常：${error}` };
}

export function applyOutcome(items: readonly UploadItem[], index: number, outcome: FileOutcome): readonly UploadItem[] {
  return replaceAt(items, index, (item) =>
    outcome.ok
      ? { ...item, status: "done", transferred: item.total === 0 ? item.transferred : item.total }
      : { ...item, status: "failed", error: outcome.error },
  );
}

// Every item from `from` on that has not finished fails with `error` (the queue was cut short);
// the same list when every such item has already finished.
export function failRemaining(items: readonly UploadItem[], from: number, error: string): readonly UploadItem[] {
  if (!items.some((item, i) => i >= from && !isFinished(item))) return items;
  return items.map((item, i) => (i >= from && !isFinished(item) ? { ...item, status: "failed", error } : item));
}

export function queueEndNotice(success: number, failed: number): string {
  const base = `上传完成：成功 ${success} 首`;
  return failed > 0 ? `${base}，失败 ${failed} 首` : base;
}

function isFinished(item: Pick<UploadItem, "status">): boolean {
  return item.status === "done" || item.status === "failed";
}

export function finishedCount(items: readonly UploadItem[]): number {
  return items.filter(isFinished).length;
}

// The transfer runs while the queue is set, the list is not empty and not every item finished;
// a queue that is set before its list is known counts as running.
export function isTransferRunning(uploading: boolean, items: readonly Pick<UploadItem, "status">[] | undefined): boolean {
  if (!uploading) return false;
  return items === undefined || items.some((item) => !isFinished(item));
}

// Paths from the native open dialog: a text, a list, or records that carry a path.
export function dialogPaths(answer: unknown): string[] {
  if (answer === null || answer === undefined) return [];
  const pathOf = (entry: unknown) => (typeof entry === "string" ? entry : isFields(entry) && typeof entry.path === "string" ? entry.path : null);
  return listOf(Array.isArray(answer) ? answer : [answer], pathOf);
}

// Whether any item ended failed or was interrupted: such a list stays until the user closes it.
export function hasFailure(items: readonly UploadItem[]): boolean {
  return items.some((item) => item.status === "failed" || item.status === "interrupted");
}

// The indexes of the items a reload left unsent, which "重新发送" sends again.
export function interruptedIndexes(items: readonly UploadItem[]): number[] {
  return items.flatMap((item, index) => (item.status === "interrupted" ? [index] : []));
}

export interface TransmissionSummary {
  header: string;
  badge: string;
  done: number;
  failed: number;
  count: number;
  totalLine: string;
  percentText: string;
  percent: number;
  current: UploadItem | null;
}

export function transmissionSummary(items: readonly UploadItem[], uploading: boolean): TransmissionSummary {
  const done = items.filter((item) => item.status === "done").length;
  const failed = items.filter((item) => item.status === "failed").length;
  const count = items.length;
  const totalBytes = items.reduce((sum, item) => sum + item.total, 0);
  // Only what reached the player counts as sent: a failed file's bytes are not on it.
  const sentBytes = items.reduce((sum, item) => (item.status === "done" || item.status === "uploading" ? sum + item.transferred : sum), 0);
  const finished = done + failed;
  const current = items.find((item) => item.status === "uploading") ?? null;
  const header = uploading && finished < count ? "正在传输" : finished === count ? "传输完成" : "传输";
  const interrupted = items.filter((item) => item.status === "interrupted").length;
  const badge = `${done} / ${count}${failed > 0 ? ` · 失败 ${failed}` : ""}${interrupted > 0 ? ` · 中断 ${interrupted}` : ""}`;
  // A size is known from the file's first progress event on. The total counts every file of the
  // queue: while one has no size (not started, or failed or cut off before its first block), a
  // byte sum would pass a part of the queue off as all of it, and "481.4 KB / 481.4 KB" would
  // read as all sent while a file failed.
  const sizesKnown = items.every((item) => item.total > 0 || item.status === "done");
  const totalLine =
    sizesKnown && totalBytes > 0
      ? `${done} / ${count} · ${formatSpacedSize(sentBytes)} / ${formatSpacedSize(totalBytes)}`
      : `${done} / ${count}`;
  // Every file weighs the same: the delivered ones count whole, the current one by its fraction,
  // a failed one not at all.
  const currentFraction = current ? fillPercent(current.transferred, current.total) / 100 : 0;
  const percent = count > 0 ? Math.min(100, ((done + currentFraction) / count) * 100) : 0;
  return {
    header,
    badge,
    done,
    failed,
    count,
    totalLine,
    percent,
    percentText: `${percent.toFixed(1)}%`,
    current,
  };
}

export function itemPercentText(item: UploadItem): string {
  return `${item.total > 0 ? Math.round((item.transferred / item.total) * 100) : 0}%`;
}

export function itemStatusLabel(status: UploadStatus): string {
  return { uploading: "传输中", done: "已完成", failed: "失败", pending: "等待中", interrupted: "已中断", checking: "确认中" }[status];
}

// The right-hand text of a row of the transmission list.
export function itemRightText(item: UploadItem): string {
  if (item.status === "failed" || item.status === "interrupted") return item.error ?? "";
  if (item.status === "pending") return "等待中";
  if (item.status === "checking") return "正在向设备确认…";
  if (item.status === "uploading") return item.total > 0 ? `${formatSpacedSize(item.transferred)} / ${formatSpacedSize(item.total)}` : "";
  return item.total > 0 ? formatSpacedSize(item.total) : "";
}
