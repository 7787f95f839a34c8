// An SD card the player says is not in cannot be chosen where a playlist or a sync rule is made,
// as on the upload page and in the drop dialog; once it is back it can be chosen again.

import { act, fireEvent, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { PlaylistsPage } from "./playlists/PlaylistsPage";
import { SyncPage } from "./sync/SyncPage";
import { useFakeShell } from "./testing/fakeShell";
import { renderWithApp } from "./testing/renderWithApp";

let cardIn = false;
const shell = useFakeShell((fake) => {
  cardIn = false;
  fake.respond("get_storage", (args) => {
    if (args.memUnit === 1 && !cardIn) throw "device error: 内存单元 1 不存在（SD 卡未插入？）";
    return { mem_unit: args.memUnit, present: true, size: 1 << 26, used: 0, free: 1 << 26, size_formatted: "64.0 MB" };
  });
  fake.respond("list_playlists", () => []);
  fake.respond("list_sync_rules", () => []);
});

const DIALOGS: [string, () => ReactNode, string, string, string, "create_playlist" | "add_sync_rule"][] = [
  ["new playlist", () => <PlaylistsPage />, "+ 新建歌单", ".create-playlist-modal", "歌单名称", "create_playlist"],
  ["add sync rule", () => <SyncPage />, "+ 添加规则", ".sync-add-modal", "选择或输入文件夹路径", "add_sync_rule"],
];

describe("an absent SD card", () => {
  it.each(DIALOGS)("cannot be chosen in the %s dialog", async (_name, view, opener, selector, field, command) => {
    const probe = await renderWithApp(view());
    await act(() => probe.app.refreshStorage());
    fireEvent.click(await screen.findByText(opener));
    const dialog = document.querySelector(selector) as HTMLElement;
    const sd = within(dialog).getByText("SD 卡") as HTMLButtonElement;
    expect(sd.disabled).toBe(true);
    expect(sd.title).toBe("SD 卡未插入");
    fireEvent.change(within(dialog).getByPlaceholderText(field), { target: { value: "夜跑" } });
    fireEvent.click(within(dialog).getByText(command === "create_playlist" ? "创建" : "添加"));
    await act(async () => {});
    expect(shell.callsOf(command)[0]).toMatchObject({ memUnit: 0 });

    cardIn = true;
    await act(() => probe.app.refreshStorage());
    fireEvent.click(await screen.findByText(opener));
    const again = document.querySelector(selector) as HTMLElement;
    expect((within(again).getByText("SD 卡") as HTMLButtonElement).disabled).toBe(false);
  });
});
