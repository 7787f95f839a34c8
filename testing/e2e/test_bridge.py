"""The page's bridge against the real back-end, and what the shell refuses."""
import unittest

from vexan_e2e import VexanRun, wait_until


class Bridge(unittest.TestCase):
    def test_commands_versions_and_refusals(self):
        with VexanRun() as run:
            s = run.session
            with self.subTest("bad arguments reject with the command layer's text"):
                answer = s.invoke("list_songs", {"memUnit": 256})
                self.assertIn("error", answer)
                self.assertTrue(answer["error"].startswith(
                    "invalid args `memUnit` for command `list_songs`: "), answer)
                answer = s.invoke("list_songs", {})
                self.assertEqual(answer["error"],
                                 "invalid args `memUnit` for command `list_songs`: "
                                 "command list_songs missing required key memUnit")

            with self.subTest("a name the dispatcher declines gets the shell's own error"):
                self.assertEqual(s.invoke("delete_playlist"),
                                 {"error": "command delete_playlist not found"})

            with self.subTest("a command answers its JSON value"):
                self.assertEqual(s.invoke("is_connected"), {"ok": False})

            with self.subTest("version"):
                self.assertEqual(s.execute_async(
                    "window.__VEXAN__.app.getVersion().then(arguments[0])"), "0.1.0")

            with self.subTest("a path the binary does not carry is 404"):
                self.assertEqual(s.execute_async(
                    "fetch('/assets/missing.js').then((r) => arguments[0](r.status))"), 404)
                self.assertEqual(s.execute_async(
                    "fetch('/fonts/CJKSubset.ttf').then((r) => arguments[0](r.status))"), 200)

            with self.subTest("the page has a secure origin"):
                self.assertTrue(s.execute("return window.isSecureContext"))

            with self.subTest("navigation elsewhere and new windows are refused"):
                self.assertIsNone(s.execute("return window.open('https://example.com/')"))
                s.execute("location.href = 'file:///etc/passwd'")
                s.execute("setTimeout(() => { location.href = 'https://example.com/'; }, 0)")
                s.execute_async("setTimeout(arguments[0], 500)")
                self.assertTrue(s.url().startswith("vexan://app/"))
                self.assertTrue(s.execute("return !!window.__VEXAN__"))
                self.assertIn("refused navigation to https://example.com/", run.program_log())

            with self.subTest("a frame of foreign content never loads, so it cannot call"):
                s.execute("""
                    const frame = document.createElement('iframe');
                    frame.src = 'data:text/html,<script>window.webkit.messageHandlers.vexan'
                        + '.postMessage(JSON.stringify({op: "invoke", cmd: "close_device"}))'
                        + '</script>';
                    document.body.appendChild(frame);
                """)
                wait_until(lambda: "refused navigation to data:text/html" in run.program_log(),
                           10, what="the frame's navigation to be refused")

    def test_tray_tooltip_follows_the_command(self):
        with VexanRun(env={"VEXAN_LOG": "info,vexan_shell::tray=debug"}) as run:
            s = run.session
            wait_until(lambda: "tray tooltip: vexan - 未连接设备" in run.program_log(), 10,
                       what="the first tooltip")
            self.assertEqual(s.invoke("update_tray_tooltip",
                                      {"connected": True, "transferring": [1, 3]}), {"ok": None})
            wait_until(lambda: "tray tooltip: vexan - 正在传输 (1/3)" in run.program_log(), 10,
                       what="the transfer tooltip")

    def test_local_storage_persists_across_runs(self):
        # No pause between the write and the close: the program's shutdown must get the value
        # to the disk. Ten closes in a row, each checked by the next run.
        import tempfile
        import shutil
        home = tempfile.mkdtemp(prefix="vexan-e2e-home-")
        try:
            for round_no in range(11):
                with VexanRun(home=home) as run:
                    if round_no > 0:
                        self.assertEqual(
                            run.session.execute("return localStorage.getItem('vexan.e2e')"),
                            f"kept {round_no - 1}", f"the value of close {round_no}")
                    if round_no == 10:
                        break
                    close = run.session.wait_for(".titlebar-btn.close")
                    run.session.execute("localStorage.setItem('vexan.e2e', arguments[0])",
                                        f"kept {round_no}")
                    self.assertEqual(run.until_exit(lambda: run.session.click(close)), 0)
        finally:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
