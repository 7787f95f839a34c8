import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Profiler } from "react";
import { describe, expect, it, vi } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { playlist, song } from "../testing/fixtures";
import { renderWithApp, settle, type Probe } from "../testing/renderWithApp";
import { SongsPage } from "./SongsPage";

const shell = useFakeShell((fake) => {
  fake.respond("list_songs", (args) =>
    args.memUnit === 0 ? [song(1, "晴天"), song(2, ""), song(3, "夜曲")] : [song(1, "Yesterday", { mem_unit: 1 })],
  );
});
// How often the page itself is drawn: each drawing calls its list's hook once.
const pageDrawings = vi.hoisted(() => ({ count: 0 }));
vi.mock("../shared/useEntryList", async (importOriginal) => {
  const real = await importOriginal<typeof import("../shared/useEntryList")>();
  return {
    ...real,
    useEntryList: (...args: Parameters<typeof real.useEntryList>) => {
      pageDrawings.count += 1;
      return real.useEntryList(...args);
    },
  };
});
const row = (text: string) => screen.getByText(text).closest("tr")!;

describe("songs page", () => {
  it("lists both units with their forms", async () => {
    await renderWithApp(<SongsPage />);
    expect(shell.callsOf("list_songs")).toEqual([{ memUnit: 0 }, { memUnit: 1 }]);
    expect(screen.getByText("4 / 4")).toBeTruthy();
    const nameless = row("track2");
    expect(within(nameless).getByText("3:02")).toBeTruthy();
    expect(within(nameless).getByText("128kbps")).toBeTruthy();
    expect(within(row("Yesterday")).getByText("SD 卡")).toBeTruthy();
  });

  it.each([
    ["a notice", (app: Probe["app"]) => app.notify("删除成功")],
    ["a playing song", (app: Probe["app"]) => void app.playSong(song(1, "晴天"))],
    ["the storage bar", (app: Probe["app"]) => void app.refreshStorage()],
    ["the playlist cache", (app: Probe["app"]) => void app.reloadPlaylists()],
  ])("is not drawn again for %s", async (_change, change) => {
    shell.fake.respond("list_playlists", () => [playlist(7, "新歌单")]);
    shell.fake.respond("get_storage", (args) => ({ mem_unit: args.memUnit, present: true, size: 8, used: 1, free: 7, size_formatted: "" }));
    let commits = 0;
    const probe = await renderWithApp(
      <Profiler id="songs" onRender={() => void (commits += 1)}>
        <SongsPage />
      </Profiler>,
    );
    await screen.findByText("晴天");
    const before = commits;
    await act(async () => change(probe.app));
    await settle();
    expect(commits).toBe(before);
  });

  it("shows how far the player's walk has come while the list loads", async () => {
    let answer!: (songs: unknown) => void;
    shell.fake.respond("list_songs", (args) =>
      args.memUnit === 0 ? new Promise((resolve) => (answer = resolve)) : [song(1, "Yesterday", { mem_unit: 1 })],
    );
    await renderWithApp(<SongsPage />);
    expect(screen.getByText("加载中…")).toBeTruthy();
    // The card is asked while the memory's walk runs, so its walk follows at once.
    expect(shell.callsOf("list_songs")).toEqual([{ memUnit: 0 }, { memUnit: 1 }]);
    expect(document.querySelector(".listing-progress")).toBeNull();
    const drawn = pageDrawings.count;
    act(() => shell.fake.emit("listing-progress", { mem_unit: 0, read: 50, total: 3000 }));
    act(() => shell.fake.emit("listing-progress", { mem_unit: 0, read: 1200, total: 3000 }));
    expect(screen.getByText("内置：已读取 1200 / 3000")).toBeTruthy();
    // A new figure redraws the bar alone: the page's work would slow the walk it waits for.
    expect(pageDrawings.count).toBe(drawn);
    const fill = document.querySelector(".listing-progress .progress-fill") as HTMLElement;
    expect(fill.style.width).toBe("40%");
    // Its steps come often enough to move it; a transition would draw every frame in between.
    expect(fill.classList.contains("streaming")).toBe(true);
    // A malformed event changes nothing.
    act(() => shell.fake.emit("listing-progress", { mem_unit: 0, read: "x", total: 0 }));
    expect(screen.getByText("内置：已读取 1200 / 3000")).toBeTruthy();
    await act(async () => answer([song(1, "晴天")]));
    await screen.findByText("晴天");
    expect(document.querySelector(".listing-progress")).toBeNull();
    // Events after the list is in show nothing.
    act(() => shell.fake.emit("listing-progress", { mem_unit: 1, read: 50, total: 3000 }));
    expect(document.querySelector(".listing-progress")).toBeNull();
  });

  it("shows a failed listing in the list's place and lists again on 重试", async () => {
    let failing = true;
    shell.fake.respond("list_songs", (args) => {
      if (args.memUnit === 0 && failing) throw "parse error: parse_rio_file: buffer too short (got 64, need 2048)";
      return args.memUnit === 0 ? [song(1, "晴天")] : [song(1, "Yesterday", { mem_unit: 1 })];
    });
    await renderWithApp(<SongsPage />);
    // Not the SD card's songs alone, as if they were all of them.
    expect(screen.getByText("加载失败：parse error: parse_rio_file: buffer too short (got 64, need 2048)")).toBeTruthy();
    expect(screen.queryByText("Yesterday")).toBeNull();

    failing = false;
    fireEvent.click(screen.getByText("重试"));
    await screen.findByText("晴天");
    expect(screen.getByText("Yesterday")).toBeTruthy();
    expect(screen.queryByText("重试")).toBeNull();
  });

  it("lists the internal memory alone when only the SD card fails", async () => {
    shell.fake.respond("list_songs", (args) => {
      if (args.memUnit === 1) throw "device error: no card";
      return [song(1, "晴天")];
    });
    await renderWithApp(<SongsPage />);
    expect(screen.getByText("晴天")).toBeTruthy();
    expect(screen.queryByText("重试")).toBeNull();
  });

  it("shows blanks for a malformed listing instead of failing", async () => {
    shell.fake.respond("list_songs", (args) => (args.memUnit === 0 ? [null, { title: 5, name: null, size: "big" }] : { not: "a list" }));
    await renderWithApp(<SongsPage />);
    expect(screen.getAllByText("(无标题)")).toHaveLength(2);
    expect(screen.getByText("2 / 2")).toBeTruthy();
  });

  it("filters and says when nothing matches", async () => {
    await renderWithApp(<SongsPage />);
    fireEvent.change(screen.getByPlaceholderText("搜索…"), { target: { value: "YESTER" } });
    expect(screen.getByText("1 / 4")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("搜索…"), { target: { value: "不存在" } });
    expect(screen.getByText("无匹配项")).toBeTruthy();
  });

  it("deletes the selected songs one by one and counts failures", async () => {
    shell.fake.respond("delete_song", (args) => {
      if (args.fileNo === 3) throw "device error: busy";
      return null;
    });
    const probe = await renderWithApp(<SongsPage />);
    fireEvent.click(screen.getByText("全选"));
    fireEvent.click(row("Yesterday")); // toggles it off again
    expect(screen.getByText("删除 (3)")).toBeTruthy();
    fireEvent.click(screen.getByText("删除 (3)"));
    expect(screen.getByText("确认删除选中的 3 首歌曲？此操作不可撤销。")).toBeTruthy();
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(probe.app.notice).toBe("删除完成：成功 2 项，失败 1 项"));
    expect(shell.callsOf("delete_song")).toEqual([
      { fileNo: 1, memUnit: 0 },
      { fileNo: 2, memUnit: 0 },
      { fileNo: 3, memUnit: 0 },
    ]);
    expect(shell.callsOf("list_songs")).toHaveLength(4);
    expect(screen.getByText("删除")).toBeTruthy();
  });

  it("adds the chosen songs to a playlist of the cache", async () => {
    shell.fake.respond("list_playlists", (args) => (args.memUnit === 1 ? [playlist(9, "跑步")] : []));
    const probe = await renderWithApp(<SongsPage />);
    await act(() => probe.app.reloadPlaylists());
    fireEvent.click(row("晴天"));
    fireEvent.click(row("夜曲"));
    fireEvent.click(screen.getByText("加入歌单 (2)"));
    fireEvent.click(screen.getByText("跑步"));
    await waitFor(() => expect(probe.app.notice).toBe("加入歌单完成：成功 2 项"));
    expect(shell.callsOf("add_song_to_playlist")).toEqual([
      { songFileNo: 1, songMemUnit: 0, playlistFileNo: 9, playlistMemUnit: 1 },
      { songFileNo: 3, songMemUnit: 0, playlistFileNo: 9, playlistMemUnit: 1 },
    ]);
    expect(screen.getByText("加入歌单")).toBeTruthy();
  });

  it("renames through the context menu, and sends nothing for the same title", async () => {
    const probe = await renderWithApp(<SongsPage />);
    fireEvent.contextMenu(row("晴天"), { clientX: 5000, clientY: 5000 });
    const menu = document.querySelector(".context-menu") as HTMLElement;
    expect(menu.style.left).toBe(`${window.innerWidth - 200}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 280}px`);
    fireEvent.click(within(menu).getByText("重命名"));
    const input = screen.getByPlaceholderText("输入新的歌曲标题") as HTMLInputElement;
    expect(input.value).toBe("晴天");
    fireEvent.change(input, { target: { value: "  晴天 " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(screen.queryByPlaceholderText("输入新的歌曲标题")).toBeNull();
    expect(shell.callsOf("rename_song")).toEqual([]);

    fireEvent.contextMenu(row("晴天"));
    fireEvent.click(within(document.querySelector(".context-menu") as HTMLElement).getByText("重命名"));
    fireEvent.change(screen.getByPlaceholderText("输入新的歌曲标题"), { target: { value: " 晴天 (Live) " } });
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(probe.app.notice).toBe("已重命名"));
    expect(shell.callsOf("rename_song")).toEqual([{ fileNo: 1, memUnit: 0, newTitle: "晴天 (Live)" }]);
  });

  it("says what a title past 64 bytes keeps, and lists the stored title after the rename", async () => {
    const long = "很长的歌名".repeat(40);
    const stored = long.slice(0, 21);
    let renamed = false;
    shell.fake.respond("rename_song", () => {
      renamed = true;
      return null;
    });
    shell.fake.respond("list_songs", (args) => (args.memUnit === 0 ? [song(1, renamed ? stored : "晴天")] : []));
    const probe = await renderWithApp(<SongsPage />);
    fireEvent.contextMenu(row("晴天"));
    fireEvent.click(within(document.querySelector(".context-menu") as HTMLElement).getByText("重命名"));
    const dialog = document.querySelector(".rename-modal") as HTMLElement;
    expect(within(dialog).getByText("6 / 64 字节")).toBeTruthy();
    expect(dialog.querySelector(".rename-kept")).toBeNull();
    fireEvent.change(screen.getByPlaceholderText("输入新的歌曲标题"), { target: { value: long } });
    expect(within(dialog).getByText("600 / 64 字节")).toBeTruthy();
    expect(dialog.querySelector(".rename-kept-title")?.textContent).toBe(stored);
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(probe.app.notice).toBe("已重命名"));
    expect(shell.callsOf("rename_song")).toEqual([{ fileNo: 1, memUnit: 0, newTitle: long }]);
    await waitFor(() => expect(screen.getByText(stored)).toBeTruthy());
    expect(shell.callsOf("list_songs")).toHaveLength(4);
  });

  it("shows the download hint and the delete failure text", async () => {
    shell.fake.respond("delete_song", () => {
      throw "设备未连接";
    });
    const probe = await renderWithApp(<SongsPage />);
    fireEvent.contextMenu(row("track2"));
    fireEvent.click(screen.getByText("下载到本地"));
    expect(probe.app.notice).toBe("下载功能：请用 track2.mp3");
    expect(document.querySelector(".context-menu")).toBeNull();

    fireEvent.contextMenu(row("夜曲"));
    fireEvent.click(within(document.querySelector(".context-menu") as HTMLElement).getByText("删除"));
    expect(screen.getByText('确认删除 "夜曲"？此操作不可撤销。')).toBeTruthy();
    fireEvent.click(screen.getByText("确认"));
    await waitFor(() => expect(probe.app.notice).toBe("删除失败: 设备未连接"));
  });

  it("closes the context menu on a click elsewhere, but not on the click that opened it", async () => {
    await renderWithApp(<SongsPage />);
    fireEvent.contextMenu(row("晴天"));
    fireEvent.click(window);
    expect(document.querySelector(".context-menu")).not.toBeNull();
    await settle();
    fireEvent.click(document.body);
    expect(document.querySelector(".context-menu")).toBeNull();
  });

  it("pages by 10 and returns to the first page when the search changes", async () => {
    shell.fake.respond("list_songs", (args) =>
      args.memUnit === 0 ? Array.from({ length: 25 }, (_, i) => song(i + 1, `歌${String(i + 1).padStart(2, "0")}`)) : [],
    );
    const probe = await renderWithApp(<SongsPage />);
    expect(document.querySelector(".pagination")).toBeNull();
    act(() => probe.app.togglePaginate());
    expect(screen.getByText("1 / 3")).toBeTruthy();
    expect(document.querySelectorAll("tbody tr:not(.spacer)")).toHaveLength(10);
    expect((screen.getByText("上一页") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText("下一页"));
    fireEvent.click(screen.getByText("下一页"));
    expect(screen.getByText("3 / 3")).toBeTruthy();
    expect(document.querySelectorAll("tbody tr:not(.spacer)")).toHaveLength(5);
    expect((screen.getByText("下一页") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("搜索…"), { target: { value: "歌1" } });
    expect(screen.getByText("10 / 25")).toBeTruthy();
    expect(document.querySelector(".pagination")).toBeNull(); // one page only
    fireEvent.change(screen.getByPlaceholderText("搜索…"), { target: { value: "" } });
    expect(screen.getByText("1 / 3")).toBeTruthy();
  });

  it("moves the highlight with the arrow keys", async () => {
    await renderWithApp(<SongsPage />);
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: "ArrowDown" });
    // Sorted by name in Chinese order: 晴天, 夜曲, track2, Yesterday.
    const active = () => [...document.querySelectorAll("tr.active")].map((tr) => tr.textContent);
    expect(active()).toEqual([expect.stringContaining("夜曲")]);
    fireEvent.keyDown(window, { key: "ArrowUp" });
    fireEvent.keyDown(window, { key: "ArrowUp" });
    expect(active()).toEqual([expect.stringContaining("晴天")]);
  });

  describe("a reload keeps the place in the list", () => {
    const many = (count: number) => Array.from({ length: count }, (_, i) => song(i + 1, `歌${String(i + 1).padStart(3, "0")}`));
    const reload = async () => {
      fireEvent.click(screen.getByTitle("刷新"));
      await settle();
    };

    it.each([
      ["same length", 60, 467, 467],
      ["shorter list", 30, 467, 31 * 28 - 600],
      ["list gone short of a screen", 5, 467, 0],
    ])("scroll: %s", async (_, after, scrolled, kept) => {
      let count = 60;
      shell.fake.respond("list_songs", (args) => (args.memUnit === 0 ? many(count) : []));
      await renderWithApp(<SongsPage />);
      const box = () => document.querySelector(".table-scroll") as HTMLDivElement;
      box().scrollTop = scrolled;
      fireEvent.scroll(box());
      count = after;
      await reload();
      expect(box().scrollTop).toBe(kept);
      // The drawn rows follow the kept position.
      const first = document.querySelector("tbody tr:not(.spacer)")?.textContent ?? "";
      if (kept > 0) expect(first).toContain(`歌${String(Math.floor(kept / 28) - 5 + 1).padStart(3, "0")}`);
    });

    it.each([
      ["same length", 25, "3 / 3"],
      ["fewer pages", 15, "2 / 2"],
      ["one page", 4, null],
    ])("page: %s", async (_, after, pageText) => {
      let count = 25;
      shell.fake.respond("list_songs", (args) => (args.memUnit === 0 ? many(count) : []));
      const probe = await renderWithApp(<SongsPage />);
      act(() => probe.app.togglePaginate());
      fireEvent.click(screen.getByText("下一页"));
      fireEvent.click(screen.getByText("下一页"));
      expect(screen.getByText("3 / 3")).toBeTruthy();
      count = after;
      await reload();
      if (pageText) expect(screen.getByText(pageText)).toBeTruthy();
      else expect(document.querySelector(".pagination")).toBeNull();
    });
  });
});
