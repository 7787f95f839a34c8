"""On a player without an SD card: the card cannot be chosen as an upload target; a queue with a
failed file keeps its list, with the whole error, on the transmission page; and the notice that
the queue leaves covers none of the controls around it on the other pages."""
import os
import shutil
import tempfile
import unittest

from screens_common import (LAME, double_click, go, connect_from_scan, deliver_drop, make_mp3,
                            notice, row_with_title, save_screenshot, text_of, texts, wait_notice)
from vexan_e2e import VexanRun, player_launcher_path, wait_until

END_NOTICE = "上传完成：成功 1 首，失败 1 首"

# Whether the element's centre is the element itself (or inside it) when hit-tested, that is,
# whether a click there reaches it; and whether its box meets the notice's.
REACHABLE = """
    const [css] = arguments;
    const target = document.querySelector(css);
    if (!target) return {found: false};
    const box = target.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    const toast = document.querySelector('.notice-toast');
    const note = toast ? toast.getBoundingClientRect() : null;
    const meets = !!note && box.left < note.right && note.left < box.right &&
        box.top < note.bottom && note.top < box.bottom;
    return {found: true, reached: !!hit && (hit === target || target.contains(hit)),
            visible: box.width > 0 && box.height > 0, meetsNotice: meets,
            hit: hit ? hit.className : null};
"""


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
@unittest.skipUnless(LAME, "lame is not installed")
class NoticeAndFailedQueue(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vexan-e2e-failed-queue-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.good = make_mp3(self.folder, "good", seconds=2, title="Good Tone", artist="Lame Band")
        # Named like a song but gone by the time it is read: the back end cannot read it.
        self.missing = os.path.join(self.folder, "missing.mp3")

    def assert_reachable(self, session, css):
        state = session.execute(REACHABLE, css)
        self.assertTrue(state["found"], css)
        self.assertTrue(state["visible"], (css, state))
        self.assertTrue(state["reached"], (css, state))
        self.assertFalse(state["meetsNotice"], (css, state))

    def test_failed_queue_keeps_its_list_and_the_notice_covers_nothing(self):
        with VexanRun(player=["--no-sd-card"]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_until(lambda: text_of(s, ".storage-status-bar .storage-label"), 20,
                       what="the storage bar")

            with self.subTest("the SD card cannot be chosen without a card"):
                go(s, "上传")
                sd = s.wait_for_text("SD 卡", css=".mem-switch button")
                wait_until(lambda: s.attribute(sd, "disabled") is not None, 20,
                           what="the SD choice disabled")
                self.assertEqual(s.attribute(sd, "title"), "SD 卡未插入")

            with self.subTest("nor in the drop dialog"):
                deliver_drop(s, [self.good, self.missing])
                wait_until(lambda: text_of(s, ".drop-modal .drop-count"), 20,
                           what="the drop dialog's count")
                self.assertEqual(text_of(s, ".drop-modal .drop-count"), "将上传 2 个 MP3 文件到：")
                card = s.find(".drop-target.mem-1")
                self.assertIsNotNone(s.attribute(card, "disabled"))
                self.assertEqual(s.attribute(card, "title"), "SD 卡未插入")
                s.click(s.find(".drop-target.mem-0"))

            wait_notice(s, END_NOTICE, timeout=60)
            # The lock goes 1500 ms after the end; the list stays because a file failed.
            wait_until(lambda: len(texts(s, ".menu-bar .menu-item:not(.locked)")) > 1, 20,
                       what="the menu unlocked")
            s.execute_async("setTimeout(arguments[0], 500)")
            with self.subTest("the failed queue keeps its list with the whole error"):
                self.assertEqual(text_of(s, ".transmission-pane .pane-title"), "传输完成")
                self.assertEqual(text_of(s, ".transmission-badge"), "1 / 2 · 失败 1")
                # Only the delivered file counts: the failed one reached nothing.
                self.assertEqual(text_of(s, ".transmission-summary .percent"), "50.0%")
                # The files keep the order in which they were dropped.
                self.assertEqual(texts(s, ".transmission-table tbody .col-status"),
                                 ["已完成", "失败"])
                failed = s.find(".transmission-table tr.failed .col-bytes")
                error = text_of(s, ".transmission-table tr.failed .col-bytes")
                self.assertTrue(error, "the failed row names its error")
                self.assertEqual(s.attribute(failed, "title"), error)
                s.click(failed)
                s.wait_for(".transmission-table .error-detail .selectable-text")
                self.assertEqual(text_of(s, ".transmission-table .error-detail .selectable-text"),
                                 error)
                save_screenshot(s, "transmission-failed-queue")

            with self.subTest("the notice covers neither the storage bar nor the playlists page"):
                go(s, "歌单")
                s.wait_for_text("+ 新建歌单", css="button")
                self.assertEqual(notice(s), END_NOTICE)
                self.assert_reachable(s, ".storage-status-bar .storage-item.mem-0 .storage-label")
                self.assert_reachable(s, ".create-row button")
                s.click(s.wait_for_text("+ 新建歌单", css="button"))
                s.wait_for(".modal-content")
                s.click(s.wait_for_text("取消", css=".modal-content button"))

            with self.subTest("nor the player bar's title and artist"):
                go(s, "歌曲")
                double_click(s, row_with_title(s, "Good Tone"))
                s.wait_for(".player-bar .player-title")
                wait_until(lambda: text_of(s, ".player-bar .player-title") == "Good Tone", 20,
                           what="the player bar")
                self.assertEqual(notice(s), END_NOTICE)
                self.assert_reachable(s, ".player-bar .player-title")
                self.assert_reachable(s, ".player-bar .player-sub")
                self.assert_reachable(s, ".storage-status-bar .storage-item.mem-0 .storage-label")
                save_screenshot(s, "songs-with-notice")

            with self.subTest("the notice stays until its × and the list until it is closed"):
                s.click(s.find(".notice-toast .notice-close"))
                wait_until(lambda: notice(s) is None, 10, what="the notice gone")
                go(s, "传输")
                s.click(s.wait_for_text("关闭", css=".transmission-pane .pane-header button"))
                s.wait_for_text("暂无传输任务", css=".transmission-empty-title", timeout=10)

            close = s.find(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)


if __name__ == "__main__":
    unittest.main()
