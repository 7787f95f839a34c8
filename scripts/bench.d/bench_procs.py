"""What the benchmarks read of running programs: their process trees, CPU time and PSS."""
import os
import statistics
import time

TICKS = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    """Every process below `pid`, as (pid, command name)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(entry), name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


def tree(pid):
    """The program and every process it started."""
    return [pid] + [child for child, _ in descendants(pid)]


def cpu_seconds(pids):
    """User plus system time of each process, by pid."""
    out = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            out[pid] = (int(fields[11]) + int(fields[12])) / TICKS
        except (OSError, IndexError, ValueError):
            pass
    return out


def pss_kib(pids, field="Pss"):
    """Proportional set size summed over the processes (shared pages counted once in all);
    field "Pss_Anon" counts only the processes' own memory, not the libraries and files they
    map, whose share moves with whatever else runs on the machine."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith(field + ":"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def summary(values, digits=2):
    """Median and range of one metric, as text."""
    if not values:
        return "—"
    fmt = f"{{:.{digits}f}}"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def ratio(ours, floor):
    if not ours or not floor or statistics.median(floor) == 0:
        return "—"
    return f"{statistics.median(ours) / statistics.median(floor):.2f}"


def cpu_used(before, after):
    """CPU seconds spent between two cpu_seconds() readings; a process started in between
    counts from zero, one that ended in between is lost with its time."""
    return sum(t - before.get(pid, 0.0) for pid, t in after.items())


def wait_quiet(pids, limit_s=30.0, window_s=1.0, busy_s=0.1):
    """Waits until the processes (a function giving their pids) use less than `busy_s` CPU
    seconds in a window of `window_s`, or `limit_s` has gone by; returns whether they went
    quiet."""
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        before = cpu_seconds(pids())
        time.sleep(window_s)
        if cpu_used(before, cpu_seconds(pids())) < busy_s:
            return True
    return False


def load_text():
    """The machine's load as the benchmarks report it beside their figures."""
    try:
        with open("/proc/loadavg") as f:
            one, five, fifteen = f.read().split()[:3]
    except OSError:
        return "load unknown"
    cpus = os.cpu_count() or 0
    ours = len(os.sched_getaffinity(0))
    return f"load {one} / {five} / {fifteen} on {cpus} CPUs, {ours} of them for this run"


def table_row(metric, ours, floor, digits=2):
    """One markdown row: the metric, both medians with their ranges, and the ratio."""
    return (f"| {metric} | {summary(ours, digits)} | {summary(floor, digits)} | "
            f"{ratio(ours, floor)} |")
