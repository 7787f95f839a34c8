"""The settings page on the real program: edits saved, kept across a restart of the program with
the same data folder, and applied to the next upload to the simulated player."""
import json
import os
import shutil
import tempfile
import unittest

from screens_common import (LAME, clear_and_type, connect_from_scan, deliver_drop, go, make_mp3,
                            save_screenshot, song_rows, text_of, wait_notice)
from vexan_e2e import ELEMENT_KEY, VexanRun, player_launcher_path, wait_until

SWITCHES = ["上传时应用 Slug（中文转拼音）", "上传时应用去词", "去除括号内容", "去除引号歌词片段",
            "去除音质/分辨率标签"]


def switch_states(session):
    """Each switch's label → (pressed, disabled)."""
    found = session.execute("""
        return [...document.querySelectorAll('.settings-pane .settings-switch')].map((b) =>
            [b.getAttribute('aria-label'), b.getAttribute('aria-checked') === 'true', b.disabled]);
    """)
    return {label: (pressed, disabled) for label, pressed, disabled in found}


def click_switch(session, label):
    found = session.execute("""
        return [...document.querySelectorAll('.settings-pane .settings-switch')]
            .find((b) => b.getAttribute('aria-label') === arguments[0]);
    """, label)
    session.click(found[ELEMENT_KEY])


def stored_settings(session):
    text = session.execute("return localStorage.getItem('vexan.settings')")
    return None if text is None else json.loads(text)


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class SettingsAcrossRestart(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vexan-e2e-settings-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)

    def open_settings(self, run):
        connect_from_scan(run, self)
        go(run.session, "设置")
        run.session.wait_for(".settings-pane .settings-switch")

    def test_saved_settings_survive_a_restart_and_shape_the_next_upload(self):
        with VexanRun(home=self.home, player=[]) as run:
            s = run.session
            self.open_settings(run)
            with self.subTest("the defaults, with the strip rules dimmed while stripping is off"):
                self.assertEqual(switch_states(s), {
                    SWITCHES[0]: (False, False), SWITCHES[1]: (False, False),
                    SWITCHES[2]: (True, True), SWITCHES[3]: (True, True),
                    SWITCHES[4]: (True, True)})
                self.assertIsNone(stored_settings(s))
                save_screenshot(s, "settings")

            click_switch(s, SWITCHES[0])
            click_switch(s, SWITCHES[1])
            wait_until(lambda: not switch_states(s)[SWITCHES[4]][1], 10,
                       what="the strip rules to be enabled")
            click_switch(s, SWITCHES[4])
            # U+E007 is the Enter key: WebKitWebDriver drops a typed "\n".
            clear_and_type(s, s.find(".settings-pane .custom-stop-words"),
                           "原唱\ue007  完整版  \ue007")
            save = s.wait_for_text("保存设置", css=".settings-pane .batch-btn")
            # The button reads "已保存" for 1800 ms after a save: watched, so a slow poll cannot
            # miss it.
            s.execute("""
                window.__e2eSavedMark = false;
                new MutationObserver(() => {
                    const button = document.querySelector('.settings-pane .batch-btn.primary');
                    if (button && button.textContent === '已保存') window.__e2eSavedMark = true;
                }).observe(document.body, {subtree: true, childList: true, characterData: true});
            """)
            s.click(save)
            wait_notice(s, "设置已保存")
            wait_until(lambda: s.execute("return window.__e2eSavedMark"), 5,
                       what="the save button to read 已保存")
            wait_until(lambda: text_of(s, ".settings-pane .batch-btn.primary") == "保存设置", 5,
                       what="the save button to read 保存设置 again")
            expected = {"upload_apply_slug": True, "upload_apply_strip": True,
                        "strip_parentheses": True, "strip_quotes": True,
                        "strip_quality_tags": False, "custom_stop_words": "原唱\n  完整版  \n"}
            self.assertEqual(stored_settings(s), expected)
            save_screenshot(s, "settings-edited")

            with self.subTest("each switch beside its label, the buttons clear of the scroll bar"):
                s.click(s.find(".titlebar-btn.maximize"))
                wait_until(lambda: s.attribute(s.find(".titlebar-btn.maximize"), "title") ==
                           "向下还原", 10, what="the maximised window")
                layout = s.execute("""
                    const rows = [...document.querySelectorAll('.settings-pane .settings-row')]
                        .filter((row) => row.querySelector('.settings-switch'));
                    const gaps = rows.map((row) => row.querySelector('.settings-switch')
                        .getBoundingClientRect().left -
                        row.querySelector('.settings-text').getBoundingClientRect().left);
                    const save = [...document.querySelectorAll('.settings-pane .batch-btn')]
                        .find((b) => b.textContent === '保存设置');
                    const scroller = document.querySelector('.settings-body');
                    return {gaps, width: window.innerWidth,
                            saveScrolls: scroller.contains(save),
                            scrollerRight: scroller.getBoundingClientRect().right,
                            saveRight: save.getBoundingClientRect().right};
                """)
                self.assertGreater(layout["width"], 1200)
                self.assertEqual(len(layout["gaps"]), 5)
                # A switch at most the column's width from where its label starts.
                self.assertTrue(all(gap < 692 for gap in layout["gaps"]), layout)
                self.assertFalse(layout["saveScrolls"], layout)
                save_screenshot(s, "settings-wide")
                s.click(s.find(".titlebar-btn.maximize"))
                wait_until(lambda: s.attribute(s.find(".titlebar-btn.maximize"), "title") ==
                           "最大化", 10, what="the restored window")

            with self.subTest("a reset that is not saved changes nothing stored"):
                s.click(s.wait_for_text("重置为默认", css=".settings-pane .batch-btn"))
                wait_until(lambda: not switch_states(s)[SWITCHES[0]][0], 10,
                           what="the working copy to be reset")
                go(s, "关于")
                go(s, "设置")
                wait_until(lambda: switch_states(s).get(SWITCHES[0]) == (True, False), 10,
                           what="the saved settings back on the page")
                self.assertEqual(stored_settings(s), expected)

            close = s.find(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)

        songs = os.path.join(self.home, "songs")
        os.makedirs(songs)
        if LAME:
            make_mp3(songs, "wanfeng", seconds=2, title="晚风 (原唱) 完整版")

        with VexanRun(home=self.home, player=[]) as run:
            s = run.session
            self.open_settings(run)
            with self.subTest("the second run shows the saved settings"):
                self.assertEqual(switch_states(s), {
                    SWITCHES[0]: (True, False), SWITCHES[1]: (True, False),
                    SWITCHES[2]: (True, False), SWITCHES[3]: (True, False),
                    SWITCHES[4]: (False, False)})
                self.assertEqual(
                    s.execute("return document.querySelector('.settings-pane .custom-stop-words')"
                              ".value"),
                    "原唱\n  完整版  \n")
                self.assertEqual(stored_settings(s), expected)

            with self.subTest("an upload takes its title through the saved strip and slug rules"):
                if not LAME:
                    self.skipTest("lame is not installed")
                deliver_drop(s, [songs])
                s.click(s.wait_for(".drop-modal .drop-target.mem-0"))
                wait_notice(s, "上传完成：成功 1 首", timeout=60)
                go(s, "歌曲")
                wait_until(lambda: len(song_rows(s)) == 6, 20, what="six song rows")
                titles = {row[0] for row in song_rows(s)}
                self.assertIn("Wan-Feng", titles, titles)


if __name__ == "__main__":
    unittest.main()
