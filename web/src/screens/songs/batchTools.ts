// The batch title tools of the songs page: which songs a run covers, how its preview, progress and
// outcome read. The dialog and the menu only render what these functions give.

import type { CommandCall } from "../../native/commands";
import type { BatchRenameResult, RenameItemInput, RenamePreview, RenameProgress } from "../../native/records";
import { entryKey, errorText, type SongEntry } from "../shared/types";

export type { BatchRenameResult, RenameItemInput, RenamePreview } from "../../native/records";

export interface BatchProgress {
  current: number;
  total: number;
  currentTitle: string;
}

export type BatchKind = "slug" | "strip" | "repair";
export type BatchScope = "selected" | "all";

export interface BatchTool {
  kind: BatchKind;
  scope: BatchScope;
}

export type BatchPhase = "preview" | "running" | "done";

export interface BatchDialogState {
  phase: BatchPhase;
  title: string;
  tool: BatchTool;
  previews: RenamePreview[];
  progress: BatchProgress | null;
  results: { success: number; failed: number } | null;
  error: string | null;
}

export const PREVIEW_ROWS = 50;
export const FAILURE_LINES = 5;
// Below this fill the percentage no longer fits inside the bar and is drawn after it.
export const PERCENT_INSIDE_FROM = 12;
export const UNTITLED = "(无标题)";

export function renameItem(song: SongEntry): RenameItemInput {
  return { fileNo: song.file_no, memUnit: song.mem_unit, title: song.title || song.name || "" };
}

// The selected songs in list order.
export function selectedItems(songs: readonly SongEntry[], selected: ReadonlySet<string>): RenameItemInput[] {
  return songs.filter((song) => selected.has(entryKey(song))).map(renameItem);
}

// Every song of the list, not only the filtered ones.
export function allItems(songs: readonly SongEntry[]): RenameItemInput[] {
  return songs.map(renameItem);
}

// A run on the selection after its preview covers the changed lines only, from their old titles.
export function itemsOfPreviews(previews: readonly RenamePreview[]): RenameItemInput[] {
  return previews.filter((preview) => preview.changed).map((preview) => ({ fileNo: preview.file_no, memUnit: preview.mem_unit, title: preview.original }));
}

// What the dialog shows of a "rename-progress".
export function batchProgressOf(progress: RenameProgress): BatchProgress {
  return { current: progress.current, total: progress.total, currentTitle: progress.current_title };
}

export function previewTitle(tool: BatchTool, n: number): string {
  if (tool.kind === "repair") return `修复编码（${n} 首需修复）`;
  const name = tool.kind === "slug" ? "转拼音" : "去词";
  return tool.scope === "all" ? `全部${name}（${n} 首歌曲）` : `${name}（${n} 首歌曲）`;
}

export const REPAIR_SCAN_TITLE = "正在扫描编码错误…";

export function runTitle(tool: BatchTool): string {
  if (tool.kind === "repair") return tool.scope === "all" ? "正在修复编码…" : "正在修复编码（选中）…";
  const name = tool.kind === "slug" ? "正在转拼音" : "正在去词";
  return tool.scope === "all" ? `${name}（全部）…` : `${name}…`;
}

// The title once the run has answered: the tool and how it ended, so the running title does not
// stand above the outcome.
export function doneTitle(tool: BatchTool, results: { success: number; failed: number }, error: string | null): string {
  const name = tool.kind === "repair" ? "修复编码" : tool.kind === "slug" ? "转拼音" : "去词";
  const scope = tool.scope === "all" ? (tool.kind === "repair" ? "" : "（全部）") : tool.kind === "repair" ? "（选中）" : "";
  const ended = results.success === 0 && (results.failed > 0 || error) ? "失败" : results.failed > 0 ? "部分失败" : "完成";
  return `${name}${scope}${ended}`;
}

export interface PreviewRow {
  badge: string | null; // the unit of a repair line ("内置" or "SD")
  original: string;
  newTitle: string | null; // null on repair lines, which keep their title
}

export interface PreviewSummary {
  changed: RenamePreview[];
  summary: string;
  rows: PreviewRow[];
  more: string | null;
  note: string;
  confirmLabel: string;
}

const shown = (title: string) => title || UNTITLED;

