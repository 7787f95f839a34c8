"""Hostile local clients: a flood of idle connections and an exhausted descriptor table."""

import os
import pathlib
import socket
import time

from share import Share, check

IDLE_LIMIT_S = 3


def propfind(port, timeout=1.0):
    """The status line of a Depth-0 PROPFIND of "/", or "" when none came within `timeout`."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as raw:
        raw.sendall(f"PROPFIND / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nDepth: 0\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n".encode())
        try:
            answer = raw.recv(4096).decode(errors="replace")
        except socket.timeout:
            answer = ""
    check(time.monotonic() - started < timeout + 0.2, "answered in time")
    return answer.split("\r\n", 1)[0]


with Share("--idle-limit-ms", IDLE_LIMIT_S * 1000, prefix=["prlimit", "--nofile=1024"]) as share:
    idle = [socket.create_connection(("127.0.0.1", share.port)) for _ in range(300)]
    time.sleep(0.5)
    status = propfind(share.port)
    check(status in ("HTTP/1.1 503 Service Unavailable", "HTTP/1.1 207 Multi-Status"), status)
    refused = 0
    for connection in idle:
        connection.settimeout(0.05)
        try:
            refused += b"503" in connection.recv(4096)
        except (socket.timeout, ConnectionError):
            pass
    check(refused >= 300 - 64, f"connections beyond 64 were answered 503: {refused}")
    time.sleep(IDLE_LIMIT_S + 1)
    check(propfind(share.port) == "HTTP/1.1 207 Multi-Status", "served once the idle ones closed")
    for connection in idle:
        connection.close()
    check(len(share.log().splitlines()) < 20, share.log())

def cpu_seconds(pid):
    """User and system CPU time the process has used so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def answered_again(port, within_s=5.0):
    """Polls with a PROPFIND until one is answered 207; False if none is within `within_s`."""
    deadline = time.monotonic() + within_s
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1) as raw:
                raw.sendall(f"PROPFIND / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nDepth: 0\r\n"
                            "Content-Length: 0\r\nConnection: close\r\n\r\n".encode())
                if raw.recv(4096).startswith(b"HTTP/1.1 207 "):
                    return True
        except OSError:
            pass
        time.sleep(0.1)
    return False


# So few descriptors that accepting fails: the server pauses and logs at most once a second,
# without spinning, and accepts again as soon as the connections are gone.
# Not under the sanitizers: their runtime opens a pipe to check an object's type or print
# memory, and with no descriptor left it reports sound objects as broken (and LeakSanitizer
# cannot read the threads at exit). The plain build runs this half.
if os.environ.get("VEXAN_SANITIZED") == "1":
    print("ok (the half that exhausts the descriptors runs only without the sanitizers)")
    raise SystemExit(0)
with Share("--idle-limit-ms", 60_000, prefix=["prlimit", "--nofile=24"]) as share:
    held = []
    for _ in range(70):
        try:
            held.append(socket.create_connection(("127.0.0.1", share.port), timeout=1))
        except OSError:
            break
    time.sleep(1)
    busy_from = cpu_seconds(share.process.pid)
    time.sleep(2)
    busy = cpu_seconds(share.process.pid) - busy_from
    check(busy < 0.5, f"no spinning while out of descriptors: {busy:.2f} s of CPU in 2 s")
    failures = [line for line in share.log().splitlines() if "recv 错误" in line]
    check(1 <= len(failures) <= 5, "\n".join(failures) or share.log())
    for connection in held:
        connection.close()
    check(answered_again(share.port), "accepts again once the connections are closed")
    idle_from = cpu_seconds(share.process.pid)
    time.sleep(2)
    idle = cpu_seconds(share.process.pid) - idle_from
    check(idle < 0.5, f"idle afterwards: {idle:.2f} s of CPU in 2 s")
print("ok")
