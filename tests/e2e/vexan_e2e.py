"""End-to-end harness: the real vexan binary on a private Xvfb, driven by WebKitWebDriver.

A test opens a `VexanRun` (a context manager) and talks to the page through its `session`:

    with VexanRun() as run:
        run.session.click(run.session.wait_for_text("演示模式（无需设备）"))
        ...
        run.session.click(run.session.find(".titlebar-btn.close"))
        assert run.wait_exit() == 0

Every run gets its own display, runtime, data and cache folders and D-Bus is disabled, so runs
never share state (unless a test hands the same `home` to two runs on purpose). Everything a run
starts lives in one process group, which is killed when the run ends.

Only the Python 3 standard library is used.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
XVFB = shutil.which("Xvfb") or "/usr/bin/Xvfb"
WINDOW_MANAGER = shutil.which("openbox")
TRAY_HOST = shutil.which("trayer")
XPROP = shutil.which("xprop")
MAIN_WINDOW_TITLE = "vexan - Diamond Rio S-Series Manager"


def player_launcher_path():
    """The simulated player's launcher: $VEXAN_SIM_USB (set by CTest), else the default build;
    None when it is not built."""
    path = os.environ.get("VEXAN_SIM_USB")
    if not path:
        root = os.path.dirname(os.path.dirname(HERE))
        path = os.path.join(root, "build", "default", "testing", "usb", "vexan_sim_usb")
    return path if os.access(path, os.X_OK) else None


def program_path():
    """The binary under test: $VEXAN_BINARY (set by CTest), else the default build."""
    path = os.environ.get("VEXAN_BINARY")
    if path:
        return path
    root = os.path.dirname(os.path.dirname(HERE))
    return os.path.join(root, "build", "default", "shell", "vexan")


class E2EError(AssertionError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except (WebDriverError, OSError, ValueError) as error:
            last_error = error
        time.sleep(interval)
    raise E2EError(f"timed out after {timeout}s waiting for {what}" +
                   (f" (last error: {last_error})" if last_error else ""))


class WebDriverError(Exception):
    def __init__(self, status, error, message):
        super().__init__(f"{status} {error}: {message}")
        self.status = status
        self.error = error
        self.message = message


ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class Session:
    """A small W3C WebDriver client for one session."""

    def __init__(self, base_url, session_id):
        self.base_url = base_url
        self.session_id = session_id

    # --- transport -------------------------------------------------------------------------
    def _request(self, method, path, body=None, timeout=60):
        url = f"{self.base_url}/session/{self.session_id}{path}"
        return http_json(method, url, body, timeout)

    # --- scripts -----------------------------------------------------------------------------
    def execute(self, script, *args):
        return self._request("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """Runs `script` with a callback as its last argument and returns what it passed."""
        return self._request("POST", "/execute/async", {"script": script, "args": list(args)})

    def execute_async_within(self, limit_s, script, *args):
        """execute_async with a script time limit of its own, for waits longer than
        WebDriver's."""
        self._request("POST", "/timeouts", {"script": int(limit_s * 1000)})
        return self._request("POST", "/execute/async", {"script": script, "args": list(args)},
                             timeout=limit_s + 30)

    def invoke(self, command, args=None):
        """Calls window.__VEXAN__.invoke; returns {"ok": value} or {"error": text}."""
        return self.execute_async(
            """
            const [command, args, done] = arguments;
            window.__VEXAN__.invoke(command, args).then(
                (value) => done({ok: value === undefined ? null : value}),
                (error) => done({error: error}));
            """,
            command,
            args if args is not None else {},
        )

    # --- elements ----------------------------------------------------------------------------
    def find_all(self, css):
        found = self._request("POST", "/elements", {"using": "css selector", "value": css})
        return [item[ELEMENT_KEY] for item in found]

    def find(self, css):
        found = self.find_all(css)
        if not found:
            raise WebDriverError(404, "no such element", css)
        return found[0]

    def wait_for(self, css, timeout=20):
        return wait_until(lambda: self.find_all(css) and self.find_all(css)[0], timeout,
                          what=f"element {css}")

    def wait_for_text(self, text, css="button", timeout=20):
        """The first element matching `css` whose text content contains `text`."""
        def look():
            return self.execute(
                """
                const [css, text] = arguments;
                return [...document.querySelectorAll(css)]
                    .find((e) => e.textContent.includes(text)) || null;
                """, css, text)
        element = wait_until(look, timeout, what=f"{css} with text {text!r}")
        return element[ELEMENT_KEY]

    def click(self, element):
        self._request("POST", f"/element/{element}/click", {})

    def text(self, element):
        return self._request("GET", f"/element/{element}/text")

    def attribute(self, element, name):
        return self._request("GET", f"/element/{element}/attribute/{name}")

    def rect(self, element):
        return self._request("GET", f"/element/{element}/rect")

    # --- window ------------------------------------------------------------------------------
    def title(self):
        return self._request("GET", "/title")

    def url(self):
        return self._request("GET", "/url")

    def screenshot_png(self):
        """The viewport as PNG bytes (element screenshots come back black in this mode: crop
        this one with an element's rect instead)."""
        import base64
        return base64.b64decode(self._request("GET", "/screenshot"))

    def delete(self):
        try:
            http_json("DELETE", f"{self.base_url}/session/{self.session_id}", None, timeout=10)
        except (WebDriverError, OSError):
            pass


