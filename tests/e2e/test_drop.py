"""Files dragged onto the window from outside reach the page with their paths."""
import os
import tempfile
import unittest

from vexan_e2e import VexanRun, wait_until

RECORD_DROPS = """
    window.__e2eDrops = [];
    window.__VEXAN__.webview.onDragDropEvent((event) => window.__e2eDrops.push(event));
"""


class Drop(unittest.TestCase):
    def test_dropped_files_and_folders_reach_the_page_with_paths(self):
        with tempfile.TemporaryDirectory(prefix="vexan-e2e-drop-") as folder:
            song = os.path.join(folder, "歌 one.mp3")
            album = os.path.join(folder, "album")
            os.mkdir(album)
            open(song, "wb").close()
            with VexanRun() as run:
                s = run.session
                s.wait_for(".titlebar-title")
                s.execute(RECORD_DROPS)
                sx, sy, sw, sh = run.start_drag_source([song, album])
                x, y, width, height = run.window_geometry()
                run.drag_pointer((sx + sw // 2, sy + sh // 2),
                                 (x + width // 2, y + height // 2), steps=30)
                drops = wait_until(
                    lambda: [e for e in s.execute("return window.__e2eDrops") or []
                             if e["type"] == "drop"] and s.execute("return window.__e2eDrops"),
                    10, what="the drop to reach the page")
                kinds = [event["type"] for event in drops]
                self.assertEqual(kinds[0], "enter")
                self.assertEqual(kinds[-1], "drop")
                self.assertNotIn("leave", kinds)
                self.assertEqual(drops[0]["paths"], [song, album])
                self.assertEqual(drops[-1]["paths"], [song, album])
                self.assertIn("position", drops[-1])
                self.assertIn("over", kinds)
                # The view stays on the page: a dropped file never navigates it.
                self.assertEqual(s.url(), "vexan://app/index.html")

                # A drag that passes over the window and is let go elsewhere ends in a leave.
                s.execute("window.__e2eDrops = []")
                run.drag_pointer((sx + sw // 2, sy + sh // 2),
                                 (x + width // 2, y + height // 2), steps=30,
                                 back_to_start=True)
                events = wait_until(
                    lambda: [e for e in s.execute("return window.__e2eDrops") or []
                             if e["type"] == "leave"] and s.execute("return window.__e2eDrops"),
                    10, what="the leave to reach the page")
                kinds = [event["type"] for event in events]
                self.assertEqual(kinds[0], "enter")
                self.assertEqual(kinds[-1], "leave")
                self.assertNotIn("drop", kinds)


if __name__ == "__main__":
    unittest.main()
