// The page from the keyboard alone: every dialog cancels on Escape, keeps Tab inside itself and
// gives the focus back to what opened it; the highlighted song row acts on its keys; and no
// Enter deletes anything the user did not press the delete button for.

import { act, configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { TitleBar } from "../app/TitleBar";
import { ConnectScreen } from "./connect/ConnectScreen";
import { PlaylistsPage } from "./playlists/PlaylistsPage";
import { DetailDialog } from "./songs/DetailDialog";
import { SongsPage } from "./songs/SongsPage";
import { SyncPage } from "./sync/SyncPage";
import { useFakeShell } from "./testing/fakeShell";
import { playlist, song } from "./testing/fixtures";
import { renderWithApp, settle, type Probe } from "./testing/renderWithApp";
import { DropOverlay } from "./upload/DropOverlay";

// A loaded machine may take longer than the default second to render an answer.
configure({ asyncUtilTimeout: 5000 });

const shell = useFakeShell((fake) => {
  fake.respond("list_songs", (args) => (args.memUnit === 0 ? [song(1, "晴天"), song(2, "夜曲"), song(3, "稻香")] : []));
  fake.respond("list_playlists", (args) => (args.memUnit === 0 ? [playlist(9, "通勤")] : []));
  fake.respond("list_usb_devices", () => []);
  fake.respond("expand_paths", (args) => args.paths);
  fake.respond("get_song_detail", () => null);
  fake.respond("list_playlist_songs", () => [song(1, "晴天")]);
  fake.respond("preview_slug", () => [{ file_no: 1, mem_unit: 0, original: "晴天", new_title: "Qing-Tian", changed: true }]);
  fake.respond("list_sync_rules", () => [{ id: "r1", local_path: "D:\\Music", mem_unit: 0, playlist_file_no: null, last_sync_at: null }]);
  fake.respond("run_sync", () => ({ added: [], deleted: ["旧歌.mp3"], skipped: [], errors: [] }));
});

type User = ReturnType<typeof userEvent.setup>;

const top = () => document.querySelector(".confirm-card, .modal-content") as HTMLElement | null;
const button = (text: string) => screen.getByText(text, { selector: "button" });

async function focusAndPress(user: User, element: HTMLElement, keys = "{Enter}") {
  act(() => element.focus());
  await user.keyboard(keys);
  await settle();
}

interface DialogCase {
  view: () => ReactNode;
  /** Opens the dialog from the keyboard; answers the control that opened it, if it stays. */
  open: (user: User, probe: Probe) => Promise<HTMLElement | null>;
  selector: string;
  /** What must not have happened after Escape. */
  untouched?: () => void;
}

const DIALOGS: Record<string, DialogCase> = {
  detail: {
    view: () => (
      <>
        <SongsPage />
        <DetailDialog />
      </>
    ),
    open: async (user) => {
      await screen.findByText("晴天");
      const list = screen.getByLabelText("歌曲列表");
      await focusAndPress(user, list, "{ArrowDown}{Enter}");
      return list;
    },
    selector: ".detail-modal",
  },
  "playlist picker": {
    view: () => <SongsPage />,
    open: async (user) => {
      await screen.findByText("晴天");
      await user.keyboard("{ArrowDown} ");
      const opener = button("加入歌单 (1)");
      await focusAndPress(user, opener);
      return opener;
    },
    selector: ".playlist-picker",
    untouched: () => expect(shell.callsOf("add_song_to_playlist")).toEqual([]),
  },
  "force-add": {
    view: () => <ConnectScreen />,
    open: async (user) => {
      const opener = button("+ 强制添加任意 USB 设备");
      await focusAndPress(user, opener);
      return opener;
    },
    selector: ".force-add-modal",
  },
  danger: {
    view: () => <TitleBar route={null} transferring />,
    open: async (user) => {
      const opener = screen.getByTitle("关闭");
      await focusAndPress(user, opener);
      return opener;
    },
    selector: ".danger-modal",
    untouched: () => expect(shell.fake.windowCalls).not.toContain("destroy"),
  },
  drop: {
    view: () => <DropOverlay />,
    open: async (_user, probe) => {
      act(() => probe.app.enterConnected());
      await settle();
      act(() => shell.fake.fireDragDrop({ type: "drop", paths: ["C:\\Music\\a.mp3"], position: { x: 1, y: 1 } }));
      await screen.findByText("将上传 1 个 MP3 文件到：");
      return null;
    },
    selector: ".drop-modal",
    untouched: () => expect(shell.callsOf("upload_song_batch")).toEqual([]),
  },
  "new playlist": {
    view: () => <PlaylistsPage />,
    open: async (user) => {
      await screen.findByText("通勤");
      const opener = button("+ 新建歌单");
      await focusAndPress(user, opener);
      return opener;
    },
    selector: ".create-playlist-modal",
    untouched: () => expect(shell.callsOf("create_playlist")).toEqual([]),
  },
  "add sync rule": {
    view: () => <SyncPage />,
    open: async (user) => {
      await screen.findByText("D:\\Music");
      const opener = button("+ 添加规则");
      await focusAndPress(user, opener);
      return opener;
    },
    selector: ".sync-add-modal",
    untouched: () => expect(shell.callsOf("add_sync_rule")).toEqual([]),
  },
  rename: {
    view: () => <SongsPage />,
    open: async (user) => {
      await screen.findByText("晴天");
      const list = screen.getByLabelText("歌曲列表");
      await focusAndPress(user, list, "{ArrowDown}{ContextMenu}");
      await user.click(button("重命名"));
      return list;
    },
    selector: ".rename-modal",
    untouched: () => expect(shell.callsOf("rename_song")).toEqual([]),
  },
  "batch preview": {
    view: () => <SongsPage />,
    open: async (user) => {
      await screen.findByText("晴天");
      await user.keyboard("{ArrowDown} ");
      await focusAndPress(user, button("更多"));
      await user.click(button("转拼音"));
      await screen.findByText(/Qing-Tian/);
      return null;
    },
    selector: ".batch-modal",
    untouched: () => expect(shell.callsOf("batch_slug_songs")).toEqual([]),
  },
};

describe("dialogs from the keyboard", () => {
  it.each(Object.entries(DIALOGS))("%s: Tab stays inside, Escape cancels, the focus goes back", async (_name, dialog) => {
    const user = userEvent.setup();
    const probe = await renderWithApp(dialog.view());
    const opener = await dialog.open(user, probe);
    const card = await waitFor(() => {
      const found = document.querySelector(dialog.selector) as HTMLElement | null;
      expect(found).not.toBeNull();
      return found!;
    });
    await settle(60);
    expect(card.contains(document.activeElement)).toBe(true);
    for (let step = 0; step < 8; step += 1) {
      await user.keyboard(step % 3 === 2 ? "{Shift>}{Tab}{/Shift}" : "{Tab}");
      expect(card.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard("{Escape}");
    await settle();
    expect(document.querySelector(dialog.selector)).toBeNull();
    dialog.untouched?.();
    if (opener) expect(document.activeElement).toBe(opener);
  });

  it("Escape closes only the dialog on top", async () => {
    const user = userEvent.setup();
    await renderWithApp(
      <>
        <TitleBar route={null} transferring />
        <PlaylistsPage />
      </>,
    );
    await screen.findByText("通勤");
    await focusAndPress(user, button("+ 新建歌单"));
    await user.click(screen.getByTitle("关闭"));
    expect(document.querySelector(".danger-modal")).not.toBeNull();
    await user.keyboard("{Escape}");
    expect(document.querySelector(".danger-modal")).toBeNull();
    expect(document.querySelector(".create-playlist-modal")).not.toBeNull();
  });
});

describe("the playlist picker from the keyboard", () => {
  // Rows in the order of the cache: 通勤 and 跑步 on the internal memory, 睡前 on the card.
  it.each([
    ["Enter", "{ArrowDown}{ArrowDown}{ArrowUp}{Enter}", "跑步", { playlistFileNo: 10, playlistMemUnit: 0 }],
    ["Space", "{ArrowDown}{ArrowDown}{ArrowDown} ", "睡前", { playlistFileNo: 21, playlistMemUnit: 1 }],
    ["Enter at once", "{Enter}", "通勤", { playlistFileNo: 9, playlistMemUnit: 0 }],
  ])("opens on its list, moves the highlight with the arrows and chooses with %s", async (_name, keys, row, target) => {
    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("list_playlists", (args) => (args.memUnit === 0 ? [playlist(9, "通勤"), playlist(10, "跑步")] : [playlist(21, "睡前", 1)]));
    const user = userEvent.setup();
    await renderWithApp(<SongsPage />);
    await screen.findByText("晴天");
    await user.keyboard("{ArrowDown} ");
    await focusAndPress(user, button("加入歌单 (1)"));
    const picker = await waitFor(() => document.querySelector(".playlist-picker") as HTMLElement);
    await within(picker).findByText("睡前");
    expect(document.activeElement).toBe(screen.getByLabelText("目标歌单"));
    expect(picker.querySelector("tbody tr.active")?.textContent).toContain("通勤");

    const moves = keys.replace(/\{Enter\}$| $/, "");
    if (moves) await user.keyboard(moves);
    expect(picker.querySelector("tbody tr.active")?.textContent).toContain(row);
    await user.keyboard(keys.endsWith(" ") ? " " : "{Enter}");
    await settle();
    expect(document.querySelector(".playlist-picker")).toBeNull();
    expect(shell.callsOf("add_song_to_playlist")).toEqual([{ songFileNo: expect.any(Number), songMemUnit: 0, ...target }]);
  });
});

describe("the danger cards from the keyboard", () => {
  // Opens the card and answers a check that nothing was deleted.
  // `safe`: the button the card opens on.
  const CARDS: Record<string, { view: () => ReactNode; open: (user: User) => Promise<void>; deleted: () => boolean; title: string; safe: string }> = {
    "delete song": {
      view: () => <SongsPage />,
      open: async (user) => {
        await screen.findByText("晴天");
        await user.keyboard("{ArrowDown}{Delete}");
      },
      deleted: () => shell.callsOf("delete_song").length > 0,
      title: "删除歌曲",
      safe: "取消",
    },
    sync: {
      view: () => <SyncPage />,
      open: async (user) => {
        await screen.findByText("D:\\Music");
        await focusAndPress(user, button("同步"));
        await screen.findByText(/将从设备删除 1 首/);
      },
      // The dry run went first; a real run is a call without "dryRun".
      deleted: () => shell.callsOf("run_sync").some((args) => !args.dryRun),
      title: "同步将删除歌曲",
      safe: "取消",
    },
    // Closing during a transfer: its buttons are ×, 继续传输 and 强制关闭.
    "close during a transfer": {
      view: () => <TitleBar route={null} transferring />,
      open: async (user) => focusAndPress(user, screen.getByTitle("关闭")),
      deleted: () => shell.fake.windowCalls.includes("destroy"),
      title: "危险操作",
      safe: "继续传输",
    },
  };

  it.each(
    Object.entries(CARDS).flatMap(([name, card]) =>
      [
        ["Enter right after opening", "{Enter}", false],
        ["Tab twice, round to a safe button, and Enter", "{Tab}{Tab}{Enter}", false],
        ["Escape", "{Escape}", false],
        ["Tab to the confirm button and Enter", "{Tab}{Enter}", true],
      ].map(([keys, typed, deletes]) => [name, keys as string, card, typed as string, deletes as boolean] as const),
    ),
  )("%s: %s", async (_name, _keys, card, typed, deletes) => {
    const user = userEvent.setup();
    await renderWithApp(card.view());
    await card.open(user);
    const shown = top();
    expect(shown?.textContent).toContain(card.title);
    expect(document.activeElement?.textContent).toBe(card.safe);
    await user.keyboard(typed);
    await settle();
    expect(top()).toBeNull();
    await waitFor(() => expect(card.deleted()).toBe(deletes));
  });
});

// What the web view does with the focus of a control that goes away or turns disabled.
function dropFocusToBody() {
  const stand = document.body.appendChild(document.createElement("input"));
  stand.focus();
  stand.remove();
}

describe("the sync card from the keyboard", () => {
  it.each([
    ["Escape", "{Escape}"],
    ["取消", "{Enter}"],
  ])("gives the focus back to the rule's 同步 after %s", async (_name, keys) => {
    let planned!: () => void;
    const plan = new Promise<void>((resolve) => (planned = resolve));
    shell.fake.respond("run_sync", (args) => plan.then(() => ({ added: [], deleted: args.dryRun ? ["旧歌.mp3"] : [], skipped: [], errors: [] })));
    const user = userEvent.setup();
    await renderWithApp(<SyncPage />);
    await screen.findByText("D:\\Music");
    const sync = button("同步");
    await focusAndPress(user, sync);
    // The dry run disables the button; the web view then drops the focus to the page's body
    // (jsdom keeps it on the disabled button, so the test drops it).
    expect((sync as HTMLButtonElement).disabled).toBe(true);
    act(() => dropFocusToBody());
    expect(document.activeElement).toBe(document.body);
    await act(async () => planned());
    await screen.findByText(/将从设备删除 1 首/);
    expect(document.activeElement?.textContent).toBe("取消");
    await user.keyboard(keys);
    await settle();
    expect(top()).toBeNull();
    expect(document.activeElement).toBe(sync);
    expect(shell.callsOf("run_sync").filter((args) => !args.dryRun)).toEqual([]);
  });
});

const checked = () => [...document.querySelectorAll(".song-table tbody tr.checked")].map((row) => row.textContent);

// Tab from the search field reaches the list, which highlights its first row (by name); Space
// checks that row and takes the check mark off again.
async function tabToListAndSpace(user: User, label: string, first: string): Promise<HTMLElement> {
  const list = screen.getByLabelText(label);
  act(() => (screen.getByPlaceholderText("搜索…") as HTMLElement).focus());
  while (document.activeElement !== list) await user.keyboard("{Tab}");
  expect(document.querySelector(".song-table tbody tr.active")?.textContent).toContain(first);
  await user.keyboard(" ");
  expect(checked()).toEqual([expect.stringContaining(first)]);
  await user.keyboard(" ");
  expect(checked()).toEqual([]);
  return list;
}

describe("the highlighted song row", () => {
  it("reaches the list by Tab and acts on Space, Enter, Delete, the Menu key, Shift+F10 and Ctrl+A", async () => {
    const user = userEvent.setup();
    const probe = await renderWithApp(<SongsPage />);
    await screen.findByText("晴天");
    const list = await tabToListAndSpace(user, "歌曲列表", "稻香");

    await user.keyboard("{ArrowDown}{Enter}");
    expect(probe.app.detailSong?.title).toBe("晴天");

    await user.keyboard("{Delete}");
    expect(top()?.textContent).toContain('确认删除 "晴天"？此操作不可撤销。');
    await user.keyboard("{Escape}");
    expect(document.activeElement).toBe(list);

    for (const keys of ["{ContextMenu}", "{Shift>}{F10}{/Shift}"]) {
      await user.keyboard(keys);
      const menu = document.querySelector(".context-menu") as HTMLElement;
      expect(menu).not.toBeNull();
      expect(document.activeElement?.textContent).toBe("播放试听");
      await user.keyboard("{ArrowDown}");
      expect(document.activeElement?.textContent).toBe("加入歌单");
      await user.keyboard("{Escape}");
      expect(document.querySelector(".context-menu")).toBeNull();
      expect(document.activeElement).toBe(list);
    }

    await user.keyboard("{Control>}a{/Control}");
    expect(checked()).toHaveLength(3);
    expect(shell.callsOf("delete_song")).toEqual([]);
  });

  it("opens 更多 on its first entry that can be chosen, steps with the arrows and gives the focus back", async () => {
    const user = userEvent.setup();
    await renderWithApp(<SongsPage />);
    await screen.findByText("晴天");
    const more = button("更多");
    await focusAndPress(user, more);
    expect(document.activeElement?.textContent).toBe("全部转拼音");
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement?.textContent).toBe("全部去词");
    expect(document.querySelector(".song-table tbody tr.active")).toBeNull();
    await user.keyboard("{Escape}");
    expect(document.querySelector(".batch-more-menu")).toBeNull();
    expect(document.activeElement).toBe(more);
  });

  it("checks with Ctrl+A only the rows a search shows", async () => {
    const user = userEvent.setup();
    await renderWithApp(<SongsPage />);
    await screen.findByText("晴天");
    await user.click(screen.getByPlaceholderText("搜索…"));
    await user.keyboard("夜");
    await waitFor(() => expect(document.querySelector(".filter-count")?.textContent).toBe("1 / 3"));
    await focusAndPress(user, screen.getByLabelText("歌曲列表"), "{Control>}a{/Control}");
    expect(checked()).toEqual([expect.stringContaining("夜曲")]);
    await user.clear(screen.getByPlaceholderText("搜索…"));
    await screen.findByText("晴天");
    expect(checked()).toEqual([expect.stringContaining("夜曲")]);
  });

  it("leaves the search field's own keys alone", async () => {
    const user = userEvent.setup();
    await renderWithApp(<SongsPage />);
    await screen.findByText("晴天");
    await user.keyboard("{ArrowDown}");
    await user.click(screen.getByPlaceholderText("搜索…"));
    await user.keyboard("晴 {Control>}a{/Control}{Delete}");
    expect(checked()).toEqual([]);
    expect(top()).toBeNull();
  });
});

describe("the highlighted playlist row", () => {
  it("reaches the list by Tab, checks on Space and Ctrl+A, opens on Enter, and has no Delete or menu key", async () => {
    const user = userEvent.setup();
    await renderWithApp(<PlaylistsPage />);
    await screen.findByText("通勤");
    await tabToListAndSpace(user, "歌单列表", "通勤");
    await user.keyboard("{Delete}{ContextMenu}");
    expect(top()).toBeNull();
    expect(document.querySelector(".context-menu")).toBeNull();
    await user.keyboard("{Control>}a{/Control}");
    expect(checked()).toEqual([expect.stringContaining("通勤")]);

    await user.keyboard("{Enter}");
    await screen.findByText("晴天");
    expect(shell.callsOf("list_playlist_songs")).toEqual([{ playlistFileNo: 9, memUnit: 0 }]);
    expect(shell.callsOf("delete_song")).toEqual([]);
  });

  it("opens a playlist whose song rows act on Enter, Delete and the Menu key as their menu does", async () => {
    const user = userEvent.setup();
    const probe = await renderWithApp(<PlaylistsPage />);
    await screen.findByText("通勤");
    await user.keyboard("{ArrowDown}{Enter}");
    await screen.findByText("晴天");
    const list = screen.getByLabelText("歌单内的歌曲");
    await focusAndPress(user, list, "{Enter}");
    expect(document.querySelector(".song-table tbody tr.active")?.textContent).toContain("晴天");
    expect(probe.app.detailSong?.title).toBe("晴天");
    await user.keyboard("{Delete}");
    expect(probe.app.notice).toBe("请在歌曲页面删除");
    await user.keyboard("{Shift>}{F10}{/Shift}");
    expect(document.activeElement?.textContent).toBe("播放试听");
    await user.keyboard("{Escape}");
    expect(document.querySelector(".context-menu")).toBeNull();
    expect(document.activeElement).toBe(list);
    expect(shell.callsOf("delete_song")).toEqual([]);
  });
});
