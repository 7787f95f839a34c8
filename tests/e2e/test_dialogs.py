"""The native dialogs the page opens: message, confirm (also as window.alert/confirm) and open."""
import os
import tempfile
import time
import unittest

from vexan_e2e import VexanRun, wait_until

KEEP_ANSWER = """
    const [name, make] = [arguments[0], arguments[1]];
    window.__e2eAnswers = window.__e2eAnswers || {};
    new Function('return ' + make)().then(
        (value) => { window.__e2eAnswers[name] = {ok: value === undefined ? null : value}; },
        (error) => { window.__e2eAnswers[name] = {error: String(error)}; });
"""


def answer(session, name):
    return session.execute("return (window.__e2eAnswers || {})[arguments[0]] || null", name)


class Dialogs(unittest.TestCase):
    def test_message_confirm_and_open(self):
        with tempfile.TemporaryDirectory(prefix="vexan-e2e-dialog-") as folder:
            song = os.path.join(folder, "pick.mp3")
            open(song, "wb").close()
            with VexanRun() as run:
                s = run.session
                s.wait_for(".titlebar-title")

                with self.subTest("confirm: the default button says yes"):
                    s.execute(KEEP_ANSWER, "confirm",
                              "window.__VEXAN__.dialog.confirm('确定？', {title: 'e2e-confirm'})")
                    wait_until(lambda: run.viewable_window("e2e-confirm"), 10,
                               what="the confirm dialog")
                    run.press_keys("Return")
                    wait_until(lambda: answer(s, "confirm"), 10, what="the confirm answer")
                    self.assertEqual(answer(s, "confirm"), {"ok": True})

                with self.subTest("window.confirm is the native confirm; Escape says no"):
                    s.execute(KEEP_ANSWER, "page-confirm", "window.confirm('删除？')")
                    wait_until(lambda: run.viewable_window("vexan"), 10,
                               what="the page's confirm dialog")
                    run.press_keys("Escape")
                    wait_until(lambda: answer(s, "page-confirm"), 10, what="the answer")
                    self.assertEqual(answer(s, "page-confirm"), {"ok": False})

                with self.subTest("window.alert is the native message"):
                    s.execute("window.alert('完成')")
                    wait_until(lambda: run.viewable_window("vexan"), 10, what="the message")
                    run.press_keys("Return")
                    wait_until(lambda: run.viewable_window("vexan") is None, 10,
                               what="the message to close")

                with self.subTest("open: a typed path is the answer"):
                    s.execute(KEEP_ANSWER, "open", """window.__VEXAN__.dialog.open({
                        multiple: true, filters: [{name: 'MP3', extensions: ['mp3']}]})""")
                    wait_until(lambda: run.viewable_window("选择文件"), 10,
                               what="the file chooser")
                    # The chooser takes keys only once it has the focus; a slow machine needs
                    # longer, so a second try types the path again.
                    for attempt in range(2):
                        time.sleep(1.0 + attempt)
                        run.type_text(song)
                        time.sleep(0.5)
                        run.press_keys("Return")
                        try:
                            wait_until(lambda: answer(s, "open"), 10, what="the chosen files")
                            break
                        except Exception:
                            if attempt == 1:
                                raise
                    self.assertEqual(answer(s, "open"), {"ok": [song]})


if __name__ == "__main__":
    unittest.main()
