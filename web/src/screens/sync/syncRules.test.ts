import { describe, expect, it } from "vitest";
import { playlist } from "../testing/fixtures";
import { decodeAnswer } from "../../native/answers";
import { deletionWarning as warningOfReport, playlistChoiceLabel, ruleDetails, syncReportNotice as noticeOfReport, type SyncRule } from "./syncRules";

// The rules and reports as the page reads them from the answers.
const normalizeRules = (answer: unknown) => decodeAnswer("list_sync_rules", answer);
const deletionWarning = (report: unknown) => warningOfReport(decodeAnswer("run_sync", report));
const syncReportNotice = (report: unknown) => noticeOfReport(decodeAnswer("run_sync", report));

const rule = (extra: Partial<SyncRule> = {}): SyncRule => ({ id: "a", local_path: "D:\\Music", mem_unit: 0, playlist_file_no: null, last_sync_at: null, ...extra });

describe("sync rules", () => {
  it("warns of a plan's deletions with the count and the first five names", () => {
    const names = (n: number) => Array.from({ length: n }, (_, i) => `${i + 1}.mp3`);
    const cases: [unknown, string | null][] = [
      [{ added: ["x.mp3"], deleted: [], skipped: [], errors: [] }, null],
      [{ deleted: names(1) }, "将从设备删除 1 首：1.mp3"],
      [{ deleted: names(5) }, "将从设备删除 5 首：1.mp3、2.mp3、3.mp3、4.mp3、5.mp3"],
      [{ deleted: names(21) }, "将从设备删除 21 首：1.mp3、2.mp3、3.mp3、4.mp3、5.mp3…"],
      [null, null],
      [{ deleted: "a.mp3" }, null],
    ];
    for (const [report, warning] of cases) expect(deletionWarning(report)).toBe(warning);
  });

  it("reads the answer, leaving out what cannot be a rule", () => {
    expect(
      normalizeRules([
        { id: "a", local_path: "D:\\Music", mem_unit: 1, playlist_file_no: 0, last_sync_at: 1700000000 },
        { id: "", local_path: "x" },
        null,
        { id: "b", local_path: 5, mem_unit: -1, playlist_file_no: "7", last_sync_at: null },
      ]),
    ).toEqual([
      { id: "a", local_path: "D:\\Music", mem_unit: 1, playlist_file_no: 0, last_sync_at: 1700000000 },
      { id: "b", local_path: "", mem_unit: 0, playlist_file_no: null, last_sync_at: null },
    ]);
    expect(normalizeRules({ not: "a list" })).toEqual([]);
  });

  it.each([
    [{ added: ["a", "b"], deleted: ["c"], skipped: [], errors: [] }, "同步完成：新增 2，删除 1，跳过 0"],
    [{ added: [], deleted: [], skipped: ["x"], errors: ["上传 y 失败: z", "删除 w 失败: v"] }, "同步完成：新增 0，删除 0，跳过 1，失败 2"],
    [null, "同步完成：新增 0，删除 0，跳过 0"],
    [{ added: [], deleted: ["s9.mp3"], skipped: [], errors: [], not_deleted: [] }, "同步完成：新增 0，删除 1，跳过 0"],
    [
      { added: [], deleted: ["s9.mp3"], skipped: [], errors: ["x"], not_deleted: ["1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3", "6.mp3"] },
      "同步完成：新增 0，删除 1，跳过 0，失败 1；未经确认而保留 6 首：1.mp3、2.mp3、3.mp3、4.mp3、5.mp3…",
    ],
  ])("the notice of %o", (report, notice) => {
    expect(syncReportNotice(report)).toBe(notice);
  });

  it("shows the playlist and the last run only when set", () => {
    expect(ruleDetails(rule())).toEqual([]);
    expect(ruleDetails(rule({ playlist_file_no: 0 }))).toEqual(["歌单 #0"]);
    const stamp = 1700000000;
    expect(ruleDetails(rule({ playlist_file_no: 12, last_sync_at: stamp }))).toEqual([
      "歌单 #12",
      `· 上次同步 ${new Date(stamp * 1000).toLocaleString("zh-CN")}`,
    ]);
    expect(ruleDetails(rule({ last_sync_at: 0 }))[0]).toBe(`· 上次同步 ${new Date(0).toLocaleString("zh-CN")}`);
  });

  it("names a playlist choice with its unit", () => {
    expect(playlistChoiceLabel(playlist(9, "跑步", 1))).toBe("跑步 (SD 卡)");
    expect(playlistChoiceLabel({ ...playlist(3, ""), name: "D:\\Mix.PLS" })).toBe("Mix (内置)");
  });
});
