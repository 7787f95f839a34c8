"""A player pulled out while the page works with it: the command under way meets the unplug,
and as it lets the player go the back-end tells the page, which is back on the connect screen
with its notice at once; an upload's files all end failed, and the transfer list counts nothing
of them as delivered. After a replug the player connects and both units list again, with no
trace of the cut-off upload."""
import os
import shutil
import tempfile
import time
import unittest

from screens_common import (LAME, connect_from_scan, deliver_drop, go, linked_songs, make_mp3,
                            notice, save_screenshot, text_of, texts)
from unplug_common import replug_and_connect, unplug, wait_connect_screen, wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path, wait_until

# From the pull to the connect screen, with a command under way.
UNPLUG_SHOWN_WITHIN_S = 2.0
# Songs added to the internal memory, so that its walk lasts about a second on a quiet machine
# and longer on a busy one: the test must see the listing run before it pulls the player.
LISTING_SONGS = 600
# How many times the first song's audio is sent in a row: about 14 MB, two seconds of transfer
# on a quiet machine, so the upload still runs when the test has seen its first figures.
UPLOAD_REPEATS = 10


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class UnplugBusy(unittest.TestCase):
    def test_unplug_during_a_listing(self):
        folder = tempfile.mkdtemp(prefix="vexan-e2e-unplug-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        songs = linked_songs(folder, LISTING_SONGS)
        with VexanRun(player=["--songs", songs]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_seeded_songs(run, self, LISTING_SONGS)
            # The song cache serves for 10 s; after that 刷新 walks the player again.
            time.sleep(10.5)
            s.click(s.find(".refresh-btn"))
            # The walk of the internal memory (over six hundred slots) is still running.
            wait_until(lambda: s.find_all(".loading-text"), 5, interval=0.02,
                       what="the listing to start")
            pulled = time.monotonic()
            unplug(run)

            # The walk met the unplug and let the player go: the page is told at once.
            wait_connect_screen(run, self)
            self.assertLess(time.monotonic() - pulled, UNPLUG_SHOWN_WITHIN_S)
            save_screenshot(s, "unplugged-during-listing")
            replug_and_connect(run, self, LISTING_SONGS)
            self.assertIsNone(notice(s))

    @unittest.skipUnless(LAME, "lame is not installed")
    def test_unplug_during_an_upload(self):
        folder = tempfile.mkdtemp(prefix="vexan-e2e-unplug-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        songs = os.path.join(folder, "songs")
        os.makedirs(songs)
        # Long enough that the upload still runs when the player is pulled out.
        alpha = make_mp3(songs, "alpha", seconds=90, title="Alpha Tone", repeats=UPLOAD_REPEATS)
        beta = make_mp3(songs, "beta", seconds=2, title="Beta Tone", frequency=660)
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            go(s, "上传")
            # The files themselves, long one first: a dropped folder is uploaded in the order
            # its file system lists it (tmpfs lists the newest first), and a short song sent
            # whole before the pull would be on the player after the replug.
            deliver_drop(s, [alpha, beta])
            wait_until(lambda: s.find_all(".drop-target.mem-0"), 20, what="the drop dialog")
            s.click(s.find(".drop-target.mem-0"))
            wait_until(lambda: text_of(s, ".current-file-bytes"), 20,
                       what="the first file's progress")
            pulled = time.monotonic()
            unplug(run)

            wait_connect_screen(run, self)
            self.assertLess(time.monotonic() - pulled, UNPLUG_SHOWN_WITHIN_S)
            replug_and_connect(run, self)

            # The list the cut-off queue left: both files failed, nothing counted as sent.
            go(s, "传输")
            wait_until(lambda: texts(s, ".transmission-table tbody .col-status") ==
                       ["失败", "失败"], 20, what="every file of the queue failed")
            self.assertEqual(text_of(s, ".transmission-badge"), "0 / 2 · 失败 2")
            self.assertEqual(text_of(s, ".transmission-summary .percent"), "0.0%")
            self.assertRegex(text_of(s, ".transmission-summary-line .tabular"),
                             r"^0 / 2( · 0 B / .+)?$")
            # A failed row's bar stays where its file stopped: part of the first, none of the second.
            widths = s.execute("return [...document.querySelectorAll("
                               "'.transmission-table tbody .progress-fill')]"
                               ".map((bar) => parseFloat(bar.style.width))")
            self.assertEqual(len(widths), 2, widths)
            self.assertTrue(0 < widths[0] < 100, widths)
            self.assertEqual(widths[1], 0, widths)
            save_screenshot(s, "unplugged-during-upload")


if __name__ == "__main__":
    unittest.main()
