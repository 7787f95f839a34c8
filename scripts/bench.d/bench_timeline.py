"""Where the time of one measured action went, read from the program's log: every command's
answer (the debug lines of vexan_desktop::commands, "NAME ARGS answered after X ms") and the
device layer's step lines, on the wall clock, which the page's own times are put on too
(performance.timeOrigin + performance.now())."""
import calendar
import re
import time

# The log's records: "[2026-12-17T15:02:44.206Z debug vexan_desktop::commands] message".
RECORD = re.compile(r"^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.(\d{3})Z (\w+) ([\w:]+)\] (.*)$",
                    re.M)
ANSWER = re.compile(r"^(\w+) (\S*?)…? (answered|failed) after ([\d.]+) ms$")

# The program's log filter for a measured run: its usual records, and each command's time.
COMMAND_LOG = "info,vexan_desktop::commands=debug"


def records(log_text):
    """(wall-clock ms, level, target, message) of every record, in the log's order."""
    found = []
    for match in RECORD.finditer(log_text):
        stamp, millis, level, target, message = match.groups()
        seconds = calendar.timegm(time.strptime(stamp, "%Y-%m-%dT%H:%M:%S"))
        found.append((seconds * 1000.0 + int(millis), level, target, message))
    return found


def commands(log_text):
    """Every answered command: name, its arguments as logged, whether it succeeded, and when it
    started and answered (wall-clock ms)."""
    found = []
    for at, _, target, message in records(log_text):
        if target != "vexan_desktop::commands":
            continue
        match = ANSWER.match(message)
        if not match:
            continue
        name, args, outcome, took = match.groups()
        took = float(took)
        found.append({"name": name, "args": args, "ok": outcome == "answered",
                      "start": at - took, "end": at, "ms": took})
    return found


def first_command(found, name, args_part="", after=0.0):
    """The first call of `name` whose logged arguments hold `args_part` and that answered after
    `after`; None when there is none."""
    for call in found:
        if call["name"] == name and args_part in call["args"] and call["end"] >= after:
            return call
    return None


def first_record(log_text, pattern, after=0.0):
    """When the first record whose message matches `pattern` was written after `after`."""
    wanted = re.compile(pattern)
    for at, _, _, message in records(log_text):
        if at >= after and wanted.search(message):
            return at
    return None
