"""A folder dropped onto the window is uploaded to the simulated player with progress on the
transmission page and the end notice; the songs page then lists the new songs, and a rename and a
delete from the context menu reach the player."""
import os
import shutil
import tempfile
import unittest

from screens_common import (LAME, clear_and_type, command_available, confirm, connect_from_scan,
                            deliver_drop, go, make_mp3, menu_entry, read_report, report_files,
                            right_click, row_with_title, save_screenshot, song_rows, text_of,
                            texts, wait_notice)
from vexan_e2e import VexanRun, player_launcher_path, wait_until

# Records what the transmission page showed after every change of the page, so states that last
# only a moment (a file half sent) are not missed between two polls.
WATCH_TRANSMISSION = """
    window.__e2eTransmission = [];
    new MutationObserver(() => {
        const pane = document.querySelector('.transmission-pane');
        if (!pane) return;
        const text = (css) => [...pane.querySelectorAll(css)].map((e) => e.textContent);
        window.__e2eTransmission.push({
            header: text('.pane-title')[0] || '',
            badge: text('.transmission-badge')[0] || '',
            current: text('.current-file-name')[0] || null,
            currentPercent: text('.current-file .percent')[0] || null,
            currentBytes: text('.current-file-bytes')[0] || null,
            statuses: text('.transmission-table tbody .col-status'),
            notice: text('.transmission-notice')[0] || null,
            title: (document.querySelector('.titlebar-title') || {}).textContent || '',
            unlocked: [...document.querySelectorAll('.menu-bar .menu-item:not(.locked)')]
                .map((e) => e.textContent),
        });
    }).observe(document.body, {subtree: true, childList: true, characterData: true});
    // The progress events as the page receives them (several may be drawn as one state).
    window.__e2eProgress = [];
    window.__VEXAN__.listen('upload-progress', (payload) => window.__e2eProgress.push(
        typeof payload === 'string' ? JSON.parse(payload) : payload));
"""


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
@unittest.skipUnless(LAME, "lame is not installed")
class DropUploadRenameDelete(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vexan-e2e-upload-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.songs = os.path.join(self.folder, "songs")
        os.makedirs(self.songs)
        # Long enough (about 5.5 MB) that the upload is still running while the test looks, on
        # a busy machine too, and that its progress comes in many steps.
        make_mp3(self.songs, "alpha", seconds=60, title="Alpha Tone", artist="Lame Band",
                 repeats=6)
        make_mp3(self.songs, "beta", seconds=3, title="晚风", artist="Lame Band", frequency=660)
        make_mp3(self.songs, "gamma", seconds=2, title="Gamma Tone", artist="Lame Band",
                 frequency=880)
        with open(os.path.join(self.songs, "notes.txt"), "w") as f:
            f.write("not a song\n")
        self.report = os.path.join(self.folder, "player.json")

    def test_drop_a_folder_upload_then_rename_and_delete(self):
        with VexanRun(player=["--report", self.report],
                      env={"VEXAN_LOG": "info,vexan_shell::tray=debug"}) as run:
            s = run.session
            connect_from_scan(run, self)
            go(s, "上传")
            s.wait_for(".upload-pane .upload-btn")
            self.assertEqual(text_of(s, ".upload-hint"), "选择 MP3 文件，或直接拖拽到任意位置")
            save_screenshot(s, "upload")

            with self.subTest("the drop dialog counts the MP3 files of the folder"):
                deliver_drop(s, [self.songs])
                wait_until(lambda: text_of(s, ".drop-modal .drop-count"), 20,
                           what="the drop dialog's count")
                self.assertEqual(text_of(s, ".drop-modal .drop-count"), "将上传 3 个 MP3 文件到：")
                self.assertEqual(texts(s, ".drop-target .drop-target-label"), ["内部存储", "SD 卡"])

            s.execute(WATCH_TRANSMISSION)
            s.click(s.find(".drop-target.mem-0"))
            wait_until(lambda: text_of(s, ".current-file-bytes"), 20,
                       what="the first file's progress")
            save_screenshot(s, "transmission")
            with self.subTest("while the upload runs the page is held on the transmission page"):
                # Read from what the page showed while a file was on its way: the upload may be
                # over by the time the screenshot is taken.
                sending = [state for state in s.execute("return window.__e2eTransmission")
                           if state["currentBytes"]]
                self.assertTrue(sending)
                for state in sending:
                    self.assertIn("[正在传输]", state["title"], state)
                    self.assertEqual(state["unlocked"], ["传输"], state)
                # A second drop meanwhile is ignored: no dialog opens.
                deliver_drop(s, [self.songs])
                s.execute_async("setTimeout(arguments[0], 500)")
                self.assertFalse(s.find_all(".drop-modal"))
            wait_notice(s, "上传完成：成功 3 首", timeout=60)
            seen = s.execute("return window.__e2eTransmission")

            alpha_total = None
            with self.subTest("the transmission page followed the upload"):
                self.assertTrue(s.url().endswith("#/transmission"), s.url())
                running = [state for state in seen if state["header"] == "正在传输"]
                self.assertEqual(running[0]["statuses"], ["传输中", "等待中", "等待中"])
                # The long file's events (the folder's order is the file system's): block by
                # block up to its whole audio length.
                progress = s.execute("return window.__e2eProgress")
                alpha_total = max(event["total"] for event in progress)
                first = [event for event in progress if event["total"] == alpha_total]
                self.assertGreater(len(first), 5, progress)
                sent = [event["transferred"] for event in first]
                # One event per 16384-byte block, none lost or reordered on the way, however
                # the shell gathers them.
                blocks = -(-alpha_total // 16384)
                self.assertEqual(sent, [min(alpha_total, 16384 * (i + 1)) for i in range(blocks)])
                alpha = [state for state in seen if state["current"] == "alpha.mp3"]
                self.assertTrue(any((state["currentBytes"] or "").endswith(
                    f" / {alpha_total / 1048576:.1f} MB") for state in alpha), alpha)
                # The finished list is kept for a moment before the page empties it.
                finished = [state for state in seen if state["header"] == "传输完成"]
                self.assertTrue(finished, seen[-3:])
                self.assertEqual(finished[-1]["badge"], "3 / 3")
                self.assertEqual(finished[-1]["statuses"], ["已完成", "已完成", "已完成"])
                self.assertEqual(finished[-1]["notice"], "上传完成：成功 3 首")

            with self.subTest("the finished list goes 1500 ms after the end"):
                s.wait_for_text("暂无传输任务", css=".transmission-empty-title", timeout=10)

            with self.subTest("the tray tooltip counted the finished files"):
                log = run.program_log()
                marks = [log.find(f"tray tooltip: vexan - 正在传输 ({done}/3)") for done in range(4)]
                self.assertTrue(all(mark >= 0 for mark in marks), marks)
                self.assertEqual(marks, sorted(marks))

            with self.subTest("the songs page lists the new songs"):
                go(s, "歌曲")
                wait_until(lambda: len(song_rows(s)) == 8, 20, what="eight song rows")
                rows = {row[0]: row for row in song_rows(s)}
                # An upload stores neither a duration nor a bit rate: both read "—".
                for title in ("Alpha Tone", "晚风", "Gamma Tone"):
                    self.assertEqual(rows[title][1:], ["—", rows[title][2], "—", "内置"], title)
                self.assertRegex(rows["Alpha Tone"][2], r"^5\.\dMB$")

            renamed = False
            with self.subTest("a rename from the context menu"):
                if not command_available(s, "rename_song"):
                    self.skipTest("the command layer has no rename_song yet")
                right_click(s, row_with_title(s, "Gamma Tone"))
                menu_entry(s, "重命名")
                s.wait_for(".rename-modal")
                self.assertEqual(text_of(s, ".rename-modal .rename-old"), "Gamma Tone")
                clear_and_type(s, s.find(".rename-modal .rename-input"), "  Gamma Renamed ")
                s.click(s.wait_for_text("确认", css=".rename-modal .modal-btn.primary"))
                wait_notice(s, "已重命名")
                wait_until(lambda: "Gamma Renamed" in {row[0] for row in song_rows(s)}, 20,
                           what="the new title in the list")
                self.assertNotIn("Gamma Tone", {row[0] for row in song_rows(s)})
                self.assertFalse(s.find_all(".rename-modal"))
                renamed = True

            with self.subTest("a delete from the context menu, after its confirm card"):
                right_click(s, row_with_title(s, "晚风"))
                menu_entry(s, "删除")
                self.assertEqual(text_of(s, ".confirm-card .confirm-message"),
                                 "确认删除 \"晚风\"？此操作不可撤销。")
                confirm(s, "删除歌曲")
                wait_notice(s, "删除成功")
                wait_until(lambda: len(song_rows(s)) == 7, 20, what="seven song rows")
                self.assertNotIn("晚风", {row[0] for row in song_rows(s)})

            close = s.find(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)

        with self.subTest("the player holds what the page showed"):
            songs = {f["title"]: f for f in report_files(read_report(self.report), 0)
                     if f.get("type") == "song"}
            gamma = "Gamma Renamed" if renamed else "Gamma Tone"
            self.assertEqual(set(songs), {"Morning Light", "夜曲", "Road Trip [320kbps]",
                                          "Alpha Tone", gamma})
            self.assertEqual(songs["Alpha Tone"]["name"], "D:\\alpha.mp3")
            self.assertEqual(songs["Alpha Tone"]["artist"], "Lame Band")
            self.assertEqual(songs[gamma]["name"], "D:\\gamma.mp3")
            # The audio bytes after the ID3v2 tag are what the player stores, and what the
            # progress counted.
            self.assertEqual(songs["Alpha Tone"]["data_length"], alpha_total)
            self.assertLess(alpha_total, os.path.getsize(os.path.join(self.songs, "alpha.mp3")))


if __name__ == "__main__":
    unittest.main()
