"""What the screen tests share on top of vexan_e2e: connecting to the simulated player from the
scan, menu navigation, pointer actions the harness has no call for (double and right clicks),
typing, notices, screenshots, MP3 files made with lame, and the player's report."""

import json
import os
import shutil
import subprocess
import time
import wave

from vexan_e2e import ELEMENT_KEY, program_path, wait_until

CONNECTED_TITLE = "[Rio S50] 歌曲 Vexan Ver 0.1.0"
# The connect screen scans every 8000 ms; a player must be listed within one interval (plus the
# time the page needs to start).
SCAN_INTERVAL_S = 8.0
LAME = shutil.which("lame")

# The songs vexan_sim_usb seeds by default, by unit.
SEEDED_SONGS = {
    0: ["Morning Light", "夜曲", "Road Trip [320kbps]"],
    1: ["SD Song One", "卡上的歌"],
}


# --- page reading ----------------------------------------------------------------------------
def title_text(session):
    return session.execute(
        "const t = document.querySelector('.titlebar-title'); return t ? t.textContent : null")


def texts(session, css):
    """The text content of every element matching `css`, in document order."""
    return session.execute(
        "return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", css)


def text_of(session, css):
    """The text content of the first element matching `css`, or None."""
    return session.execute(
        "const e = document.querySelector(arguments[0]); return e ? e.textContent : null", css)


def notice(session):
    return text_of(session, ".notice-toast .notice-text")


def wait_notice(session, expected, timeout=20):
    """Waits until the notice line reads `expected` (or starts with it when it ends in "…")."""
    def matches():
        current = notice(session)
        return current is not None and current == expected
    try:
        wait_until(matches, timeout, what=f"the notice {expected!r}")
    except AssertionError as error:
        raise AssertionError(f"{error}; the notice reads {notice(session)!r}") from None


def song_rows(session):
    """The rows of the desktop song table as [display title, duration, size, bit rate, unit]."""
    return session.execute("""
        return [...document.querySelectorAll('.song-table tbody tr:not(.spacer)')].map((row) =>
            [...row.querySelectorAll('td')].map((cell, index) => index === 0
                ? (cell.querySelector('.song-title') || cell).textContent.trim()
                : cell.textContent.trim()));
    """)


def row_with_title(session, title, css=".song-table tbody tr"):
    """The title cell of the table row whose first cell ends in `title` (check marks come before
    it). WebKitWebDriver cannot place the pointer on a table row itself, so a cell stands for it."""
    def look():
        return session.execute("""
            const [css, title] = arguments;
            const row = [...document.querySelectorAll(css)].find((row) => {
                const cell = row.querySelector('td');
                return cell && cell.textContent.trim().endsWith(title);
            });
            return row ? row.querySelector('td') : null;
        """, css, title)
    return wait_until(look, 20, what=f"a row titled {title!r}")[ELEMENT_KEY]


def command_available(session, command):
    """Whether the command layer knows `command` (a call without arguments fails either way)."""
    answer = session.invoke(command, {})
    return answer.get("error") != f"command {command} not found"


def element_ref(element_id):
    return {ELEMENT_KEY: element_id}


def focused_text(session):
    return session.execute("return document.activeElement && document.activeElement.textContent")


# --- acting --------------------------------------------------------------------------------
def take_window_focus(run, session):
    """A real click on the title bar's text, so that the keys typed on the X server go to the
    window (a WebDriver click is the page's own and moves no X focus)."""
    x, y, width, _ = run.window_geometry()
    run.click((x + width // 3, y + 14))
    wait_until(lambda: session.execute("return document.hasFocus()"), 10, what="the window's focus")


def keys(run, *presses):
    """Each press is a key or a chord (a tuple) typed on the X server; a short pause lets the page
    draw between them."""
    for press in presses:
        run.press_keys(*(press if isinstance(press, tuple) else (press,)))
        time.sleep(0.3)


def go(session, label):
    """Opens a page through its menu entry, once the entry is no longer locked by an upload."""
    session.click(session.wait_for_text(label, css=".menu-bar .menu-item:not(.locked)"))


def _pointer_actions(session, element_id, *pointer_steps):
    steps = [{"type": "pointerMove", "origin": element_ref(element_id), "x": 0, "y": 0}]
    steps.extend(pointer_steps)
    session._request("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": steps}]})
    session._request("DELETE", "/actions")


