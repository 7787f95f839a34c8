import { act, configure, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { playlist } from "../testing/fixtures";
import { renderWithApp, settle } from "../testing/renderWithApp";
import { SyncPage } from "./SyncPage";

// A loaded machine may take longer than the default second to render an answer.
configure({ asyncUtilTimeout: 5000 });

type Rule = { id: string; local_path: string; mem_unit: number; playlist_file_no: number | null; last_sync_at: number | null };

let stored: Rule[] = [];
const shell = useFakeShell((fake) => {
  stored = [
    { id: "r1", local_path: "D:\\Music", mem_unit: 0, playlist_file_no: null, last_sync_at: null },
    { id: "r2", local_path: "E:\\歌曲", mem_unit: 1, playlist_file_no: 7, last_sync_at: 1700000000 },
  ];
  fake.respond("list_sync_rules", () => stored.map((rule) => ({ ...rule })));
  fake.respond("delete_sync_rule", (args) => {
    stored = stored.filter((rule) => rule.id !== args.id);
    return null;
  });
  fake.respond("add_sync_rule", (args) => {
    stored.push({ id: `r${stored.length + 1}`, local_path: args.localPath as string, mem_unit: args.memUnit as number, playlist_file_no: args.playlistFileNo as number | null, last_sync_at: null });
    return null;
  });
});
const noDeletion = { added: [], deleted: [], skipped: [], errors: [] };
const card = (path: string) => screen.getByText(path).closest(".sync-rule-card") as HTMLElement;
const dialog = () => document.querySelector(".sync-add-modal") as HTMLElement;

describe("sync page", () => {
  it("lists the rules with their unit, playlist and last run", async () => {
    await renderWithApp(<SyncPage />);
    expect(shell.callsOf("list_sync_rules")).toEqual([{}]);
    expect(screen.getByText("2 条规则")).toBeTruthy();
    // A rule without playlist and never run shows only its unit badge.
    expect(within(card("D:\\Music")).queryByText(/歌单|上次同步/)).toBeNull();
    expect(within(card("D:\\Music")).getByText("内置")).toBeTruthy();
    expect(within(card("E:\\歌曲")).getByText("SD 卡")).toBeTruthy();
    expect(within(card("E:\\歌曲")).getByText("歌单 #7")).toBeTruthy();
    expect(within(card("E:\\歌曲")).getByText(`· 上次同步 ${new Date(1700000000 * 1000).toLocaleString("zh-CN")}`)).toBeTruthy();
  });

  it("says how to begin when there are no rules, and keeps the list when loading fails", async () => {
    stored = [];
    const probe = await renderWithApp(<SyncPage />);
    expect(screen.getByText('暂无同步规则，点击"添加规则"创建')).toBeTruthy();
    expect(screen.getByText("镜像同步：本地文件夹为主，设备完全镜像本地内容")).toBeTruthy();
    shell.fake.respond("list_sync_rules", () => {
      throw "读取失败";
    });
    fireEvent.click(screen.getByText("刷新"));
    await waitFor(() => expect(probe.app.notice).toBe("加载同步规则失败: 读取失败"));
    expect(screen.getByText("0 条规则")).toBeTruthy();
  });

  it("runs one rule at a time, then reloads the rules and the storage", async () => {
    let finish: (value: unknown) => void = () => {};
    shell.fake.respond("run_sync", (args) =>
      args.dryRun ? noDeletion : new Promise((resolve) => (finish = resolve)),
    );
    shell.fake.respond("get_storage", (args) => ({ mem_unit: args.memUnit, present: true, size: 8, used: 1, free: 7, size_formatted: "" }));
    const probe = await renderWithApp(<SyncPage />);
    const storageReads = shell.callsOf("get_storage").length;
    fireEvent.click(within(card("D:\\Music")).getByText("同步"));
    // A plan without deletions runs at once, with no card.
    await waitFor(() =>
      expect(shell.callsOf("run_sync")).toEqual([
        { ruleId: "r1", dryRun: true },
        { ruleId: "r1", confirmedDeletes: [] },
      ]),
    );
    expect(document.querySelector(".confirm-card")).toBeNull();
    expect(within(card("D:\\Music")).getByText("同步中…")).toBeTruthy();
    for (const button of document.querySelectorAll(".sync-rule-card button")) expect((button as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finish({ added: ["a.mp3", "b.mp3"], deleted: ["c.mp3"], skipped: [], errors: [] }));
    await settle();
    expect(probe.app.notice).toBe("同步完成：新增 2，删除 1，跳过 0");
    expect(shell.callsOf("list_sync_rules")).toHaveLength(2);
    expect(shell.callsOf("get_storage").slice(storageReads)).toEqual([{ memUnit: 0 }, { memUnit: 1 }]);
    expect(within(card("D:\\Music")).getByText("同步")).toBeTruthy();
    expect((within(card("D:\\Music")).getByText("同步") as HTMLButtonElement).disabled).toBe(false);

    shell.fake.respond("run_sync", () => {
      throw "同步规则不存在";
    });
    fireEvent.click(within(card("E:\\歌曲")).getByText("同步"));
    await waitFor(() => expect(probe.app.notice).toBe("同步失败: 同步规则不存在"));
    expect((within(card("E:\\歌曲")).getByText("同步") as HTMLButtonElement).disabled).toBe(false);
  });

  it("asks before a run that would delete songs, and runs it only on 确定", async () => {
    const names = ["a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "g.mp3"];
    shell.fake.respond("run_sync", (args) =>
      args.dryRun
        ? { added: ["n.mp3"], deleted: names, skipped: [], errors: [] }
        : { added: ["n.mp3"], deleted: names, skipped: [], errors: [] },
    );
    const probe = await renderWithApp(<SyncPage />);
    fireEvent.click(within(card("D:\\Music")).getByText("同步"));
    await waitFor(() => expect(screen.getByText("将从设备删除 7 首：a.mp3、b.mp3、c.mp3、d.mp3、e.mp3…")).toBeTruthy());
    expect(screen.getByText("同步将删除歌曲")).toBeTruthy();
    expect(shell.callsOf("run_sync")).toEqual([{ ruleId: "r1", dryRun: true }]);
    // The card holds the run: the rule is not marked running meanwhile.
    expect(within(card("D:\\Music")).getByText("同步")).toBeTruthy();

    fireEvent.click(screen.getByText("取消"));
    await settle();
    expect(shell.callsOf("run_sync")).toEqual([{ ruleId: "r1", dryRun: true }]);
    expect(screen.queryByText("同步将删除歌曲")).toBeNull();

    fireEvent.click(within(card("D:\\Music")).getByText("同步"));
    await waitFor(() => expect(screen.getByText("同步将删除歌曲")).toBeTruthy());
    fireEvent.click(screen.getByText("确定"));
    await waitFor(() => expect(probe.app.notice).toBe("同步完成：新增 1，删除 7，跳过 0"));
    expect(shell.callsOf("run_sync")).toEqual([
      { ruleId: "r1", dryRun: true },
      { ruleId: "r1", dryRun: true },
      { ruleId: "r1", confirmedDeletes: names },
    ]);
  });

  it("runs with the deletions it confirmed, and tells which songs the run left", async () => {
    shell.fake.respond("run_sync", (args) =>
      args.dryRun
        ? { added: [], deleted: ["s9.mp3"], skipped: ["s1.mp3", "s2.mp3"], errors: [] }
        : { added: [], deleted: ["s9.mp3"], skipped: [], errors: [], not_deleted: ["s1.mp3", "s2.mp3"] },
    );
    const probe = await renderWithApp(<SyncPage />);
    fireEvent.click(within(card("D:\\Music")).getByText("同步"));
    await waitFor(() => expect(screen.getByText("将从设备删除 1 首：s9.mp3")).toBeTruthy());
    fireEvent.click(screen.getByText("确定"));
    await waitFor(() => expect(probe.app.notice).toBe("同步完成：新增 0，删除 1，跳过 0；未经确认而保留 2 首：s1.mp3、s2.mp3"));
    expect(shell.callsOf("run_sync")).toEqual([
      { ruleId: "r1", dryRun: true },
      { ruleId: "r1", confirmedDeletes: ["s9.mp3"] },
    ]);
  });

  it("names every song when few would be deleted, and stops when the plan fails", async () => {
    shell.fake.respond("run_sync", () => ({ added: [], deleted: ["旧歌.mp3"], skipped: [], errors: [] }));
    const probe = await renderWithApp(<SyncPage />);
    fireEvent.click(within(card("E:\\歌曲")).getByText("同步"));
    await waitFor(() => expect(screen.getByText("将从设备删除 1 首：旧歌.mp3")).toBeTruthy());
    fireEvent.click(screen.getByText("取消"));
    await settle();

    shell.fake.respond("run_sync", () => {
      throw "该规则正在同步";
    });
    fireEvent.click(within(card("E:\\歌曲")).getByText("同步"));
    await waitFor(() => expect(probe.app.notice).toBe("同步失败: 该规则正在同步"));
    expect(screen.queryByText("同步将删除歌曲")).toBeNull();
    expect(shell.callsOf("run_sync")).toEqual([
      { ruleId: "r2", dryRun: true },
      { ruleId: "r2", dryRun: true },
    ]);
  });

  it("deletes a rule after the confirm card, and shows a failure", async () => {
    const probe = await renderWithApp(<SyncPage />);
    fireEvent.click(within(card("D:\\Music")).getByText("删除"));
    expect(screen.getByText("删除同步规则")).toBeTruthy();
    expect(screen.getByText("确认删除此同步规则？此操作不可撤销。")).toBeTruthy();
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(screen.getByText("1 条规则")).toBeTruthy());
    expect(shell.callsOf("delete_sync_rule")).toEqual([{ id: "r1" }]);
    expect(screen.queryByText("D:\\Music")).toBeNull();

    shell.fake.respond("delete_sync_rule", () => {
      throw "写入配置失败: denied (os error 5)";
    });
    fireEvent.click(within(card("E:\\歌曲")).getByText("删除"));
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(probe.app.notice).toBe("删除规则失败: 写入配置失败: denied (os error 5)"));
    expect(screen.getByText("E:\\歌曲")).toBeTruthy();
  });

  it("adds a rule with a browsed folder, a unit and a playlist of either unit", async () => {
    shell.fake.respond("list_playlists", (args) => (args.memUnit === 0 ? [playlist(5, "通勤")] : [playlist(5, "跑步", 1)]));
    shell.fake.native.dialog.open = (options) => {
      expect(options).toMatchObject({ directory: true, multiple: false });
      return Promise.resolve("C:\\Users\\me\\Music");
    };
    const probe = await renderWithApp(<SyncPage />);
    await act(() => probe.app.reloadPlaylists());
    fireEvent.click(screen.getByText("+ 添加规则"));
    const add = within(dialog()).getByText("添加") as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.change(within(dialog()).getByPlaceholderText("选择或输入文件夹路径"), { target: { value: "   " } });
    expect(add.disabled).toBe(true);
    fireEvent.click(within(dialog()).getByText("浏览"));
    await waitFor(() => expect((within(dialog()).getByPlaceholderText("选择或输入文件夹路径") as HTMLInputElement).value).toBe("C:\\Users\\me\\Music"));
    fireEvent.click(within(dialog()).getByText("SD 卡"));
    const select = within(dialog()).getByRole("combobox") as HTMLSelectElement;
    expect([...select.options].map((option) => option.text)).toEqual(["不同步到歌单", "通勤 (内置)", "跑步 (SD 卡)"]);
    fireEvent.change(select, { target: { value: "1:5" } });
    const playlistReads = shell.callsOf("list_playlists").length;
    fireEvent.click(add);
    await waitFor(() => expect(probe.app.notice).toBe("同步规则已添加"));
    expect(shell.callsOf("add_sync_rule")).toEqual([{ localPath: "C:\\Users\\me\\Music", memUnit: 1, playlistFileNo: 5 }]);
    expect(dialog()).toBeNull();
    await waitFor(() => expect(screen.getByText("3 条规则")).toBeTruthy());
    expect(shell.callsOf("list_playlists").length).toBeGreaterThan(playlistReads);
  });

  it("sends a trimmed path without playlist, and keeps the dialog open on failure", async () => {
    shell.fake.respond("add_sync_rule", () => {
      throw "创建配置目录失败: denied";
    });
    shell.fake.native.dialog.open = () => Promise.reject("dialog gone");
    const probe = await renderWithApp(<SyncPage />);
    fireEvent.click(screen.getByText("+ 添加规则"));
    fireEvent.click(within(dialog()).getByText("浏览"));
    await waitFor(() => expect(probe.app.notice).toBe("选择文件夹失败: dialog gone"));
    fireEvent.change(within(dialog()).getByPlaceholderText("选择或输入文件夹路径"), { target: { value: "  D:\\新歌  " } });
    fireEvent.click(within(dialog()).getByText("添加"));
    await waitFor(() => expect(probe.app.notice).toBe("添加失败: 创建配置目录失败: denied"));
    expect(shell.callsOf("add_sync_rule")).toEqual([{ localPath: "D:\\新歌", memUnit: 0, playlistFileNo: null }]);
    expect(dialog()).not.toBeNull();
    expect((within(dialog()).getByText("添加") as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(within(dialog()).getByText("取消"));
    expect(dialog()).toBeNull();
  });

  it("leaves the path as it was when the folder dialog is cancelled", async () => {
    await renderWithApp(<SyncPage />);
    fireEvent.click(screen.getByText("+ 添加规则"));
    fireEvent.change(within(dialog()).getByPlaceholderText("选择或输入文件夹路径"), { target: { value: "D:\\旧" } });
    fireEvent.click(within(dialog()).getByText("浏览"));
    await settle();
    expect((within(dialog()).getByPlaceholderText("选择或输入文件夹路径") as HTMLInputElement).value).toBe("D:\\旧");
  });
});