def http_json(method, url, body, timeout):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            payload = json.loads(response.read() or b"{}")
    except urllib.error.HTTPError as error:
        try:
            payload = json.loads(error.read() or b"{}")
        except ValueError:
            payload = {}
        value = payload.get("value", {}) if isinstance(payload, dict) else {}
        raise WebDriverError(error.code, value.get("error", "unknown"),
                             value.get("message", str(error))) from None
    return payload.get("value")


def start_xvfb(extra_args=()):
    """A private X display on a free number; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        [XVFB, "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
         "-noreset", *extra_args],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        kill_group(process)
        raise E2EError("Xvfb did not start")
    return process, f":{number}"


def private_environment(home, runtime, display):
    """An environment that shares nothing with the desktop or other runs: its own runtime,
    data, cache and config folders, no D-Bus (or stray D-Bus and accessibility processes
    would outlive the program) and no sound card."""
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "DISPLAY": display,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        "NO_AT_BRIDGE": "1",
        "LANG": "C.UTF-8",
        "VEXAN_LOG": "info",
        "VEXAN_LOG_STYLE": "never",
        # The preview plays into SDL's dummy output: a run needs no sound card, and a real
        # driver's many descriptors overflow umockdev's table under the emulated bus.
        "SDL_AUDIODRIVER": "dummy",
    }


class VexanRun:
    """One start of the program under WebDriver, with everything it needs and nothing shared.

    home: a folder to keep the program's data in (to check what persists across runs);
          by default a fresh temporary folder that is removed afterwards.
    env:  extra environment for the program (VEXAN_LOG and the like).
    tray: start an XEmbed tray host (trayer) first, so the tray icon shows and can be clicked.
    player: None, or the options of vexan_sim_usb (a list, may be empty): the program then
          runs with a simulated S-Series player attached on an emulated USB bus.
    """

    def __init__(self, home=None, env=None, startup_timeout=60, player=None, tray=False):
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="vexan-e2e-")
        self.extra_env = dict(env or {})
        self.player = player
        self.tray = tray
        self.startup_timeout = startup_timeout
        self.scratch = tempfile.mkdtemp(prefix="vexan-e2e-run-")
        self.exit_file = os.path.join(self.scratch, "exit-code")
        self.log_path = os.path.join(self.scratch, "program.log")
        self.xvfb = None
        self.helpers = []
        self.window_manager = None
        self.driver = None
        self.session = None
        self.display = None

    # --- set-up ------------------------------------------------------------------------------
    def _environment(self):
        env = private_environment(self.home, os.path.join(self.scratch, "runtime"), self.display)
        env["VEXAN_E2E_PROGRAM"] = program_path()
        env["VEXAN_E2E_EXIT_FILE"] = self.exit_file
        if self.player is not None:
            launcher = player_launcher_path()
            if not launcher:
                raise E2EError("the simulated player's launcher vexan_sim_usb is not built")
            env["VEXAN_E2E_LAUNCHER"] = launcher
            env["VEXAN_E2E_LAUNCHER_ARGS"] = " ".join(self.player)
        env.update(self.extra_env)
        return env

    def _start_xvfb(self):
        self.xvfb, self.display = start_xvfb()

    def _start_window_manager(self, env):
        """Minimise and maximise need a window manager; Xvfb has none of its own."""
        if not WINDOW_MANAGER:
            return
        self.window_manager = subprocess.Popen(
            [WINDOW_MANAGER, "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: "window id" in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"), 10,
                   what="the window manager")

    def _start_tray_host(self, env):
        if not TRAY_HOST:
            raise E2EError("no tray host (trayer) installed")
        host = subprocess.Popen(
            [TRAY_HOST, "--edge", "top", "--align", "right", "--widthtype", "request",
             "--height", "24", "--SetDockType", "false"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.helpers.append(host)
        wait_until(lambda: "window id" in self.xprop("-root", "_NET_SYSTEM_TRAY_S0") or
                   self._tray_owned(), 10, what="the tray host")

    def _tray_owned(self):
        # The tray's selection has an owner once the host runs; xprop cannot ask for it, so
        # look for the host's window instead.
        return self.window_geometry("panel") is not None

    def tray_area(self):
        """(x, y, width, height) of the tray host's window, where the icons sit."""
        return self.window_geometry("panel")

    def click(self, point, button=1):
        """A real click of a mouse button at a screen point."""
        x11, xtst, display = self._x11()
        try:
            xtst.XTestFakeMotionEvent(display, -1, int(point[0]), int(point[1]), 0)
            x11.XFlush(display)
            time.sleep(0.1)
            xtst.XTestFakeButtonEvent(display, button, 1, 0)
            x11.XFlush(display)
            time.sleep(0.05)
            xtst.XTestFakeButtonEvent(display, button, 0, 0)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def move_pointer(self, point):
        """Moves the pointer to a screen point, with no click."""
        x11, xtst, display = self._x11()
        try:
            xtst.XTestFakeMotionEvent(display, -1, int(point[0]), int(point[1]), 0)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def xprop(self, *args):
        """xprop on this run's display; "" when it fails."""
        if not XPROP:
            return ""
        done = subprocess.run([XPROP, "-display", self.display, *args], capture_output=True,
                              text=True, timeout=10)
        return done.stdout if done.returncode == 0 else ""

    def _x11(self):
        """libX11 and libXtst with the few calls the tests use, and an open display."""
        import ctypes
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_int, ctypes.c_ulong]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise E2EError(f"cannot open display {self.display}")
        return x11, xtst, display

    def press_keys(self, *keysyms):
        """Presses the keys together on the X server, as a user's keyboard would (so the window
        manager's bindings such as Alt+F4 apply), then lets them go in reverse order."""
        x11, xtst, display = self._x11()
        try:
            codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(k.encode()))
                     for k in keysyms]
            for code in codes:
                xtst.XTestFakeKeyEvent(display, code, 1, 0)
            for code in reversed(codes):
                xtst.XTestFakeKeyEvent(display, code, 0, 0)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def type_text(self, text):
        """Types ASCII text key by key on the X server."""
        names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
        for char in text:
            name = names.get(char, char)
            if char == "_" or char.isupper():
                self.press_keys("Shift_L", name)
            else:
                self.press_keys(name)
            time.sleep(0.02)

    def drag_pointer(self, start, end, steps=10, pause=0.03, back_to_start=False):
        """Presses the first mouse button at screen point `start`, moves to `end` (and back to
        `start` with `back_to_start`) and lets go, with real pointer events on the X server."""
        x11, xtst, display = self._x11()
        try:
            def motion(x, y):
                xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
                x11.XFlush(display)
                time.sleep(pause)
            motion(*start)
            xtst.XTestFakeButtonEvent(display, 1, 1, 0)
            x11.XFlush(display)
            time.sleep(0.3)  # the page asks the shell to move while the button is held
            for i in range(1, steps + 1):
                motion(start[0] + (end[0] - start[0]) * i / steps,
                       start[1] + (end[1] - start[1]) * i / steps)
            if back_to_start:
                for i in range(1, steps + 1):
                    motion(end[0] + (start[0] - end[0]) * i / steps,
                           end[1] + (start[1] - end[1]) * i / steps)
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def start_drag_source(self, paths):
        """Opens a window on this display that offers `paths` for dragging, as a file manager
        would; returns its (x, y, width, height). It ends with the run."""
        env = dict(os.environ, DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS="disabled:",
                   NO_AT_BRIDGE="1")
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "drag_source.py"),
                                   *paths], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        self.helpers.append(source)
        # Found by name, the window may not be mapped yet, and a press then falls on the root.
        return wait_until(lambda: self.viewable_window("vexan-e2e-drag-source"), 10,
                          what="the drag source window")

    def viewable_window(self, title):
        """(x, y, width, height) of a shown window with exactly this title, else None (GTK's
        hidden leader window carries the program's name, so a name alone proves nothing)."""
        tree = subprocess.run(["xwininfo", "-display", self.display, "-root", "-tree"],
                              capture_output=True, text=True, timeout=10).stdout
        for line in tree.splitlines():
            parts = line.strip().split(" ", 1)
            if len(parts) == 2 and parts[1].startswith(f'"{title}"'):
                info = subprocess.run(["xwininfo", "-display", self.display, "-id", parts[0]],
                                      capture_output=True, text=True, timeout=10).stdout
                if "IsViewable" in info:
                    return self._geometry_of(info)
        return None

    def window_geometry(self, title=MAIN_WINDOW_TITLE):
        """(x, y, width, height) of a window on the screen (the main window by default)."""
        done = subprocess.run(["xwininfo", "-display", self.display, "-name", title],
                              capture_output=True, text=True, timeout=10)
        if done.returncode != 0:
            return None
        return self._geometry_of(done.stdout)

    @staticmethod
    def _geometry_of(xwininfo_text):
        values = {}
        for line in xwininfo_text.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def minimise(self, timeout=20):
        """Presses the title bar's minimise button and waits for the window to be hidden.

        The press is queued by a script that answers at once rather than sent as a WebDriver
        click: a click's answer waits for the page to draw its next frame, and a window that
        the click has just hidden may never draw it, so on a loaded machine the click hung
        until its 60 s ran out."""
        s = self.session
        s.wait_for(".titlebar-btn.minimize")
        s.execute("setTimeout(() => document.querySelector('.titlebar-btn.minimize').click(), 0);")
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.window_state(), timeout,
                   what="the window to be minimised")

    def window_state(self):
        """The main window's _NET_WM_STATE atoms as the window manager set them."""
        text = self.xprop("-name", MAIN_WINDOW_TITLE, "_NET_WM_STATE")
        if "=" not in text:
            return set()
        return {atom.strip() for atom in text.split("=", 1)[1].split(",") if atom.strip()}

    def _start_driver(self, env):
        port = free_port()
        self.log = open(self.log_path, "wb")
        self.driver = subprocess.Popen([DRIVER, f"--port={port}", "--host=127.0.0.1"], env=env,
                                       stdout=self.log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        base = f"http://127.0.0.1:{port}"
        wait_until(lambda: http_json("GET", f"{base}/status", None, 2).get("ready"), 20,
                   what="WebKitWebDriver")
        capabilities = {
            "capabilities": {
                "alwaysMatch": {
                    "webkitgtk:browserOptions": {
                        "binary": os.path.join(HERE, "record_exit.sh"),
                        "args": ["--automation"],
                    }
                }
            }
        }
        created = http_json("POST", f"{base}/session", capabilities, self.startup_timeout)
        self.session = Session(base, created["sessionId"])

    def reattach(self):
        """A new WebDriver session on the running program, for when WebDriver ended the old
        one (it does so when the page's web process crashes). A second WebKitWebDriver joins
        the program's automation server instead of starting another program."""
        pid = self.program_pid()
        if pid is None:
            raise E2EError("the program is not running")
        with open(f"/proc/{pid}/environ", "rb") as f:
            entries = f.read().split(b"\0")
        target = next((e.split(b"=", 1)[1].decode() for e in entries
                       if e.startswith(b"WEBKIT_INSPECTOR_SERVER=")), None)
        if not target:
            raise E2EError("the program has no automation server")
        port = free_port()
        driver = subprocess.Popen([DRIVER, f"--port={port}", "--host=127.0.0.1",
                                   f"--target={target}"], env=self._environment(),
                                  stdout=self.log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        self.helpers.append(driver)
        base = f"http://127.0.0.1:{port}"
        wait_until(lambda: http_json("GET", f"{base}/status", None, 2).get("ready"), 20,
                   what="the second WebKitWebDriver")
        created = wait_until(
            lambda: http_json("POST", f"{base}/session", {"capabilities": {}}, 30), 60,
            what="a new session on the running program")
        self.session = Session(base, created["sessionId"])
        return self.session

    def __enter__(self):
        if not os.access(program_path(), os.X_OK):
            raise E2EError(f"no program at {program_path()}")
        try:
            self._start_xvfb()
            env = self._environment()
            self._start_window_manager(env)
            if self.tray:
                self._start_tray_host(env)
            self._start_driver(env)
            # The page is ours and its bridge is in place before a test touches it.
            wait_until(lambda: self.session.execute(
                "return document.readyState === 'complete' && !!window.__VEXAN__"), 30,
                what="the page to load")
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    # --- results -----------------------------------------------------------------------------
    def exit_code(self):
        """The program's exit code once it has ended, else None."""
        try:
            with open(self.exit_file) as f:
                text = f.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    def wait_exit(self, timeout=20):
        code = wait_until(lambda: self.exit_code() is not None and [self.exit_code()], timeout,
                          what="the program to exit")
        return code[0]

    def until_exit(self, action, timeout=20):
        """Runs an action that ends the program (the session goes with it, so the action's own
        WebDriver answer may be an error) and returns the exit code."""
        try:
            action()
        except (WebDriverError, OSError):
            pass
        return self.wait_exit(timeout)

    def program_pid(self):
        """The pid of the running program (started by the run's WebDriver), or None."""
        program = os.path.realpath(program_path())
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                if os.getsid(int(name)) != self.driver.pid:
                    continue
                if os.path.realpath(f"/proc/{name}/exe") == program:
                    return int(name)
            except OSError:
                continue
        return None

    def child_processes(self, name_prefix):
        """Pids of the program's children whose process name starts with `name_prefix`
        (the web view's helpers: "WebKitWebProces", "WebKitNetworkPr")."""
        parent = self.program_pid()
        found = []
        if parent is None:
            return found
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open(f"/proc/{name}/stat") as f:
                    stat = f.read()
                with open(f"/proc/{name}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                continue
            fields = stat[stat.rfind(")") + 2:].split()
            if fields[0] != "Z" and int(fields[1]) == parent and comm.startswith(name_prefix):
                found.append(int(name))
        return found

    def program_log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- tear-down ---------------------------------------------------------------------------
    def _stop(self):
        if self.session:
            self.session.delete()
            self.session = None
        for process in (*self.helpers, self.driver, self.window_manager, self.xvfb):
            if process is None:
                continue
            kill_group(process)
        self.helpers = []
        self.driver = self.window_manager = self.xvfb = None
        if getattr(self, "log", None):
            self.log.close()
        if os.environ.get("VEXAN_E2E_KEEP"):
            print(f"kept {self.scratch} and {self.home}")
            return
        shutil.rmtree(self.scratch, ignore_errors=True)
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)


def kill_group(process):
    """Ends a process and everything it started in its session: asked first, then forced, so
    children that outlive the asking are gone too."""
    for ending in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, ending)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
