"""The bare page's modes that the benchmarks compare the program against: on each line
"scroll" on its standard input it runs bench/scroll_steps.js over its rows and prints the
figures, and a page with nothing to scroll says so instead of waiting; its songs page lists the
songs of the player it runs beside and scrolls them the same way; its connect screen shows; its
connect and upload pages do their work on the player when told and say how long it took.

Usage: bare_page_scroll_test.py BARE_PAGE SCROLL_SCRIPT [VEXAN_SIM_USB]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "e2e"))
from vexan_e2e import kill_group, private_environment, start_xvfb  # noqa: E402

BARE_PAGE, SCROLL_SCRIPT = sys.argv[1:3] if len(sys.argv) >= 3 else ("", "")
SIM_USB = sys.argv[3] if len(sys.argv) >= 4 else ""


def wait_for(log_path, pattern, process, limit_s):
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        with open(log_path, "rb") as f:
            found = re.search(pattern, f.read().decode("utf-8", "replace"))
        if found:
            return found
        if process.poll() is not None:
            raise AssertionError(f"bare_page ended with {process.returncode}")
        time.sleep(0.05)
    raise AssertionError(f"no {pattern!r} within {limit_s} s")


class ScrollSteps(unittest.TestCase):
    def setUp(self):
        self.xvfb, self.display = start_xvfb()
        self.addCleanup(kill_group, self.xvfb)

    def run_page(self, arguments, player=False, scroll=True, wait=r"page visible after \d+ ms",
                 word="scroll", result=r"scroll steps"):
        """What bare_page prints with `arguments` (beside the simulated player when `player`,
        or beside the player that `player` lists the options of) once `wait` shows: the match,
        and after one `word` line the JSON of its `result` line."""
        with tempfile.TemporaryDirectory(prefix="vexan-bare-scroll-") as home:
            env = private_environment(home, os.path.join(home, "runtime"), self.display)
            log_path = os.path.join(home, "out.log")
            command = [BARE_PAGE, *arguments]
            if player:
                options = player if isinstance(player, list) else []
                command = [SIM_USB, *options, "--"] + command
            with open(log_path, "wb") as log:
                process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True)
                try:
                    waited = wait_for(log_path, wait, process, 60)
                    if not scroll:
                        return waited, None
                    process.stdin.write(word.encode() + b"\n")
                    process.stdin.flush()
                    found = wait_for(log_path, result + r" (\{.*\})\n", process, 60)
                    return waited, json.loads(found.group(1))
                finally:
                    kill_group(process)

    def test_steps_over_the_rows_and_a_page_that_cannot_scroll(self):
        cases = [
            # arguments, beside the player, steps taken, error
            (["400"], False, 140, None),
            (["0"], False, 0, "nothing to scroll"),
            # The seeded player's five songs fit in the window.
            (["--songs"], True, 0, "nothing to scroll"),
        ]
        for arguments, player, steps, error in cases:
            with self.subTest(arguments=arguments):
                if player and not SIM_USB:
                    self.skipTest("the simulated player is not built")
                _, figures = self.run_page([*arguments, "--scroll-steps", SCROLL_SCRIPT],
                                           player=player)
                self.assertEqual(figures["steps"], steps, figures.get("error"))
                self.assertEqual(len(figures["step_ms"]), steps)
                if error:
                    self.assertIn(error, figures["error"])
                    continue
                self.assertIsNone(figures["error"])
                self.assertGreater(figures["range"], 0)
                # Two frames a step, every gap between them kept.
                self.assertEqual(len(figures["frame_ms"]), 2 * steps - 1)
                self.assertTrue(all(ms > 0 for ms in figures["step_ms"]), figures["step_ms"])

    def test_the_songs_page_lists_the_players_songs_and_the_connect_screen_shows(self):
        if not SIM_USB:
            self.skipTest("the simulated player is not built")
        listed, _ = self.run_page(["--songs"], player=True, scroll=False,
                                  wait=r"listed (\d+) rows after \d+ ms")
        # Three songs on the internal memory, two on the SD card.
        self.assertEqual(listed.group(1), "5")
        shown, _ = self.run_page(["--connect-screen"], scroll=False)
        self.assertTrue(shown)

    def test_the_connect_and_upload_pages_do_their_work_when_told(self):
        if not SIM_USB:
            self.skipTest("the simulated player is not built")
        _, connected = self.run_page(["--connect"], player=True, word="connect",
                                     result="connected")
        self.assertEqual(connected["rows"], 5)
        steps = [connected[key] for key in ("open_ms", "unit0_ms", "unit1_ms", "rows_ms")]
        self.assertTrue(all(ms > 0 for ms in steps), connected)
        self.assertGreaterEqual(connected["ms"], sum(steps) - 1)
        with tempfile.TemporaryDirectory(prefix="vexan-bare-upload-") as folder:
            song = os.path.join(folder, "song.mp3")
            with open(song, "wb") as f:
                f.write(bytes(range(256)) * 160)  # 2.5 blocks; no tag, so all of it is sent
            _, uploaded = self.run_page(["--upload", song], player=["--empty"],
                                        wait=r"\nopened\n", word="upload", result="uploaded")
            self.assertEqual(uploaded["bytes"], 256 * 160)
            self.assertGreater(uploaded["transfer_ms"], 0)
            self.assertGreaterEqual(uploaded["ms"], uploaded["upload_ms"])
            # A file that is not there fails the page's upload with the reason.
            _, failed = self.run_page(["--upload", os.path.join(folder, "gone.mp3")],
                                      player=["--empty"], wait=r"\nopened\n", word="upload",
                                      result="the page failed:")
            self.assertIn("not a file", failed["error"])

    def test_bad_arguments_are_refused(self):
        for arguments in (["many"], ["-3"], ["10", "--scroll-steps", "/nonexistent/steps.js"],
                          ["--connect-screen", "--songs"], ["--songs", "10"],
                          ["--connect-screen", "--scroll-steps", "steps.js"],
                          ["--connect", "--songs"], ["--upload"], ["--connect", "--upload", "a"],
                          ["--upload", "a.mp3", "--scroll-steps", "steps.js"]):
            with self.subTest(arguments=arguments):
                done = subprocess.run([BARE_PAGE, *arguments], capture_output=True, text=True,
                                      timeout=30, env={"DISPLAY": self.display,
                                                       "PATH": os.environ.get("PATH", "")})
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith("bare_page: ") or
                                done.stderr.startswith("usage: "), done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
