"""The bare page's scroll mode, which the device benchmark compares the songs table against: on
SIGUSR1 it runs bench/scroll_steps.js over its rows and prints the figures, and a page with
nothing to scroll says so instead of waiting.

Usage: bare_page_scroll_test.py BARE_PAGE SCROLL_SCRIPT
"""
import json
import os
import re
import signal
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

    def scroll(self, rows):
        """The figures bare_page prints after one SIGUSR1 with `rows` rows."""
        with tempfile.TemporaryDirectory(prefix="vexan-bare-scroll-") as home:
            env = private_environment(home, os.path.join(home, "runtime"), self.display)
            log_path = os.path.join(home, "out.log")
            with open(log_path, "wb") as log:
                process = subprocess.Popen(
                    [BARE_PAGE, str(rows), "--scroll-steps", SCROLL_SCRIPT], env=env,
                    stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
                try:
                    wait_for(log_path, r"page visible after \d+ ms", process, 60)
                    os.kill(process.pid, signal.SIGUSR1)
                    found = wait_for(log_path, r"scroll steps (\{.*\})\n", process, 60)
                    return json.loads(found.group(1))
                finally:
                    kill_group(process)

    def test_steps_over_the_rows_and_a_page_that_cannot_scroll(self):
        cases = [
            # rows, steps taken, error
            (400, 140, None),
            (0, 0, "nothing to scroll"),
        ]
        for rows, steps, error in cases:
            with self.subTest(rows=rows):
                figures = self.scroll(rows)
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

    def test_bad_arguments_are_refused(self):
        for arguments in (["many"], ["-3"], ["10", "--scroll-steps", "/nonexistent/steps.js"]):
            with self.subTest(arguments=arguments):
                done = subprocess.run([BARE_PAGE, *arguments], capture_output=True, text=True,
                                      timeout=30, env={"DISPLAY": self.display,
                                                       "PATH": os.environ.get("PATH", "")})
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith("bare_page: ") or
                                done.stderr.startswith("usage: "), done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
