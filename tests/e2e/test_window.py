"""The window as a user meets it: the page's title bar and its three buttons, and the close guard."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from vexan_e2e import VexanRun, player_launcher_path, wait_until

# The songs' audio the tests send, from the shared test fixtures.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from mpeg_audio import mpeg_audio  # noqa: E402

DEMO_BUTTON = "演示模式（无需设备）"


def title_text(session):
    return session.execute(
        "const t = document.querySelector('.titlebar-title'); return t ? t.textContent : null")


def frames_file(folder, name, megabytes):
    """A file of `megabytes` MiB of MPEG audio frames, which the upload takes as a song."""
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(mpeg_audio(megabytes << 20))
    return path


def start_upload(run, song):
    """Connects the simulated player and drops `song` onto the window for the internal memory;
    returns once the title bar says the transfer runs."""
    s = run.session
    s.click(s.wait_for(".rio-orb"))
    wait_until(lambda: title_text(s) == "[Rio S50] 歌曲 Vexan Ver 0.1.0", 20,
               what="the connected title")
    # What the shell tells the page when a file is dropped onto the window.
    s.execute("""window.__VEXAN_DELIVER__('vexan://drag-drop', JSON.stringify(
        {type: 'drop', paths: [arguments[0]], position: {x: 100, y: 100}}))""", song)
    s.click(s.wait_for(".drop-target.mem-0"))
    wait_until(lambda: "[正在传输]" in (title_text(s) or ""), 20, what="the transfer to start")


class TitleBar(unittest.TestCase):
    def test_demo_title_then_maximise_and_minimise(self):
        with VexanRun() as run:
            s = run.session
            with self.subTest("the window as configured"):
                title = "vexan - Diamond Rio S-Series Manager"
                _, _, width, height = wait_until(run.window_geometry, 10, what="the window")
                self.assertEqual((width, height), (1024, 720))
                self.assertIn("minimum size: 640 by 480", run.xprop("-name", title,
                                                                    "WM_NORMAL_HINTS"))
                # Motif hints with the decorations flag set and no decorations.
                self.assertIn("= 0x2, 0x0", run.xprop("-name", title, "_MOTIF_WM_HINTS"))
                icon = run.xprop("-name", title, "-notype", "-f", "_NET_WM_ICON", "32c",
                                 "_NET_WM_ICON").split("=", 1)[1]
                numbers = [int(n) for n in icon.replace(",", " ").split()]
                self.assertEqual(numbers[:2], [16, 16])
                self.assertEqual(set(numbers[2:]), {0xFF0066CC})  # ARGB, every pixel
                depth = subprocess.run(["xwininfo", "-display", run.display, "-name", title],
                                       capture_output=True, text=True).stdout
                self.assertIn("Depth: 32", depth)  # an RGBA visual: the window is transparent
            s.click(s.wait_for_text(DEMO_BUTTON))
            wait_until(lambda: title_text(s) == "[Rio S50] 歌曲 Vexan Ver 0.1.0", 20,
                       what="the demo title")

            maximise = s.find(".titlebar-btn.maximize")
            self.assertEqual(s.attribute(maximise, "title"), "最大化")
            s.click(maximise)
            wait_until(lambda: s.attribute(s.find(".titlebar-btn.maximize"), "title") == "向下还原",
                       10, what="the restore title")
            self.assertTrue({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
                            <= run.window_state())

            s.click(s.find(".titlebar-btn.maximize"))
            wait_until(lambda: s.attribute(s.find(".titlebar-btn.maximize"), "title") == "最大化",
                       10, what="the maximise title again")
            # The restore has settled before the next click lands on the page.
            wait_until(lambda: run.window_geometry()[2] == 1024, 10, what="the restored size")
            s.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")

            run.minimise()
            self.assertIsNone(run.exit_code())


class Moving(unittest.TestCase):
    def test_dragging_the_title_bar_moves_the_window(self):
        with VexanRun() as run:
            run.session.wait_for(".titlebar-title")
            x, y, width, _ = wait_until(run.window_geometry, 10, what="the window geometry")
            self.assertEqual(width, 1024)
            run.drag_pointer((x + 200, y + 14), (x + 320, y + 94))
            wait_until(lambda: run.window_geometry()[:2] == (x + 120, y + 80), 10,
                       what="the window to move")

    def test_dragging_the_bottom_right_corner_resizes_the_window(self):
        with VexanRun() as run:
            s = run.session
            corner = s.wait_for(".resize-se")
            rect = s.rect(corner)
            x, y, width, height = wait_until(run.window_geometry, 10, what="the window geometry")
            start = (x + rect["x"] + rect["width"] / 2, y + rect["y"] + rect["height"] / 2)
            run.drag_pointer(start, (start[0] + 60, start[1] + 40))
            wait_until(lambda: run.window_geometry()[2:] == (width + 60, height + 40), 10,
                       what="the window to grow")


class Closing(unittest.TestCase):
    def test_close_button_exits_with_code_0(self):
        with VexanRun() as run:
            s = run.session
            close = s.wait_for(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)

    def test_alt_f4_exits_with_code_0(self):
        with VexanRun() as run:
            run.session.wait_for(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: run.press_keys("Alt_L", "F4")), 0)

    def test_a_prevented_close_keeps_the_window_until_destroyed(self):
        with VexanRun() as run:
            s = run.session
            s.wait_for(".titlebar-btn.close")
            s.execute("""
                window.__e2eCloseAsked = 0;
                window.__VEXAN__.window.onCloseRequested((event) => {
                  window.__e2eCloseAsked += 1;
                  event.preventDefault();
                });
            """)
            s.click(s.find(".titlebar-btn.close"))
            wait_until(lambda: s.execute("return window.__e2eCloseAsked") == 1, 10,
                       what="the close handler to run")
            # Held back: the program goes on and the page still answers.
            self.assertIsNone(run.exit_code())
            self.assertEqual(s.invoke("is_connected"), {"ok": False})
            self.assertEqual(
                run.until_exit(lambda: s.execute("window.__VEXAN__.window.destroy()")), 0)

    @unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
    def test_close_during_a_transfer_asks_first(self):
        with tempfile.TemporaryDirectory(prefix="vexan-e2e-songs-") as songs:
            # Large enough that the upload is still running while the test clicks.
            song = frames_file(songs, "long.mp3", 24)
            with VexanRun(player=[]) as run:
                s = run.session
                start_upload(run, song)
                s.click(s.find(".titlebar-btn.close"))
                s.wait_for(".danger-modal", timeout=10)
                s.click(s.wait_for_text("继续传输"))
                wait_until(lambda: not s.find_all(".danger-modal"), 10,
                           what="the danger dialog to go")
                self.assertIsNone(run.exit_code())
                self.assertIn("[正在传输]", title_text(s))

                # A close from the system passes the same guard.
                run.press_keys("Alt_L", "F4")
                force = s.wait_for_text("强制关闭")
                self.assertEqual(run.until_exit(lambda: s.click(force)), 0)

    @unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
    def test_a_close_held_back_goes_ahead_once_the_transfer_ends(self):
        with tempfile.TemporaryDirectory(prefix="vexan-e2e-songs-") as songs:
            # Long enough for the close to come while it is sent, short enough to wait for.
            song = frames_file(songs, "held.mp3", 12)
            report = os.path.join(songs, "player.json")
            with VexanRun(player=["--report", report]) as run:
                s = run.session
                start_upload(run, song)
                run.press_keys("Alt_L", "F4")
                s.wait_for(".danger-modal", timeout=10)
                self.assertIsNone(run.exit_code())
                # Nothing is pressed: the card goes as the upload ends, and the close with it.
                self.assertEqual(run.wait_exit(timeout=180), 0)
            with open(report, encoding="utf-8") as f:
                unit = next(u for u in json.load(f)["units"] if u["mem_unit"] == 0)
            held = [file for file in unit["files"] if file.get("name") == "D:\\held.mp3"]
            self.assertEqual([file["data_length"] for file in held], [os.path.getsize(song)])


if __name__ == "__main__":
    unittest.main()
