"""The connect screen's scan finds the simulated player on the emulated USB bus, a click on its
button connects, and the songs page lists the songs of both memory units."""
import os
import signal
import time
import unittest

from screens_common import (SCAN_INTERVAL_S, SEEDED_SONGS, clear_and_type, connect_from_scan, go,
                            menu_entry, player_process, right_click, row_with_title,
                            save_screenshot, song_rows, text_of, texts, title_text)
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

            with self.subTest("the detail dialog of a song read from the player"):
                right_click(s, row_with_title(s, "夜曲"))
                menu_entry(s, "详细信息")
                wait_until(lambda: s.find_all(".detail-modal .detail-row"), 20,
                           what="the song's details")
                details = dict(s.execute("""
                    return [...document.querySelectorAll('.detail-modal .detail-row')].map((row) =>
                        [row.querySelector('.detail-label').textContent,
                         row.querySelector('.detail-value').textContent]);
                """))
                # The seeded song has no ID3 tag: its record's texts stand in; its frames are
                # silent MPEG-1 Layer III at 128 kbit/s.
                self.assertEqual({key: details.get(key) for key in (
                    "标题", "艺术家", "专辑", "年份", "采样率", "比特率", "声道", "MPEG 层", "大小",
                    "存储")}, {
                    "标题": "夜曲", "艺术家": "周杰伦", "专辑": "十一月的萧邦", "年份": "—",
                    "采样率": "44100 Hz", "比特率": "128 kbps", "声道": "立体声",
                    "MPEG 层": "Layer 3", "大小": "61.9KB", "存储": "内置"})
                self.assertEqual(text_of(s, ".detail-modal .detail-no-cover"), "无封面")
                s.click(s.wait_for_text("关闭", css=".detail-modal .modal-btn"))
                wait_until(lambda: not s.find_all(".detail-modal"), 10, what="the dialog to close")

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

    def test_force_add_lists_every_device_and_connects_a_player_without_sd_card(self):
        with VexanRun(player=["--keyboard", "--no-sd-card"]) as run:
            s = run.session
            s.wait_for(".connect-scene.with-devices .rio-orb", timeout=30)
            # The keyboard is no Diamond device, so the scan offers the player alone.
            self.assertEqual(len(s.find_all(".rio-orb")), 1)
            s.click(s.wait_for_text("+ 强制添加任意 USB 设备"))
            s.wait_for(".force-add-modal")
            wait_until(lambda: len(s.find_all(".force-add-modal .usb-device-item")) == 2, 20,
                       what="both devices in the force-add dialog")
            rows = s.execute("""
                return [...document.querySelectorAll('.force-add-modal .usb-device-item')].map(
                    (row) => [row.classList.contains('diamond'),
                              row.querySelector('.usb-device-name').textContent,
                              row.querySelector('.usb-device-ids').textContent,
                              row.querySelector('.usb-device-action').textContent]);
            """)
            self.assertEqual(rows, [
                [True, "Rio S SeriesDiamond", "VID 0x045a · PID 0x5005 · Diamond Multimedia", "连接"],
                [False, "USB Keyboard", "VID 0x046d · PID 0xc31c · Logitech", "连接"]])
            save_screenshot(s, "connect-force-add")
            s.click(s.find(".force-add-modal .usb-device-item.diamond"))
            wait_until(lambda: title_text(s) == "[Rio S50] 歌曲 Vexan Ver 0.1.0", 20,
                       what="the connected title")
            self.assertFalse(s.find_all(".force-add-modal"))

            with self.subTest("without an SD card only the internal memory's songs are listed"):
                wait_until(lambda: len(song_rows(s)) == 3, 20, what="three song rows")
                self.assertEqual({row[0] for row in song_rows(s)}, set(SEEDED_SONGS[0]))
                self.assertEqual({row[4] for row in song_rows(s)}, {"内置"})

    # With no SD card the player answers the card's storage as present false with zero sizes;
    # the device page shows that as the dimmed card, as it does for a failed call.
    def test_device_page_shows_a_missing_sd_card_as_not_inserted(self):
        with VexanRun(player=["--no-sd-card"]) as run:
            s = run.session
            connect_from_scan(run, self)
            go(s, "设备")
            s.wait_for(".storage-grid .storage-card.mem-0")
            self.assertEqual(text_of(s, ".storage-card.mem-0 .storage-card-title"), "内置存储")
            self.assertEqual(text_of(s, ".storage-card.mem-1 .storage-card-size"), "未插入")

if __name__ == "__main__":
    unittest.main()
