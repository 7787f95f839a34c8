"""The page's bridge against the real back-end, and what the shell refuses."""
import unittest

from vexan_e2e import VexanRun, wait_until


def post(session, text):
    """Posts one message text to the bridge's handler, as any script of the page can, and
    returns [ok, value] from the reply."""
    return session.execute_async(
        """
        const [text, done] = arguments;
        window.webkit.messageHandlers.vexan.postMessage(text).then(
            (reply) => {
                const [ok, value] = JSON.parse(reply);
                done([ok, JSON.parse(value)]);
            },
            (error) => done(["rejected", String(error)]));
        """,
        text)


def nested(levels):
    return "[" * levels + "]" * levels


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

            with self.subTest("the arguments reach the command layer as the page wrote them"):
                # A key named twice in an item is refused, not read as its last copy.
                items = '{"items":[{"fileNo":1,"fileNo":2,"memUnit":0,"title":"a"}]}'
                self.assertEqual(
                    post(s, '{"op":"invoke","cmd":"preview_slug","args":%s}' % items),
                    [False, "invalid args `items` for command `preview_slug`: "
                            "duplicate field `fileNo`"])
                self.assertEqual(
                    post(s, '{"op":"invoke","cmd":"preview_slug","args":'
                            '{"items":[{"fileNo":1,"memUnit":0,"title":"a"}]}}'),
                    [True, [{"file_no": 1, "mem_unit": 0, "original": "a", "new_title": "a",
                             "changed": False}]])

            with self.subTest("arguments that are no JSON say what is wrong and where"):
                not_json = ("invalid args `memUnit` for command `list_songs`: "
                            "arguments are not valid JSON: ")
                # The page's own invoke: a lone surrogate goes out escaped, as JSON.stringify
                # writes it.
                answer = s.execute_async("""
                    window.__VEXAN__.invoke("list_songs", {memUnit: "\ud800"}).then(
                        (value) => arguments[0]({ok: value}),
                        (error) => arguments[0]({error: error}));
                """)
                self.assertEqual(answer, {"error": not_json + (
                    "parse error at line 1, column 19: syntax error while parsing value - "
                    "invalid string: surrogate U+D800..U+DBFF must be followed by "
                    "U+DC00..U+DFFF; last read: '\"\\ud800\"'")})
                self.assertEqual(
                    post(s, '{"op":"invoke","cmd":"list_songs","args":{"memUnit":1e400}}'),
                    [False, not_json + "number overflow parsing '1e400' at byte 16"])

            with self.subTest("arguments nested too deep are refused and the program goes on"):
                deep = '{"memUnit":%s,"later":1}' % nested(100000)
                self.assertEqual(
                    post(s, '{"op":"invoke","cmd":"list_songs","args":%s}' % deep),
                    [False, "invalid args `memUnit` for command `list_songs`: "
                            "arguments nested deeper than 256 levels"])
                self.assertEqual(
                    post(s, '{"op":"dialog.open","options":%s}' % nested(100000)),
                    [False, "bridge message field options is nested deeper than 256 levels"])
                self.assertEqual(s.invoke("is_connected"), {"ok": False})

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
