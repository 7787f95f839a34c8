"""The page comes back when its web process ends, and the back-end's state with it."""
import os
import shutil
import signal
import tempfile
import time
import unittest

from screens_common import (CONNECTED_TITLE, LAME, SEEDED_SONGS, connect_from_scan, deliver_drop,
                            go, make_mp3, save_screenshot, title_text, wait_notice)
from vexan_e2e import VexanRun, WebDriverError, player_launcher_path, wait_until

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


def kept_size_of_first_file(session):
    """The size of the list's first file as the page kept it in its session storage (0 until
    its first progress event): after a reload it tells that file apart on the player."""
    return session.execute("""
        const kept = JSON.parse(sessionStorage.getItem('vexan.uploadQueue') || 'null');
        return kept && kept.items.length ? kept.items[0].total : 0;
    """)


def transmission_rows(session):
    """[name, status] of every row of the transmission list."""
    return session.execute("""
        return [...document.querySelectorAll('.transmission-table tbody tr:not(.error-detail)')]
            .map((row) => [row.cells[0].textContent, row.cells[1].textContent]);
    """)


def texts_of_bytes(session):
    return session.execute("""
        return [...document.querySelectorAll('.transmission-table tbody tr:not(.error-detail)')]
            .map((row) => row.cells[3].textContent);
    """)


def unit_count(session):
    return len(session.invoke("list_songs", {"memUnit": 0})["ok"])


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

    @unittest.skipUnless(player_launcher_path() and LAME, "needs the simulated player and lame")
    def test_a_crash_during_an_upload_shows_what_was_left_and_sends_it_when_asked(self):
        folder = tempfile.mkdtemp(prefix="vexan-e2e-crash-upload-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        songs = os.path.join(folder, "songs")
        os.makedirs(songs)
        # The first (about 58 MB) is long enough to be under way when the page goes, on a busy
        # machine too; dropped as files, they go in this order.
        files = [make_mp3(songs, "alpha", seconds=90, title="Alpha Tone", repeats=40),
                 make_mp3(songs, "beta", seconds=2, title="Beta Tone", frequency=550),
                 make_mp3(songs, "gamma", seconds=2, title="Gamma Tone", frequency=660)]
        seeded = len(SEEDED_SONGS[0])
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            go(s, "上传")
            deliver_drop(s, files)
            s.click(s.wait_for(".drop-target.mem-0"))
            # The page goes early in the first file's transfer: the transfer has started in the
            # back-end (its log says so without a round trip to the busy page) and the page has
            # kept the file's size. The file must still be on its way when the back-end learns
            # that the page went, which on a busy machine comes late: waited for through the
            # page's own figures (a fifth of the way), the file was near its end, and the
            # batch went on to the next one before the back-end knew.
            wait_until(lambda: "upload_file: device ready, starting data transfer"
                       in run.program_log(), 60, interval=0.02, what="the first file's transfer")
            wait_until(lambda: kept_size_of_first_file(s) > 0, 30, interval=0.05,
                       what="the page to keep the first file's size")
            self.assertNotIn("data transfer complete", run.program_log(),
                             "the first file was sent before the page could go")
            kill_web_process(run)
            s = run.session
            wait_until(lambda: page_answers(s), 30, what="the page to answer again")
            self.assertTrue(s.url().endswith("#/transmission"), s.url())

            # The first file went on in the back-end; the page shows what the player says.
            wait_until(lambda: transmission_rows(s) == [["alpha.mp3", "已完成"],
                                                         ["beta.mp3", "已中断"],
                                                         ["gamma.mp3", "已中断"]], 60,
                       what="the list as the reload left it")
            self.assertEqual(texts_of_bytes(s)[1:], ["未发送", "未发送"])
            save_screenshot(s, "crash-during-upload")
            # Nothing is sent again without the user asking.
            time.sleep(3)
            self.assertEqual(unit_count(s), seeded + 1)

            s.click(s.wait_for_text("重新发送", css=".transmission-pane button"))
            wait_until(lambda: [row[1] for row in transmission_rows(s)] == ["已完成", "已完成"],
                       60, what="the two files sent again")
            self.assertEqual(sorted(name for name, _ in transmission_rows(s)),
                             ["beta.mp3", "gamma.mp3"])
            wait_until(lambda: unit_count(s) == seeded + 3, 20, what="three new songs")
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
