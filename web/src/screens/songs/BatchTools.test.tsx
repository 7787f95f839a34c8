import { act, configure, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Profiler } from "react";
import { describe, expect, it, vi } from "vitest";
import { useView } from "../../app/AppContext";
import { SETTINGS_KEY } from "../../app/settings";
import { useFakeShell } from "../testing/fakeShell";
import { song } from "../testing/fixtures";
import { renderWithApp, settle } from "../testing/renderWithApp";
import { SongsPage } from "./SongsPage";

// A loaded machine may take longer than the default second to render an answer.
configure({ asyncUtilTimeout: 5000 });

const shell = useFakeShell((fake) => {
  fake.respond("list_songs", (args) => (args.memUnit === 0 ? [song(1, "晴天"), song(2, "夜曲"), song(3, "Plain")] : []));
});
const row = (text: string) => screen.getByText(text).closest("tr")!;
const menu = () => document.querySelector(".batch-more-menu") as HTMLElement;
const dialog = () => document.querySelector(".batch-modal") as HTMLElement;
const openMenu = () => fireEvent.click(screen.getByText("更多"));
const chooseTool = (label: string) => {
  openMenu();
  fireEvent.click(within(menu()).getByText(label));
};
const slugPreview = (args: Record<string, unknown>) =>
  (args.items as { fileNo: number; memUnit: number; title: string }[]).map((item) => ({
    file_no: item.fileNo,
    mem_unit: item.memUnit,
    original: item.title,
    new_title: item.title === "Plain" ? "Plain" : `Py-${item.fileNo}`,
    changed: item.title !== "Plain",
  }));

describe("more menu", () => {
  it("shows the selection count, disables the selection tools without one and closes on Escape", async () => {
    await renderWithApp(<SongsPage />);
    openMenu();
    expect(within(menu()).getByText("仅选中（0）")).toBeTruthy();
    for (const label of ["转拼音", "去词", "修复编码"]) expect((within(menu()).getByText(label) as HTMLButtonElement).disabled).toBe(true);
    expect((within(menu()).getByText("全部转拼音") as HTMLButtonElement).disabled).toBe(false);
    await settle();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(menu()).toBeNull();

    fireEvent.click(row("晴天"));
    openMenu();
    expect(within(menu()).getByText("仅选中（1）")).toBeTruthy();
    openMenu(); // the button closes it again
    expect(menu()).toBeNull();
  });
});

