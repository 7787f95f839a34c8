"""Playlists and storage on the simulated player: a playlist created on the SD card, songs of
both units added to it from the songs page and listed in its detail view, and the device page's
figures matching the memory records the player answers."""
import os
import shutil
import tempfile
import unittest

from screens_common import (clear_and_type, confirm, connect_from_scan, double_click, go,
                            read_report, report_files, row_with_title, save_screenshot, song_rows,
                            text_of, texts, wait_notice)
from vexan_e2e import VexanRun, player_launcher_path, wait_until

MIB = 1024 * 1024
# The capacities of the simulated player's units.
UNIT_TOTALS = {0: 64 * MIB, 1: 128 * MIB}
PLAYLIST = "公路 Mix"


def short_size(size):
    """The page's short size form."""
    if size < 1024:
        return f"{size}B"
    if size < MIB:
        return f"{size / 1024:.1f}KB"
    return f"{size / MIB:.1f}MB"


def table_rows(session, css):
    return session.execute("""
        return [...document.querySelectorAll(arguments[0])].map((row) =>
            [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()));
    """, css)


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class PlaylistsAndDevice(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vexan-e2e-playlists-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.report = os.path.join(self.folder, "player.json")

    def test_create_fill_and_list_a_playlist_then_the_storage(self):
        with VexanRun(player=["--report", self.report]) as run:
            s = run.session
            connect_from_scan(run, self)

            go(s, "歌单")
            playlist_rows = ".playlists-pane .song-table tbody tr"
            wait_until(lambda: table_rows(s, playlist_rows), 20, what="the seeded playlist")
            self.assertEqual([[row[0], row[2]] for row in table_rows(s, playlist_rows)],
                             [["Favourites", "内置"]])

            with self.subTest("a playlist created on the SD card"):
                s.click(s.wait_for_text("+ 新建歌单"))
                s.wait_for(".create-playlist-modal .playlist-name-input")
                create = s.wait_for_text("创建", css=".create-playlist-modal .modal-btn.primary")
                self.assertEqual(s.attribute(create, "disabled"), "true")
                clear_and_type(s, s.find(".create-playlist-modal .playlist-name-input"),
                               f"  {PLAYLIST} ")
                s.click(s.wait_for_text("SD 卡", css=".create-playlist-modal .mem-switch button"))
                s.click(create)
                wait_notice(s, f"歌单 \"{PLAYLIST}\" 已创建")
                wait_until(lambda: len(table_rows(s, playlist_rows)) == 2, 20,
                           what="two playlists")
                rows = {row[0].lstrip("✓ "): row for row in table_rows(s, playlist_rows)}
                self.assertEqual(rows[PLAYLIST][2], "SD 卡")
                save_screenshot(s, "playlists")

            with self.subTest("songs of both units added from the songs page"):
                go(s, "歌曲")
                wait_until(lambda: len(song_rows(s)) == 5, 20, what="five song rows")
                s.click(row_with_title(s, "夜曲"))
                s.click(row_with_title(s, "SD Song One"))
                add = s.wait_for_text("加入歌单 (2)", css=".batch-toolbar .batch-btn")
                s.click(add)
                s.wait_for(".playlist-picker")
                picker_rows = ".playlist-picker .song-table tbody tr"
                if not any(row[0] == PLAYLIST for row in table_rows(s, picker_rows)):
                    s.click(s.wait_for_text("刷新歌单", css=".playlist-picker .modal-btn"))
                wait_until(lambda: any(row[0] == PLAYLIST for row in table_rows(s, picker_rows)),
                           20, what="the new playlist in the picker")
                s.click(row_with_title(s, PLAYLIST, css=picker_rows))
                wait_notice(s, "加入歌单完成：成功 2 项", timeout=30)
                self.assertFalse(s.find_all(".playlist-picker"))
                self.assertFalse(s.find_all(".song-table tbody tr.checked"))

            with self.subTest("the playlist's detail view lists both songs with their units"):
                go(s, "歌单")
                double_click(s, row_with_title(s, PLAYLIST, css=playlist_rows))
                s.wait_for(".playlist-detail .detail-header")
                wait_until(lambda: text_of(s, ".playlist-detail .detail-count") == "2 首", 20,
                           what="two songs in the playlist")
                self.assertEqual(text_of(s, ".playlist-detail .pane-title"), PLAYLIST)
                songs = table_rows(s, ".playlist-detail .song-table tbody tr")
                self.assertEqual(sorted([row[0], row[1], row[3]] for row in songs),
                                 [["SD Song One", "0:02", "SD 卡"], ["夜曲", "0:04", "内置"]])
                save_screenshot(s, "playlist-detail")

            with self.subTest("a batch delete of the selected playlist"):
                s.click(s.find(".playlist-detail .back-btn"))
                s.click(row_with_title(s, "Favourites", css=playlist_rows))
                s.click(s.wait_for_text("删除 (1)", css=".batch-toolbar .batch-btn"))
                self.assertEqual(text_of(s, ".confirm-card .confirm-message"),
                                 "确认删除选中的 1 个歌单？此操作不可撤销。")
                confirm(s, "批量删除歌单")
                wait_notice(s, "删除完成：成功 1 项")
                wait_until(lambda: len(table_rows(s, playlist_rows)) == 1, 20,
                           what="one playlist left")
                self.assertEqual(table_rows(s, playlist_rows)[0][0].lstrip("✓ "), PLAYLIST)

            go(s, "同步")
            s.wait_for(".sync-pane")
            save_screenshot(s, "sync")

            with self.subTest("the device page"):
                go(s, "设备")
                wait_until(lambda: len(texts(s, ".storage-grid .storage-card")) == 2, 20,
                           what="two storage cards")
                cards = {
                    unit: (text_of(s, f".storage-card.mem-{unit} .storage-card-title"),
                           text_of(s, f".storage-card.mem-{unit} .storage-card-size"),
                           text_of(s, f".storage-card.mem-{unit} .storage-card-usage"))
                    for unit in (0, 1)}
                save_screenshot(s, "device")

            close = s.find(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)

        report = read_report(self.report)
        with self.subTest("the player holds the new playlist and no longer the deleted one"):
            playlists = [f for f in report_files(report, 1) if f.get("type") == "playlist"]
            self.assertEqual([p["title"] for p in playlists], [PLAYLIST])
            self.assertEqual([f for f in report_files(report, 0) if f.get("type") == "playlist"],
                             [])

        with self.subTest("the storage figures are the player's memory records"):
            for unit, title in ((0, "内置存储"), (1, "SD 卡")):
                # The player counts as used the sizes its file records claim.
                used = sum(f["size"] for f in report_files(report, unit))
                total = UNIT_TOTALS[unit]
                free = total - used
                summary = (f"{used / MIB:.1f}MB used / {free / MIB:.1f}MB free / "
                           f"{total / MIB:.1f}MB total")
                self.assertEqual(cards[unit], (
                    title,
                    summary,
                    f"已用 {short_size(used)} / 可用 {short_size(free)}"), unit)


if __name__ == "__main__":
    unittest.main()
