"""One program per user session: a second launch brings the running window to the front and ends."""
import os
import subprocess
import unittest

from vexan_e2e import MAIN_WINDOW_TITLE, VexanRun, kill_group, program_path, wait_until


def start_session_bus():
    """A private session bus for the two programs to meet on; (process, address)."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           start_new_session=True)
    address = bus.stdout.readline().strip()
    if not address:
        kill_group(bus)
        raise unittest.SkipTest("no session bus could be started")
    return bus, address


class SingleInstance(unittest.TestCase):
    def test_a_second_launch_raises_the_window_and_ends(self):
        bus, address = start_session_bus()
        try:
            with VexanRun(env={"DBUS_SESSION_BUS_ADDRESS": address}) as run:
                wait_until(run.window_geometry, 20, what="the window")
                run.minimise()

                second = subprocess.run([program_path()], env=run._environment(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, timeout=60)
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertIn("running already", second.stderr)

                wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in run.window_state(), 20,
                           what="the window to come back")
                tree = subprocess.run(["xwininfo", "-display", run.display, "-root", "-tree"],
                                      capture_output=True, text=True).stdout
                self.assertEqual(tree.count(f'"{MAIN_WINDOW_TITLE}"'), 1, tree)
                self.assertIsNone(run.exit_code())
        finally:
            kill_group(bus)


if __name__ == "__main__":
    unittest.main()
