// The folder-sync rules as the sync page reads and shows them.

import { unitBadge } from "../shared/format";
import { playlistDisplayName } from "../shared/names";
import type { SongEntry } from "../shared/types";
import type { SyncRule } from "../../native/records";

export type { SyncReport, SyncRule } from "../../native/records";

function optionalCount(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : null;
}

// A malformed answer shows blanks instead of breaking the page; a rule without an id cannot be
// run or deleted, so it is left out.
export function normalizeRules(answer: unknown): SyncRule[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((raw) => {
    if (!raw || typeof raw !== "object") return [];
    const rule = raw as Record<string, unknown>;
    if (typeof rule.id !== "string" || rule.id === "") return [];
    return [
      {
        id: rule.id,
        local_path: typeof rule.local_path === "string" ? rule.local_path : "",
        mem_unit: optionalCount(rule.mem_unit) ?? 0,
        playlist_file_no: optionalCount(rule.playlist_file_no),
        last_sync_at: optionalCount(rule.last_sync_at),
      },
    ];
  });
}

function listLength(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

// How many first names a warning or a notice shows.
const NAMES_SHOWN = 5;

function nameList(names: string[]): string {
  return `${names.slice(0, NAMES_SHOWN).join("、")}${names.length > NAMES_SHOWN ? "…" : ""}`;
}

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(String) : [];
}

export function syncReportNotice(report: unknown): string {
  const raw = (report && typeof report === "object" ? report : {}) as Record<string, unknown>;
  const errors = listLength(raw.errors);
  let notice = `同步完成：新增 ${listLength(raw.added)}，删除 ${listLength(raw.deleted)}，跳过 ${listLength(raw.skipped)}`;
  if (errors > 0) notice += `，失败 ${errors}`;
  // Songs the run would have deleted that were not confirmed stay on the player.
  const left = textList(raw.not_deleted);
  if (left.length > 0) notice += `；未经确认而保留 ${left.length} 首：${nameList(left)}`;
  return notice;
}

// The warning a dry run's report calls for: null when the run would delete nothing.
export function deletionWarning(report: unknown): string | null {
  const deleted = plannedDeletions(report);
  if (deleted.length === 0) return null;
  return `将从设备删除 ${deleted.length} 首：${nameList(deleted)}`;
}

// The songs a dry run's report would delete: what the user confirms, and all that the run that
// follows may delete.
export function plannedDeletions(report: unknown): string[] {
  const raw = (report && typeof report === "object" ? report : {}) as Record<string, unknown>;
  return textList(raw.deleted);
}

// The parts of the line under a rule's path, after its unit badge.
export function ruleDetails(rule: SyncRule): string[] {
  const parts: string[] = [];
  if (rule.playlist_file_no !== null) parts.push(`歌单 #${rule.playlist_file_no}`);
  // A stamp of 0 (a clock set before 1970) is still a finished run, so it is shown as a date.
  if (rule.last_sync_at !== null) parts.push(`· 上次同步 ${new Date(rule.last_sync_at * 1000).toLocaleString("zh-CN")}`);
  return parts;
}

export function playlistChoiceLabel(playlist: SongEntry): string {
  return `${playlistDisplayName(playlist)} (${unitBadge(playlist.mem_unit)})`;
}
