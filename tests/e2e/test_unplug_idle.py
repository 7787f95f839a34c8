"""A player pulled out while nothing runs ends the connection: the back-end tells the page at
once, and within two seconds it is back on the connect screen saying so; plugged in again, it is
listed, connects with a click, both units' songs are listed again and the notice is gone."""
import time
import unittest

from screens_common import connect_from_scan, notice, save_screenshot
from unplug_common import replug_and_connect, unplug, wait_connect_screen, wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path

# From the pull to the connect screen: the removal notice, the event, one draw of the page.
UNPLUG_SHOWN_WITHIN_S = 2.0


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class UnplugIdle(unittest.TestCase):
    def test_unplug_while_idle_then_replug_and_connect(self):
        with VexanRun(player=[]) as run:
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)

            # Long after the last listing, so that no command of the page is under way.
            time.sleep(3)
            pulled = time.monotonic()
            unplug(run)
            wait_connect_screen(run, self)
            self.assertLess(time.monotonic() - pulled, UNPLUG_SHOWN_WITHIN_S)
            save_screenshot(run.session, "unplugged")

            replug_and_connect(run, self)
            self.assertIsNone(notice(run.session))
            self.assertEqual(run.session.find_all(".notice-toast"), [])


if __name__ == "__main__":
    unittest.main()