export function previewSummary(tool: BatchTool, previews: readonly RenamePreview[]): PreviewSummary {
  const changed = previews.filter((preview) => preview.changed);
  const skipped = previews.length - changed.length;
  const repair = tool.kind === "repair";
  let summary = repair ? `检测到 ${changed.length} 首编码错误` : `将更改 ${changed.length} 项`;
  if (!repair && skipped > 0) summary += `（跳过 ${skipped} 项无需处理）`;
  const rows = changed.slice(0, PREVIEW_ROWS).map((preview) =>
    repair
      ? { badge: preview.mem_unit === 0 ? "内置" : "SD", original: shown(preview.original), newTitle: null }
      : { badge: null, original: shown(preview.original), newTitle: shown(preview.new_title) },
  );
  return {
    changed,
    summary,
    rows,
    more: changed.length > PREVIEW_ROWS ? `…还有 ${changed.length - PREVIEW_ROWS} 项` : null,
    note: repair
      ? "这些歌曲 bit 0=1 导致设备屏幕中文乱码。修复需下载、清 bit 0、重传整个文件，大文件较慢，请耐心等待进度反馈。"
      : "改名需下载、修改、重传整个文件（设备协议限制，无法只改头部），大文件较慢，请耐心等待进度反馈。",
    confirmLabel: `确认执行（${changed.length} 项）`,
  };
}

export interface ProgressView {
  counter: string;
  percent: number;
  percentText: string;
  percentInside: boolean;
  showBar: boolean;
  showSteps: boolean;
}

// `scanning`: the run first walks the player's storage (the whole-player repair).
export function progressView(tool: BatchTool, progress: BatchProgress | null, scanning: boolean): ProgressView {
  const current = progress?.current ?? 0;
  const total = progress?.total ?? 0;
  const percent = total > 0 ? Math.min(100, Math.max(0, (current / total) * 100)) : 0;
  return {
    counter: total > 0 ? `${current} / ${total}` : scanning ? "正在扫描设备存储…" : "准备中…",
    percent,
    percentText: `${Math.round(percent)}%`,
    percentInside: percent >= PERCENT_INSIDE_FROM,
    showBar: total > 0,
    showSteps: tool.kind !== "repair" && total > 0,
  };
}

export interface BatchOutcome {
  success: number;
  failed: number;
  error: string | null;
  notice: string | null;
}

export function failureLines(results: readonly BatchRenameResult[]): string {
  return results
    .filter((result) => !result.success && result.error)
    .slice(0, FAILURE_LINES)
    .map((result) => `${shown(result.original)}: ${result.error}`)
    .join("\n");
}

export function outcomeOfResults(kind: BatchKind, results: readonly BatchRenameResult[]): BatchOutcome {
  const success = results.filter((result) => result.success).length;
  const failed = results.length - success;
  if (failed === 0) return { success, failed, error: null, notice: null };
  const lines = failureLines(results);
  const notice =
    kind === "slug"
      ? `转拼音有 ${failed} 项失败：\n${lines}`
      : kind === "strip"
        ? `去词有 ${failed} 项失败：\n${lines}`
        : `编码修复完成：成功 ${success} 项，失败 ${failed} 项\n${lines}`;
  return { success, failed, error: lines || null, notice };
}

// The call failed as a whole: every item of the run counts as failed.
export function outcomeOfFailure(kind: BatchKind, itemCount: number, error: unknown): BatchOutcome {
  const message = errorText(error);
  const prefix = kind === "slug" ? "转拼音失败" : kind === "strip" ? "去词失败" : "修复失败";
  return { success: 0, failed: itemCount, error: message, notice: `${prefix}：${message}` };
}

export interface DoneTexts {
  headline: string;
  detail: string | null;
  errorBlock: string | null;
}

export function doneTexts(results: { success: number; failed: number }, error: string | null): DoneTexts {
  const { success, failed } = results;
  if (error) {
    // A whole-player repair that fails before it counted anything still shows why.
    if (failed === 0 && success === 0) return { headline: "操作失败", detail: null, errorBlock: error };
    const headline = success > 0 ? `部分失败：成功 ${success} 项，失败 ${failed} 项` : `操作失败：失败 ${failed} 项`;
    return { headline, detail: null, errorBlock: error };
  }
  if (failed === 0) return { headline: "操作完成", detail: `成功 ${success} 项`, errorBlock: null };
  return { headline: "操作完成", detail: `成功 ${success} 项，失败 ${failed} 项`, errorBlock: null };
}

// The command that carries a run out, and its arguments. `items` are the run's items on the
// selection; the whole-list runs let the back-end collect the songs itself.
export type BatchRunCall = CommandCall<
  | "repair_all_songs_encoding"
  | "repair_selected_encoding"
  | "batch_slug_all_songs"
  | "batch_slug_songs"
  | "batch_strip_all_songs"
  | "batch_strip_songs"
>;

export function runCommand(tool: BatchTool, items: RenameItemInput[], customWords: string[]): BatchRunCall {
  if (tool.kind === "repair") {
    return tool.scope === "all" ? { name: "repair_all_songs_encoding", args: {} } : { name: "repair_selected_encoding", args: { items } };
  }
  if (tool.kind === "slug") return tool.scope === "all" ? { name: "batch_slug_all_songs", args: {} } : { name: "batch_slug_songs", args: { items } };
  return tool.scope === "all"
    ? { name: "batch_strip_all_songs", args: { customWords } }
    : { name: "batch_strip_songs", args: { items, customWords } };
}