describe("pinyin and strip runs", () => {
  it("previews the selection, runs the changed lines with progress and shows the outcome", async () => {
    shell.fake.respond("preview_slug", slugPreview);
    let finish: (value: unknown) => void = () => {};
    shell.fake.respond("batch_slug_songs", () => new Promise((resolve) => (finish = resolve)));
    const probe = await renderWithApp(<SongsPage />);
    fireEvent.click(row("夜曲"));
    fireEvent.click(row("Plain"));
    fireEvent.click(row("晴天"));
    chooseTool("转拼音");
    await waitFor(() => expect(dialog()).not.toBeNull());
    // List order, not click order.
    expect(shell.callsOf("preview_slug")).toEqual([
      {
        items: [
          { fileNo: 1, memUnit: 0, title: "晴天" },
          { fileNo: 2, memUnit: 0, title: "夜曲" },
          { fileNo: 3, memUnit: 0, title: "Plain" },
        ],
      },
    ]);
    expect(within(dialog()).getByText("转拼音（3 首歌曲）")).toBeTruthy();
    expect(within(dialog()).getByText("将更改 2 项（跳过 1 项无需处理）")).toBeTruthy();
    expect(within(dialog()).getByText("Py-1")).toBeTruthy();

    shell.fake.emit("rename-progress", { current: 9, total: 9, current_title: "x", phase: "转拼音" }); // not running yet
    fireEvent.click(within(dialog()).getByText("确认执行（2 项）"));
    expect(shell.callsOf("batch_slug_songs")).toEqual([
      {
        items: [
          { fileNo: 1, memUnit: 0, title: "晴天" },
          { fileNo: 2, memUnit: 0, title: "夜曲" },
        ],
      },
    ]);
    expect(within(dialog()).getByText("正在转拼音…")).toBeTruthy();
    expect(within(dialog()).getByText("0 / 2")).toBeTruthy();
    expect(dialog().querySelector(".modal-close")).toBeNull();
    act(() => shell.fake.emit("rename-progress", { current: 1, total: 2, current_title: "", phase: "转拼音" }));
    expect(within(dialog()).getByText("1 / 2")).toBeTruthy();
    expect(within(dialog()).getByText("50%").className).toContain("inside");
    expect(within(dialog()).getByText("下载")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(dialog()).not.toBeNull();

    await act(async () =>
      finish([
        { file_no: 1, mem_unit: 0, success: true, original: "晴天", new_title: "Py-1", error: "" },
        { file_no: 2, mem_unit: 0, success: false, original: "夜曲", new_title: "Py-2", error: "设备未连接" },
      ]),
    );
    await settle();
    expect(within(dialog()).getByText("部分失败：成功 1 项，失败 1 项")).toBeTruthy();
    expect(dialog().querySelector(".failure-lines")!.textContent).toBe("夜曲: 设备未连接");
    expect(probe.app.notice).toBe("转拼音有 1 项失败：\n夜曲: 设备未连接");
    expect(screen.getByText("删除")).toBeTruthy(); // the selection is cleared
    expect(shell.callsOf("list_songs")).toHaveLength(4); // reloaded
    fireEvent.click(within(dialog()).getByText("关闭"));
    expect(dialog()).toBeNull();
  });

  it("strips all songs with the stored custom words, not the unsaved ones", async () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ custom_stop_words: " 原唱 \n\n完整版" }));
    shell.fake.respond("preview_strip", slugPreview);
    shell.fake.respond("batch_strip_all_songs", () => [
      { file_no: 1, mem_unit: 0, success: true, original: "晴天", new_title: "晴", error: "" },
      { file_no: 3, mem_unit: 0, success: true, original: "Plain", new_title: "Plain", error: "无需去词" },
    ]);
    const probe = await renderWithApp(<SongsPage />);
    act(() => probe.app.updateSettings({ custom_stop_words: "不算" }));
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ custom_stop_words: "原唱\n完整版" }));
    fireEvent.click(row("晴天"));
    chooseTool("全部去词");
    await waitFor(() => expect(dialog()).not.toBeNull());
    expect(shell.callsOf("preview_strip")[0].customWords).toEqual(["原唱", "完整版"]);
    expect((shell.callsOf("preview_strip")[0].items as unknown[]).length).toBe(3);
    expect(within(dialog()).getByText("全部去词（3 首歌曲）")).toBeTruthy();
    fireEvent.click(within(dialog()).getByText("确认执行（2 项）"));
    expect(shell.callsOf("batch_strip_all_songs")).toEqual([{ customWords: ["原唱", "完整版"] }]);
    expect(within(dialog()).getByText("正在去词（全部）…")).toBeTruthy();
    expect(within(dialog()).getByText("0 / 3")).toBeTruthy();
    await waitFor(() => expect(within(dialog()).getByText("操作完成")).toBeTruthy());
    expect(within(dialog()).getByText("成功 2 项")).toBeTruthy();
    // The title follows the state: the running title does not stand above the outcome.
    expect(within(dialog()).queryByText("正在去词（全部）…")).toBeNull();
    expect(within(dialog()).getByText("去词（全部）完成")).toBeTruthy();
    expect(screen.getByText("删除 (1)")).toBeTruthy(); // a whole-list run keeps the selection
  });

  it("shows a preview failure as a notice only, and a run failure in the dialog and the notice", async () => {
    shell.fake.respond("preview_slug", () => {
      throw "invalid args";
    });
    const probe = await renderWithApp(<SongsPage />);
    chooseTool("全部转拼音");
    await waitFor(() => expect(probe.app.notice).toBe("转拼音预览失败：invalid args"));
    expect(dialog()).toBeNull();

    shell.fake.respond("preview_slug", slugPreview);
    shell.fake.respond("batch_slug_all_songs", () => {
      throw "设备未连接";
    });
    chooseTool("全部转拼音");
    await waitFor(() => expect(dialog()).not.toBeNull());
    fireEvent.click(within(dialog()).getByText("确认执行（2 项）"));
    await waitFor(() => expect(probe.app.notice).toBe("转拼音失败：设备未连接"));
    expect(within(dialog()).getByText("操作失败：失败 3 项")).toBeTruthy();
    expect(dialog().querySelector(".failure-lines")!.textContent).toBe("设备未连接");
  });

  it("draws a burst of progress events the way the window can show them: the latest of each frame", async () => {
    shell.fake.respond("preview_slug", slugPreview);
    let finish: (value: unknown) => void = () => {};
    shell.fake.respond("batch_slug_all_songs", () => new Promise((resolve) => (finish = resolve)));
    let draws = 0;
    await renderWithApp(
      <Profiler id="songs" onRender={() => void (draws += 1)}>
        <SongsPage />
      </Profiler>,
    );
    chooseTool("全部转拼音");
    await waitFor(() => expect(dialog()).not.toBeNull());
    fireEvent.click(within(dialog()).getByText("确认执行（2 项）"));
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
    try {
      const before = draws;
      // A whole-player run that skips most songs: each event comes as a task of its own.
      for (let current = 1; current <= 200; current += 1) {
        act(() => shell.fake.emit("rename-progress", { current, total: 200, current_title: "（跳过）", phase: "转拼音" }));
      }
      act(() => vi.advanceTimersToNextFrame());
      expect(draws - before).toBeLessThanOrEqual(2);
      expect(within(dialog()).getByText("200 / 200")).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
    await act(async () => finish([]));
  });

  it("does nothing for the whole-list tools on an empty list", async () => {
    shell.fake.respond("list_songs", () => []);
    await renderWithApp(<SongsPage />);
    chooseTool("全部转拼音");
    await settle();
    expect(shell.callsOf("preview_slug")).toEqual([]);
  });

  it("offers the whole-list tools only with a song to act on", async () => {
    shell.fake.respond("list_songs", () => []);
    await renderWithApp(<SongsPage />);
    openMenu();
    const disabled = (label: string) => (within(menu()).getByText(label) as HTMLButtonElement).disabled;
    expect([disabled("全部转拼音"), disabled("全部去词")]).toEqual([true, true]);
    // The repair scans the player itself, whatever the list holds.
    expect(disabled("修复所有编码")).toBe(false);
  });
});

