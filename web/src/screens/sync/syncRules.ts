// The folder-sync rules as the sync page reads and shows them.

import { unitBadge } from "../shared/format";
import { playlistDisplayName } from "../shared/names";
import type { SongEntry } from "../shared/types";
import type { SyncReport, SyncRule } from "../../native/records";

export type { SyncReport, SyncRule } from "../../native/records";

// How many first names a warning or a notice shows.
const NAMES_SHOWN = 5;

function nameList(names: string[]): string {
  return `${names.slice(0, NAMES_SHOWN).join("、")}${names.length > NAMES_SHOWN ? "…" : ""}`;
}

export function syncReportNotice(report: SyncReport): string {
  const errors = report.errors.length;
  let notice = `同步完成：新增 ${report.added.length}，删除 ${report.deleted.length}，跳过 ${report.skipped.length}`;
  if (errors > 0) notice += `，失败 ${errors}`;
  // Songs the run would have deleted that were not confirmed stay on the player.
  const left = report.not_deleted ?? [];
  if (left.length > 0) notice += `；未经确认而保留 ${left.length} 首：${nameList(left)}`;
  return notice;
}

// The warning a dry run's report calls for: null when the run would delete nothing. The songs
// named are what the user confirms, and all that the run that follows may delete.
export function deletionWarning(report: SyncReport): string | null {
  const deleted = report.deleted;
  if (deleted.length === 0) return null;
  return `将从设备删除 ${deleted.length} 首：${nameList(deleted)}`;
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
