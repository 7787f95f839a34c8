"""Hostile local clients: a flood of idle connections and an exhausted descriptor table."""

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

# So few descriptors that accepting fails: the server pauses and logs at most once a second.
with Share("--idle-limit-ms", 5000, prefix=["prlimit", "--nofile=24"]) as share:
    held = []
    for _ in range(40):
        try:
            held.append(socket.create_connection(("127.0.0.1", share.port), timeout=1))
        except OSError:
            break
    time.sleep(3)
    failures = [line for line in share.log().splitlines() if "recv 错误" in line]
    check(1 <= len(failures) <= 5, "\n".join(failures) or share.log())
    for connection in held:
        connection.close()
print("ok")