describe("encoding repair", () => {
  it("ends the scan with a notice when nothing needs repair", async () => {
    let finish: (value: unknown) => void = () => {};
    shell.fake.respond("preview_repair_encoding", () => new Promise((resolve) => (finish = resolve)));
    const probe = await renderWithApp(<SongsPage />);
    chooseTool("修复所有编码");
    expect(within(dialog()).getByText("正在扫描编码错误…")).toBeTruthy();
    expect(within(dialog()).getByText("正在扫描设备存储…")).toBeTruthy();
    await act(async () => finish([]));
    expect(dialog()).toBeNull();
    expect(probe.app.notice).toBe("编码检测完成：所有歌曲编码正常，无需修复");
  });

  it("previews the marked songs and repairs the whole player", async () => {
    shell.fake.respond("preview_repair_encoding", () => [
      { file_no: 4, mem_unit: 1, original: "ÄãºÃ", new_title: "ÄãºÃ", changed: true },
    ]);
    shell.fake.respond("repair_all_songs_encoding", () => [
      { file_no: 0, mem_unit: 0, success: false, original: "", new_title: "", error: "列出 mem_unit 0 失败: timeout" },
      { file_no: 4, mem_unit: 1, success: true, original: "ÄãºÃ", new_title: "ÄãºÃ", error: "" },
    ]);
    const probe = await renderWithApp(<SongsPage />);
    chooseTool("修复所有编码");
    await waitFor(() => expect(within(dialog()).getByText("修复编码（1 首需修复）")).toBeTruthy());
    expect(within(dialog()).getByText("检测到 1 首编码错误")).toBeTruthy();
    expect(within(dialog()).getByText("[SD] ÄãºÃ")).toBeTruthy();
    fireEvent.click(within(dialog()).getByText("确认执行（1 项）"));
    expect(shell.callsOf("repair_all_songs_encoding")).toEqual([{}]);
    await waitFor(() => expect(probe.app.notice).toBe("编码修复完成：成功 1 项，失败 1 项\n(无标题): 列出 mem_unit 0 失败: timeout"));
    expect(within(dialog()).getByText("部分失败：成功 1 项，失败 1 项")).toBeTruthy();
  });

  it("closes the scan on failure", async () => {
    shell.fake.respond("preview_repair_encoding", () => {
      throw "设备未连接";
    });
    const probe = await renderWithApp(<SongsPage />);
    chooseTool("修复所有编码");
    await waitFor(() => expect(probe.app.notice).toBe("编码检测失败：设备未连接"));
    expect(dialog()).toBeNull();
  });

  it("repairs the selection after the confirm card, without a preview", async () => {
    shell.fake.respond("repair_selected_encoding", (args) =>
      (args.items as { fileNo: number; title: string }[]).map((item) => ({
        file_no: item.fileNo,
        mem_unit: 0,
        success: true,
        original: item.title,
        new_title: item.title,
        error: "",
      })),
    );
    await renderWithApp(<SongsPage />);
    fireEvent.click(row("夜曲"));
    fireEvent.click(row("晴天"));
    chooseTool("修复编码");
    expect(screen.getByText("将修复 2 首选中歌曲的中文编码（清 bit 0，恢复正确显示）。继续？")).toBeTruthy();
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(within(dialog()).getByText("操作完成")).toBeTruthy());
    expect(shell.callsOf("preview_repair_encoding")).toEqual([]);
    expect(shell.callsOf("repair_selected_encoding")).toEqual([
      {
        items: [
          { fileNo: 1, memUnit: 0, title: "晴天" },
          { fileNo: 2, memUnit: 0, title: "夜曲" },
        ],
      },
    ]);
    expect(screen.getByText("删除")).toBeTruthy();
  });

  it("drops an answer that arrives after the page went away", async () => {
    let finish: (value: unknown) => void = () => {};
    shell.fake.respond("preview_repair_encoding", () => new Promise((resolve) => (finish = resolve)));
    function Host() {
      return useView().route === "about" ? null : <SongsPage />;
    }
    const probe = await renderWithApp(<Host />);
    chooseTool("修复所有编码");
    act(() => probe.app.navigate("about"));
    expect(document.querySelector(".songs-pane")).toBeNull();
    await act(async () => finish([]));
    expect(probe.app.notice).toBeNull();
  });
});
