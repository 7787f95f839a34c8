"""The tray icon and its menu, with an XEmbed tray host on the display."""
import subprocess
import time
import unittest

from vexan_e2e import TRAY_HOST, E2EError, VexanRun, wait_until


def choose_from_tray_menu(run, position):
    """Opens the tray icon's menu ("显示窗口", "断开并退出") and picks entry `position` (1-based)
    with the keyboard."""
    x, y, width, height = wait_until(
        lambda: (lambda area: area if area and area[2] >= 16 else None)(run.tray_area()), 10,
        what="the tray icon")
    run.click((x + width // 2, y + height // 2))
    time.sleep(0.5)
    for _ in range(position):
        run.press_keys("Down")
    run.press_keys("Return")


def tooltip_window(run):
    """(x, y, width, height) of the tooltip shown on the screen now, else None."""
    tree = subprocess.run(["xwininfo", "-display", run.display, "-root", "-children"],
                          capture_output=True, text=True, timeout=10).stdout
    for line in tree.splitlines():
        window = line.strip().split(" ", 1)[0]
        if not window.startswith("0x"):
            continue
        if "_NET_WM_WINDOW_TYPE_TOOLTIP" not in run.xprop("-id", window, "_NET_WM_WINDOW_TYPE"):
            continue
        info = subprocess.run(["xwininfo", "-display", run.display, "-id", window],
                              capture_output=True, text=True, timeout=10).stdout
        if "IsViewable" in info:
            return run._geometry_of(info)
    return None


def hover_tray_icon(run):
    """Moves the pointer away and then onto the tray icon; returns the tooltip that shows.

    GTK shows a tooltip after the pointer has moved over the icon for a moment; a single warp
    onto it is sometimes taken for no motion at all, so the pointer also moves within the icon,
    and the hover is tried again a few times before giving up."""
    x, y, width, height = wait_until(
        lambda: (lambda area: area if area and area[2] >= 16 else None)(run.tray_area()), 10,
        what="the tray icon")
    for attempt in range(4):
        run.move_pointer((600, 400))
        wait_until(lambda: tooltip_window(run) is None, 10, what="no tooltip")
        time.sleep(0.5)
        run.move_pointer((x + width // 2 - 2, y + height // 2 - 2))
        time.sleep(0.2)
        run.move_pointer((x + width // 2, y + height // 2))
        try:
            return wait_until(lambda: tooltip_window(run), 5, what="the tray tooltip")
        except E2EError:
            if attempt == 3:
                raise
    return None


@unittest.skipUnless(TRAY_HOST, "no tray host (trayer) installed")
class Tray(unittest.TestCase):
    def test_show_entry_brings_back_a_minimised_window(self):
        with VexanRun(tray=True) as run:
            run.minimise()
            choose_from_tray_menu(run, 1)
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in run.window_state(), 10,
                       what="the window to come back")
            self.assertIsNone(run.exit_code())

    def test_a_left_click_brings_the_window_back_and_opens_the_menu(self):
        with VexanRun(tray=True) as run:
            run.minimise()
            x, y, width, height = wait_until(
                lambda: (lambda area: area if area and area[2] >= 16 else None)(run.tray_area()),
                10, what="the tray icon")
            run.click((x + width // 2, y + height // 2))
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in run.window_state(), 10,
                       what="the window to come back")
            # The menu is open too: its second entry ends the program.
            time.sleep(0.3)
            run.press_keys("Down")
            run.press_keys("Down")
            self.assertEqual(run.until_exit(lambda: run.press_keys("Return")), 0)

    def test_a_right_click_only_opens_the_menu(self):
        with VexanRun(tray=True) as run:
            run.minimise()
            x, y, width, height = wait_until(
                lambda: (lambda area: area if area and area[2] >= 16 else None)(run.tray_area()),
                10, what="the tray icon")
            run.click((x + width // 2, y + height // 2), button=3)
            time.sleep(1.0)
            self.assertIn("_NET_WM_STATE_HIDDEN", run.window_state())
            run.press_keys("Down")
            run.press_keys("Down")
            self.assertEqual(run.until_exit(lambda: run.press_keys("Return")), 0)

    def test_the_status_icon_tooltip_follows_the_command(self):
        # No indicator host here (no D-Bus): the tray shows the status-icon fallback, whose
        # tooltip appears on hover.
        with VexanRun(tray=True, env={"VEXAN_LOG": "info,vexan_shell::tray=debug"}) as run:
            s = run.session
            s.wait_for(".titlebar-title")
            self.assertEqual(s.invoke("update_tray_tooltip",
                                      {"connected": False, "transferring": None}), {"ok": None})
            wait_until(lambda: "status icon tooltip: vexan - 未连接设备" in run.program_log(), 10,
                       what="the first tooltip on the status icon")
            first = hover_tray_icon(run)
            self.assertEqual(s.invoke("update_tray_tooltip",
                                      {"connected": True, "transferring": [2, 5]}), {"ok": None})
            wait_until(lambda: "status icon tooltip: vexan - 正在传输 (2/5)" in run.program_log(),
                       10, what="the transfer tooltip on the status icon")
            second = hover_tray_icon(run)
            # The longer text makes a wider tooltip.
            self.assertGreater(second[2], first[2])

    def test_quit_entry_exits_with_code_0(self):
        with VexanRun(tray=True) as run:
            run.session.wait_for(".titlebar-title")
            self.assertEqual(run.until_exit(lambda: choose_from_tray_menu(run, 2)), 0)
            self.assertNotIn("main window destroyed", run.program_log())


if __name__ == "__main__":
    unittest.main()