def double_click(session, element_id):
    press = [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    _pointer_actions(session, element_id, *press, *press)


def right_click(session, element_id):
    """A right click as a user makes it: button 2 down, the context menu event, button 2 up.
    WebKitWebDriver's own right click ends in a left-button "click", which closes any menu the
    page opened, so the events are sent from a script at the element's centre."""
    session.execute("""
        const [target] = arguments;
        const box = target.getBoundingClientRect();
        const at = {bubbles: true, cancelable: true, view: window, button: 2, buttons: 2,
                    clientX: box.left + box.width / 2, clientY: box.top + box.height / 2};
        target.dispatchEvent(new MouseEvent('mousedown', at));
        target.dispatchEvent(new MouseEvent('contextmenu', at));
        target.dispatchEvent(new MouseEvent('mouseup', {...at, buttons: 0}));
    """, element_ref(element_id))


def clear_and_type(session, element_id, text):
    """Types `text` into a field; on a busy machine the first keys can be lost while the field
    takes the focus, so the field is read back and typed again until it holds the text."""
    # WebDriver's Enter key lands in the field as a line break; other key codes can't be read
    # back, so such text is typed once.
    expected = text.replace("\ue007", "\n")
    checkable = not any("\ue000" <= ch <= "\uf8ff" for ch in expected)
    for _ in range(3):
        session._request("POST", f"/element/{element_id}/clear", {})
        session._request("POST", f"/element/{element_id}/value", {"text": text})
        if not checkable or session.execute(
                "return arguments[0].value;", element_ref(element_id)) == expected:
            return
        time.sleep(0.3)
    raise AssertionError(f"the field does not take the text {text!r}")


def menu_entry(session, label):
    """Clicks an entry of the open context menu."""
    session.click(session.wait_for_text(label, css=".context-menu .context-menu-item"))


def confirm(session, expected_title):
    """Accepts the confirm card after checking its title."""
    session.wait_for(".confirm-card")
    title = text_of(session, ".confirm-card .confirm-title")
    if title != expected_title:
        raise AssertionError(f"confirm card titled {title!r}, expected {expected_title!r}")
    session.click(session.find(".confirm-card .modal-btn.danger, .confirm-card .modal-btn.primary"))


def connect_from_scan(run, test):
    """Clicks the player's button on the connect screen, which must appear within one scan
    interval, and waits for the connected frame."""
    s = run.session
    s.wait_for(".connect-scene", timeout=30)
    orb = wait_until(lambda: s.find_all(".connect-scene.with-devices .rio-orb"), SCAN_INTERVAL_S,
                     what="the player's button from the scan")[0]
    test.assertEqual(text_of(s, ".connect-text"), "检测到 Rio 设备，点击连接")
    test.assertEqual(s.attribute(orb, "title"), "Rio S Series · VID 0x045a PID 0x5005")
    s.click(orb)
    wait_until(lambda: title_text(s) == CONNECTED_TITLE, 20, what="the connected title")


def deliver_drop(session, paths):
    """What the shell tells the page when files are dropped onto the window (a real drag from
    another program cannot be made under WebDriver): an enter, then the drop with the paths."""
    session.execute("""
        const [paths] = arguments;
        const deliver = (event) =>
            window.__VEXAN_DELIVER__('vexan://drag-drop', JSON.stringify(event));
        deliver({type: 'enter', paths, position: {x: 300, y: 300}});
        deliver({type: 'drop', paths, position: {x: 300, y: 300}});
    """, paths)


# --- screenshots ---------------------------------------------------------------------------
def screenshot_dir():
    """$VEXAN_E2E_SCREENSHOTS, else e2e-screenshots in the build folder of the binary."""
    folder = os.environ.get("VEXAN_E2E_SCREENSHOTS")
    if not folder:
        build = os.path.dirname(os.path.dirname(os.path.abspath(program_path())))
        folder = os.path.join(build, "e2e-screenshots")
    os.makedirs(folder, exist_ok=True)
    return folder


def save_screenshot(session, name):
    """Writes the window's viewport as <name>.png for a person to look at; returns the path."""
    path = os.path.join(screenshot_dir(), f"{name}.png")
    with open(path, "wb") as f:
        f.write(session.screenshot_png())
    return path


# --- files ---------------------------------------------------------------------------------
def make_mp3(folder, stem, seconds=2, title=None, artist=None, frequency=440, repeats=1):
    """An MP3 file made by lame from a sine tone, with ID3 tags when given; returns its path.
    With `repeats`, the audio frames stand that many times over after the tag: still one stream
    of whole frames from lame, as many times as long to send, without as long an encode."""
    import array
    import math
    wav_path = os.path.join(folder, f"{stem}.wav")
    rate = 44100
    # One second of the tone, repeated: the sine is computed once.
    second = array.array("h", (int(8000 * math.sin(2 * math.pi * frequency * i / rate))
                               for i in range(rate)))
    with wave.open(wav_path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(second.tobytes() * seconds)
    mp3_path = os.path.join(folder, f"{stem}.mp3")
    command = [LAME or "lame", "--quiet", "-b", "128", "--add-id3v2"]
    if title:
        command += ["--tt", title]
    if artist:
        command += ["--ta", artist]
    subprocess.run(command + [wav_path, mp3_path], check=True, timeout=60)
    os.remove(wav_path)
    if repeats > 1:
        with open(mp3_path, "rb") as f:
            data = f.read()
        tag = 0
        if data[:3] == b"ID3":
            size = data[6:10]
            tag = 10 + ((size[0] << 21) | (size[1] << 14) | (size[2] << 7) | size[3])
        with open(mp3_path, "wb") as f:
            f.write(data[:tag] + data[tag:] * repeats)
    return mp3_path


def linked_songs(folder, count, name="songs"):
    """`count` small MP3s with distinct names in folder/name: one short song made by lame once
    per folder, linked many times; returns that folder."""
    songs = os.path.join(folder, name)
    os.makedirs(songs)
    one = os.path.join(folder, "tone.mp3")
    if not os.path.exists(one):
        one = make_mp3(folder, "tone", seconds=1)
    for index in range(count):
        os.link(one, os.path.join(songs, f"song-{index:04d}.mp3"))
    return songs


def read_report(path):
    """The player's contents that vexan_sim_usb --report wrote when the program ended."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def report_files(report, unit):
    return next(u["files"] for u in report["units"] if u["mem_unit"] == unit)


def player_process(run):
    """The pid of the run's vexan_sim_usb (the player's process), found among the processes the
    run's WebDriver started."""
    session_id = run.driver.pid
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.getsid(int(name)) != session_id:
                continue
            if os.readlink(f"/proc/{name}/exe").endswith("/vexan_sim_usb"):
                return int(name)
        except OSError:
            continue
    raise AssertionError("the run has no vexan_sim_usb process")
