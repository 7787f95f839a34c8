"""The installed /usr/bin/vexan (or $VEXAN_BINARY) under Xvfb and WebDriver: it starts, its
page enters demo mode and shows the connected title. Run by scripts/check_package after the
package was installed; not one of the build's tests."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
os.environ.setdefault("VEXAN_BINARY", "/usr/bin/vexan")

from vexan_e2e import VexanRun, wait_until  # noqa: E402

DEMO_TITLE = "[Rio S50] 歌曲 Vexan Ver 0.1.0"


class InstalledProgram(unittest.TestCase):
    def test_demo_mode_shows_the_title(self):
        with VexanRun() as run:
            s = run.session
            s.click(s.wait_for_text("演示模式（无需设备）"))
            wait_until(lambda: s.execute(
                "const t = document.querySelector('.titlebar-title');"
                "return t ? t.textContent : null") == DEMO_TITLE, 20, what="the demo title")
            close = s.wait_for(".titlebar-btn.close")
            self.assertEqual(run.until_exit(lambda: s.click(close)), 0)


if __name__ == "__main__":
    unittest.main()
