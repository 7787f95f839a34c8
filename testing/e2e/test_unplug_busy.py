"""A player pulled out while the page works with it: during a listing, the list shows the error
with a retry and the page then returns to the connect screen; during an upload, the queue ends
with every file failed. After a replug the player connects and both units list again, with no
trace of the cut-off upload."""
import os
import shutil
import tempfile
import unittest

from screens_common import (LAME, connect_from_scan, deliver_drop, go, make_mp3,
                            save_screenshot, text_of)
from unplug_common import replug_and_connect, unplug, wait_connect_screen, wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path, wait_until

# What the upload list showed after every change, so the end of a queue that the connect screen
# replaces a moment later is not missed.
WATCH_UPLOADS = """
    window.__e2eStatuses = [];
    new MutationObserver(() => {
        const rows = [...document.querySelectorAll('.transmission-table tbody .col-status')];
        if (rows.length) window.__e2eStatuses.push(rows.map((e) => e.textContent));
    }).observe(document.body, {subtree: true, childList: true, characterData: true});
"""


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class UnplugBusy(unittest.TestCase):
    def test_unplug_during_a_listing(self):
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)
            # The song cache serves for 10 s; after that 刷新 walks the player again.
            s.execute_async("setTimeout(arguments[0], 10500)")
            s.click(s.find(".refresh-btn"))
            # The walk of the internal memory (some hundred slots) is still running.
            wait_until(lambda: s.find_all(".loading-text"), 5, interval=0.02,
                       what="the listing to start")
            unplug(run)

            # The walk met the unplug: its error shows in the list's place, with a retry.
            wait_until(lambda: s.find_all(".list-error"), 20, what="the listing error")
            self.assertTrue(text_of(s, ".list-error-text").startswith("加载失败："),
                            text_of(s, ".list-error-text"))
            self.assertEqual(text_of(s, ".list-error-retry"), "重试")
            save_screenshot(s, "listing-error")
            wait_connect_screen(run, self)
            replug_and_connect(run, self)

    @unittest.skipUnless(LAME, "lame is not installed")
    def test_unplug_during_an_upload(self):
        folder = tempfile.mkdtemp(prefix="vexan-e2e-unplug-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        songs = os.path.join(folder, "songs")
        os.makedirs(songs)
        # Long enough that the upload still runs when the player is pulled out.
        make_mp3(songs, "alpha", seconds=90, title="Alpha Tone")
        make_mp3(songs, "beta", seconds=2, title="Beta Tone", frequency=660)
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            go(s, "上传")
            deliver_drop(s, [songs])
            wait_until(lambda: s.find_all(".drop-target.mem-0"), 20, what="the drop dialog")
            s.execute(WATCH_UPLOADS)
            s.click(s.find(".drop-target.mem-0"))
            wait_until(lambda: text_of(s, ".current-file-bytes"), 20,
                       what="the first file's progress")
            unplug(run)

            wait_until(lambda: (s.execute("return window.__e2eStatuses") or [[]])[-1] ==
                       ["失败", "失败"], 30, what="every file of the queue failed")
            wait_connect_screen(run, self)
            replug_and_connect(run, self)


if __name__ == "__main__":
    unittest.main()
