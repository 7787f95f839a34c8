import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { playlist, song } from "../testing/fixtures";
import { renderWithApp } from "../testing/renderWithApp";
import { DevicePage } from "../device/DevicePage";
import { PlaylistsPage } from "./PlaylistsPage";

const shell = useFakeShell((fake) => {
  fake.respond("list_playlists", (args) => (args.memUnit === 0 ? [playlist(5, "通勤"), playlist(6, "")] : [playlist(2, "跑步", 1)]));
});
const row = (text: string) => screen.getByText(text).closest("tr")!;
const checkedRows = () => [...document.querySelectorAll("tr.checked")].map((tr) => tr.textContent?.trim());

describe("playlists page", () => {
  it("selects by its own click rules", async () => {
    await renderWithApp(<PlaylistsPage />);
    expect(screen.getByText("list6")).toBeTruthy();
    fireEvent.click(row("通勤"));
    expect(checkedRows()).toEqual([expect.stringContaining("通勤")]);
    fireEvent.click(row("通勤"));
    expect(checkedRows()).toEqual([]);
    fireEvent.click(row("通勤"));
    fireEvent.click(row("跑步"), { ctrlKey: true });
    expect(checkedRows()).toHaveLength(2);
    fireEvent.click(row("list6"));
    expect(checkedRows()).toEqual([expect.stringContaining("list6")]);
  });

  it("creates a playlist with a trimmed name on the chosen unit", async () => {
    const probe = await renderWithApp(<PlaylistsPage />);
    fireEvent.click(screen.getByText("+ 新建歌单"));
    const create = screen.getByText("创建") as HTMLButtonElement;
    fireEvent.change(screen.getByPlaceholderText("歌单名称"), { target: { value: "   " } });
    expect(create.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("歌单名称"), { target: { value: " 夜跑 " } });
    fireEvent.click(within(document.querySelector(".modal-content") as HTMLElement).getByText("SD 卡"));
    fireEvent.click(screen.getByText("创建"));
    await waitFor(() => expect(probe.app.notice).toBe('歌单 "夜跑" 已创建'));
    expect(shell.callsOf("create_playlist")).toEqual([{ name: "夜跑", memUnit: 1 }]);
    expect(screen.queryByPlaceholderText("歌单名称")).toBeNull();
  });

  it("opens a playlist whose songs lie on both units", async () => {
    shell.fake.respond("list_playlist_songs", () => [song(1, "甲"), song(4, "乙", { mem_unit: 1 })]);
    const probe = await renderWithApp(<PlaylistsPage />);
    fireEvent.doubleClick(row("跑步"));
    await screen.findByText("甲");
    expect(shell.callsOf("list_playlist_songs")).toEqual([{ playlistFileNo: 2, memUnit: 1 }]);
    expect(screen.getByText("2 首")).toBeTruthy();
    expect(within(row("甲")).getByText("内置")).toBeTruthy();
    expect(within(row("乙")).getByText("SD 卡")).toBeTruthy();

    fireEvent.contextMenu(row("乙"));
    fireEvent.click(within(document.querySelector(".context-menu") as HTMLElement).getByText("删除"));
    expect(probe.app.notice).toBe("请在歌曲页面删除");
    expect(shell.callsOf("delete_song")).toEqual([]);

    fireEvent.click(screen.getByTitle("返回"));
    expect(screen.getByText("通勤")).toBeTruthy();
    expect(shell.callsOf("list_playlists")).toHaveLength(2);
  });

  it("shows the load failure of a playlist", async () => {
    shell.fake.respond("list_playlist_songs", () => {
      throw "parse error: bad";
    });
    const probe = await renderWithApp(<PlaylistsPage />);
    fireEvent.doubleClick(row("通勤"));
    await waitFor(() => expect(probe.app.notice).toBe("加载歌单内容失败: parse error: bad"));
    expect(screen.getByText("歌单为空")).toBeTruthy();
  });
});

describe("device page", () => {
  const internal = { mem_unit: 0, present: true, size: 64 << 20, used: 16 << 20, free: 48 << 20, size_formatted: "16.0MB used / 48.0MB free / 64.0MB total" };

  const absentCard = { mem_unit: 1, present: false, size: 0, used: 0, free: 0, size_formatted: "0.0MB used / 0.0MB free / 0.0MB total" };

  it.each([
    ["its read fails", () => {
      throw "device error: 内存单元 1 不存在（SD 卡未插入？）";
    }],
    ["the player reports no memory on it", () => absentCard],
  ])("shows the SD card as not inserted when %s", async (_case, sdAnswer) => {
    shell.fake.respond("get_storage", (args) => (args.memUnit === 1 ? sdAnswer() : internal));
    await renderWithApp(<DevicePage />);
    await screen.findByText("内置存储");
    expect(screen.getByText(internal.size_formatted)).toBeTruthy();
    expect(screen.getByText("已用 16.0MB / 可用 48.0MB")).toBeTruthy();
    expect(screen.getByText("未插入")).toBeTruthy();
  });

  it("shows the failure of the internal memory in a banner", async () => {
    shell.fake.respond("get_storage", () => {
      throw "设备未连接";
    });
    await renderWithApp(<DevicePage />);
    await screen.findByText("加载失败: 设备未连接");
    expect(shell.callsOf("get_storage").filter((args) => args.memUnit === 1)).toHaveLength(0);
  });
});
