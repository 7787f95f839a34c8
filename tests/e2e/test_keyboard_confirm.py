"""The danger cards from a real keyboard on the X server: Enter presses the focused button only.
A delete card opens on "取消", so Enter right away, Tab twice back to "取消" and Enter, or Escape
delete nothing on the simulated player; Tab to the confirm button and Enter deletes. The sync
card that names the songs a mirror would delete behaves the same."""
import os
import shutil
import tempfile
import unittest

from screens_common import (connect_from_scan, focused_text, go, keys, row_with_title,
                            save_screenshot, take_window_focus, text_of, title_text)
from unplug_common import wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path, wait_until

SONG = "夜曲"


def unit_titles(session, unit):
    answer = session.invoke("list_songs", {"memUnit": unit})
    return [song["title"] for song in answer["ok"]]


def card_title(session):
    return text_of(session, ".confirm-card .confirm-title")


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class DangerCardsFromTheKeyboard(unittest.TestCase):
    def test_delete_card_acts_only_on_the_focused_button(self):
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)
            take_window_focus(run, s)
            # A click on the row highlights it; Delete asks for it with the menu's card.
            s.click(row_with_title(s, SONG))
            s.click(row_with_title(s, SONG))  # the second click takes the check mark off again

            for case, presses in [("Enter right away", ["Return"]),
                                  ("Tab twice back to 取消, then Enter", ["Tab", "Tab", "Return"]),
                                  ("Escape", ["Escape"])]:
                with self.subTest(case):
                    keys(run, "Delete")
                    wait_until(lambda: card_title(s) == "删除歌曲", 10, what="the delete card")
                    self.assertEqual(focused_text(s), "取消")
                    keys(run, *presses)
                    wait_until(lambda: card_title(s) is None, 10, what="the card to close")
                    self.assertIn(SONG, unit_titles(s, 0))
            save_screenshot(s, "keyboard-delete-kept")

            with self.subTest("Tab to 确认, then Enter deletes"):
                keys(run, "Delete")
                wait_until(lambda: card_title(s) == "删除歌曲", 10, what="the delete card")
                keys(run, "Tab")
                self.assertEqual(focused_text(s), "确认")
                keys(run, "Return")
                wait_until(lambda: SONG not in unit_titles(s, 0), 20, what="the song to go")
            self.assertEqual(title_text(s), "[Rio S50] 歌曲 Vexan Ver 0.1.0")

    def test_sync_card_acts_only_on_the_focused_button(self):
        empty = tempfile.mkdtemp(prefix="vexan-e2e-sync-empty-")
        self.addCleanup(shutil.rmtree, empty, ignore_errors=True)
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)
            # A rule whose folder holds no MP3 file: its run would delete every song of unit 1.
            self.assertEqual(s.invoke("add_sync_rule",
                                      {"localPath": empty, "memUnit": 1, "playlistFileNo": None}),
                             {"ok": None})
            go(s, "同步")
            s.wait_for(".sync-rule-card")
            take_window_focus(run, s)
            before = unit_titles(s, 1)
            for case, presses in [("Enter right away", ["Return"]),
                                  ("Tab twice back to 取消, then Enter", ["Tab", "Tab", "Return"]),
                                  ("Escape", ["Escape"])]:
                with self.subTest(case):
                    s.click(s.wait_for_text("同步", css=".sync-rule-card button"))
                    wait_until(lambda: card_title(s) == "同步将删除歌曲", 20, what="the sync card")
                    self.assertIn("将从设备删除 2 首：", text_of(s, ".confirm-card .confirm-message"))
                    self.assertEqual(focused_text(s), "取消")
                    keys(run, *presses)
                    wait_until(lambda: card_title(s) is None, 10, what="the card to close")
                    self.assertEqual(sorted(unit_titles(s, 1)), sorted(before))
                    self.assertIsNone(
                        s.execute("return [...document.querySelectorAll('.sync-rule-card')]"
                                  ".find((c) => c.textContent.includes('上次同步')) || null"))
            self.assertEqual(os.listdir(empty), [])


if __name__ == "__main__":
    unittest.main()
