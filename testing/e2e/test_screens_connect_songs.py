"""The connect screen's scan finds the simulated player on the emulated USB bus, a click on its
button connects, and the songs page lists the songs of both memory units."""
import os
import signal
import time
import unittest

from screens_common import (SCAN_INTERVAL_S, SEEDED_SONGS, clear_and_type, connect_from_scan, go,
                            player_process, save_screenshot, song_rows, text_of, texts,
                            title_text)
from vexan_e2e import VexanRun, player_launcher_path, wait_until

NO_DEVICE_TEXT = "未检测到 Rio 设备，请连接后自动识别"


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class ConnectAndSongs(unittest.TestCase):
    def test_scan_lists_the_player_and_a_click_connects(self):
        with VexanRun(player=[]) as run:
            s = run.session
            s.wait_for(".connect-scene.with-devices .rio-orb", timeout=30)
            self.assertEqual(texts(s, ".rio-orb-label"), ["Rio S Series"])
            self.assertEqual(texts(s, ".rio-orb-ids"), ["0x045a:0x5005"])
            save_screenshot(s, "connect")

            with self.subTest("an unplugged player leaves the list at the next scan"):
                player = player_process(run)
                os.kill(player, signal.SIGUSR1)
                wait_until(lambda: not s.find_all(".rio-orb") and
                           text_of(s, ".connect-text") == NO_DEVICE_TEXT,
                           SCAN_INTERVAL_S + 2, what="the scan to forget the player")
                save_screenshot(s, "connect-no-device")

            with self.subTest("a player plugged in again is listed within one scan interval"):
                os.kill(player, signal.SIGUSR2)
                plugged = time.monotonic()
                wait_until(lambda: s.find_all(".connect-scene.with-devices .rio-orb"),
                           SCAN_INTERVAL_S + 1, what="the player's button after replugging")
                self.assertLess(time.monotonic() - plugged, SCAN_INTERVAL_S + 1)

            connect_from_scan(run, self)
            self.assertEqual(title_text(s), "[Rio S50] 歌曲 Vexan Ver 0.1.0")

            with self.subTest("the songs of both units, each with its unit badge"):
                wait_until(lambda: len(song_rows(s)) == 5, 20, what="five song rows")
                rows = song_rows(s)
                by_unit = {"内置": set(), "SD 卡": set()}
                for title, duration, size, bit_rate, unit in rows:
                    by_unit[unit].add(title)
                    self.assertEqual(bit_rate, "128kbps", title)
                    self.assertRegex(duration, r"^0:0[2-4]$", title)
                    self.assertRegex(size, r"^\d+\.\dKB$", title)
                self.assertEqual(by_unit["内置"], set(SEEDED_SONGS[0]))
                self.assertEqual(by_unit["SD 卡"], set(SEEDED_SONGS[1]))
                self.assertEqual(text_of(s, ".filter-bar .filter-count"), "5 / 5")
                # The seeded durations: 夜曲 4 s, Morning Light 3 s, SD Song One 2 s.
                durations = {row[0]: row[1] for row in rows}
                self.assertEqual(durations["夜曲"], "0:04")
                self.assertEqual(durations["Morning Light"], "0:03")
                self.assertEqual(durations["SD Song One"], "0:02")
                save_screenshot(s, "songs")

            with self.subTest("the search narrows the list"):
                clear_and_type(s, s.find(".filter-bar .search-input"), "rio band")
                wait_until(lambda: text_of(s, ".filter-bar .filter-count") == "2 / 5", 10,
                           what="two matches")
                # The artist counts, in any letter case.
                self.assertEqual({row[0] for row in song_rows(s)},
                                 {"Morning Light", "Road Trip [320kbps]"})

            with self.subTest("the about page names the program and its version"):
                go(s, "关于")
                wait_until(lambda: "v0.1.0" in (text_of(s, ".pane") or ""), 10,
                           what="the version on the about page")
                save_screenshot(s, "about")


if __name__ == "__main__":
    unittest.main()
