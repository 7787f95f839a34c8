"""A player pulled out while nothing runs ends the connection: within one heartbeat the page is
back on the connect screen saying so; plugged in again, it is listed, connects with a click and
both units' songs are listed again."""
import unittest

from screens_common import connect_from_scan, save_screenshot
from unplug_common import replug_and_connect, unplug, wait_connect_screen, wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class UnplugIdle(unittest.TestCase):
    def test_unplug_while_idle_then_replug_and_connect(self):
        with VexanRun(player=[]) as run:
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)

            unplug(run)
            wait_connect_screen(run, self)
            save_screenshot(run.session, "unplugged")

            replug_and_connect(run, self)


if __name__ == "__main__":
    unittest.main()
