"""The page comes back when its web process ends, and the back-end's state with it."""
import os
import signal
import unittest

from screens_common import CONNECTED_TITLE, connect_from_scan, title_text, wait_notice
from vexan_e2e import VexanRun, WebDriverError, wait_until

WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of the name


def kill_web_process(run):
    """Kills the page's web process as a crash would; returns its pid. WebDriver ends its
    session on a crash, so the run gets a new one on the same program."""
    pids = wait_until(lambda: run.child_processes(WEB_PROCESS), 10, what="the web process")
    os.kill(pids[0], signal.SIGKILL)
    wait_until(lambda: session_ended(run.session), 20, what="WebDriver to end its session")
    run.reattach()
    return pids[0]


def session_ended(session):
    try:
        session.execute("return 1")
    except WebDriverError as error:
        return error.status == 404
    return False


def page_answers(session):
    return session.execute(
        "return document.readyState === 'complete' && !!window.__VEXAN__ && "
        "!!document.querySelector('.titlebar-title')")


class WebProcessCrash(unittest.TestCase):
    def test_the_page_reloads_connected_and_says_so(self):
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            killed = kill_web_process(run)
            s = run.session
            wait_until(lambda: page_answers(s), 30, what="the page to answer again")
            wait_notice(s, "界面已重新加载")
            # The back-end kept the player: the reloaded page finds it as at start.
            wait_until(lambda: title_text(s) == CONNECTED_TITLE, 20, what="the connected title")
            self.assertTrue(s.url().endswith("#/songs"), s.url())
            self.assertEqual(s.invoke("is_connected"), {"ok": True})
            self.assertNotIn(killed, run.child_processes(WEB_PROCESS))
            self.assertIn("loading the page again", run.program_log())
            self.assertIsNone(run.exit_code())

    def test_a_fourth_crash_within_a_minute_asks_before_reloading(self):
        # Connected, so that the notice line is on show (the connect screen has none).
        with VexanRun(player=[]) as run:
            connect_from_scan(run, self)
            for _ in range(3):
                kill_web_process(run)
                wait_until(lambda: page_answers(run.session), 30, what="the page to answer again")
            self.assertIsNone(run.viewable_window("vexan"))
            pids = run.child_processes(WEB_PROCESS)
            os.kill(pids[0], signal.SIGKILL)
            x, y, width, height = wait_until(lambda: run.viewable_window("vexan"), 20,
                                             what="the question")
            self.assertIn("again; asking the user", run.program_log())
            wait_until(lambda: session_ended(run.session), 20, what="WebDriver to end its session")
            # "重新加载" is the default button: focus the question, then Return.
            run.click((x + width // 2, y + height // 3))
            run.press_keys("Return")
            wait_until(lambda: "the user chose to load the page again" in run.program_log(), 10,
                       what="the user's choice")
            s = run.reattach()
            wait_until(lambda: page_answers(s), 30, what="the page after the user's choice")
            wait_notice(s, "界面已重新加载")
            wait_until(lambda: title_text(s) == CONNECTED_TITLE, 20, what="the connected title")
            self.assertIsNone(run.exit_code())

    def test_quit_in_the_question_ends_the_program_with_code_0(self):
        with VexanRun() as run:
            for _ in range(3):
                kill_web_process(run)
                wait_until(lambda: page_answers(run.session), 30, what="the page to answer again")
            os.kill(run.child_processes(WEB_PROCESS)[0], signal.SIGKILL)
            wait_until(lambda: run.viewable_window("vexan"), 20, what="the question")
            # The focus starts on "重新加载"; "退出" is the button before it.
            run.press_keys("Shift_L", "Tab")
            self.assertEqual(run.until_exit(lambda: run.press_keys("Return")), 0)
            self.assertIn("the user chose to quit", run.program_log())


if __name__ == "__main__":
    unittest.main()
