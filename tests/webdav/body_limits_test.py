"""Request bodies are bounded: a trickling body is cut off, a chunked body is counted against
the unit's free space as it arrives, and the bytes held for all bodies at once stay capped."""

import socket
import subprocess
import threading
import time
from urllib.parse import quote

from share import Share, check, mpeg_audio, require

require("curl")
SONGS = "/" + quote("歌曲") + "/" + quote("内置存储") + "/"
BUSY = "同时上传的数据过多，请稍后再试"


def open_put(port, name, headers):
    """A raw PUT of `name` whose head is sent and whose body is left to the caller."""
    raw = socket.create_connection(("127.0.0.1", port), timeout=10)
    raw.sendall((f"PUT {SONGS}{name} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n{headers}"
                 "Connection: close\r\n\r\n").encode())
    return raw


def answer_of(raw):
    """The whole answer (until the server closes), or "" when the connection was cut."""
    data = b""
    try:
        while chunk := raw.recv(65536):
            data += chunk
    except (socket.timeout, ConnectionError):
        pass
    return data.decode(errors="replace")


def status_and_body(answer):
    head, _, body = answer.partition("\r\n\r\n")
    return head.split("\r\n", 1)[0], body


def propfind_status(port):
    with socket.create_connection(("127.0.0.1", port), timeout=2) as raw:
        raw.sendall(f"PROPFIND / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nDepth: 0\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n".encode())
        return status_and_body(answer_of(raw))[0]


def served_within(port, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if propfind_status(port) == "HTTP/1.1 207 Multi-Status":
                return True
        except OSError:
            pass
        time.sleep(0.2)
    return False


# A body must keep up 1 KiB/s over each second: 64 tricklers no longer hold the share.
with Share("--body-rate", 1024, "--body-window-ms", 1000) as share:
    stop = threading.Event()
    cut = []

    def trickle(index):
        raw = open_put(share.port, f"slow{index}.mp3", "Content-Length: 100000\r\n")
        try:
            while not stop.is_set():
                raw.sendall(b"x" * 10)
                time.sleep(0.3)
        except OSError:
            cut.append(index)
        finally:
            raw.close()

    tricklers = [threading.Thread(target=trickle, args=(i,)) for i in range(64)]
    for thread in tricklers:
        thread.start()
    time.sleep(0.5)
    check(served_within(share.port, 10), "a normal request is served while the tricklers trickle")
    deadline = time.monotonic() + 10
    while len(cut) < 64 and time.monotonic() < deadline:
        time.sleep(0.1)
    stop.set()
    for thread in tricklers:
        thread.join()
    check(len(cut) == 64, f"every trickling connection was closed: {len(cut)}")

    # A body that keeps the pace is taken whole, however long it takes.
    song = mpeg_audio(6000)
    raw = open_put(share.port, "steady.mp3", f"Content-Length: {len(song)}\r\n")
    for at in range(0, len(song), 1500):
        raw.sendall(song[at:at + 1500])
        time.sleep(0.5)
    status, body = status_and_body(answer_of(raw))
    check(status == "HTTP/1.1 201 Created", f"{status} {body}")
    raw.close()

# A chunked body is counted against the free space as it arrives, as curl sends it from a pipe.
with Share("--memory-size", 100_000) as share:
    started = time.monotonic()
    feeder = subprocess.Popen(["head", "-c", "50000000", "/dev/zero"], stdout=subprocess.PIPE)
    result = subprocess.run(
        ["curl", "-s", "-g", "-o", "-", "-w", "\n%{http_code}", "-T", "-",
         "-H", "Transfer-Encoding: chunked", share.url + SONGS + "big.mp3"],
        stdin=feeder.stdout, capture_output=True, timeout=60, check=False)
    feeder.kill()
    feeder.wait()
    body, _, code = result.stdout.decode(errors="replace").rpartition("\n")
    check(code == "507", f"{code} {body}")
    check(body.startswith("上传失败: 存储空间不足"), body)

    # A raw client hears the 507 long before it has sent a body the unit cannot hold.
    raw = open_put(share.port, "big2.mp3", "Transfer-Encoding: chunked\r\n")
    sent = 0
    chunk = b"4000\r\n" + b"\0" * 0x4000 + b"\r\n"
    raw.settimeout(0.01)
    answer = b""
    while sent < 10_000_000 and not answer:
        try:
            raw.sendall(chunk)
            sent += 0x4000
            answer = raw.recv(65536)
        except socket.timeout:
            pass
        except ConnectionError:
            break
    raw.settimeout(5)
    answer = (answer + answer_of(raw).encode()).decode(errors="replace")
    check(answer.startswith("HTTP/1.1 507 "), answer[:200])
    check(sent < 1_000_000, f"refused as it passed the free space: {sent} bytes sent")

    # A chunked body that fits is stored.
    raw = open_put(share.port, "fits.mp3", "Transfer-Encoding: chunked\r\n")
    raw.sendall(b"7d0\r\n" + mpeg_audio(0x7d0) + b"\r\n0\r\n\r\n")
    status, body = status_and_body(answer_of(raw))
    check(status == "HTTP/1.1 201 Created", f"{status} {body}")
    raw.close()
    share.stop()
    names = [name for _, name, _ in share.files()]
    check(names == ["D:\\fits.mp3"], names)

# The bytes held for all bodies at once stay under the cap: a body that would pass it is 503.
with Share("--body-cap", 1_000_000) as share:
    first = mpeg_audio(800_000)
    holder = open_put(share.port, "first.mp3", f"Content-Length: {len(first)}\r\n")
    holder.sendall(first[:100])
    time.sleep(0.3)
    for name, headers, body in [("second.mp3", "Content-Length: 400000\r\n", b""),
                                ("third.mp3", "Transfer-Encoding: chunked\r\n",
                                 (b"10000\r\n" + b"\0" * 0x10000 + b"\r\n") * 8)]:
        raw = open_put(share.port, name, headers)
        try:
            raw.sendall(body)
        except OSError:
            pass
        status, text = status_and_body(answer_of(raw))
        check((status, text) == ("HTTP/1.1 503 Service Unavailable", BUSY), f"{name}: {status} {text}")
        raw.close()
    holder.sendall(first[100:])
    status, text = status_and_body(answer_of(holder))
    check(status == "HTTP/1.1 201 Created", f"{status} {text}")
    holder.close()
    # Once the first body is gone, the same body is taken.
    raw = open_put(share.port, "second.mp3", "Content-Length: 400000\r\n")
    raw.sendall(mpeg_audio(400_000))
    status, text = status_and_body(answer_of(raw))
    check(status == "HTTP/1.1 201 Created", f"{status} {text}")
    raw.close()
    # One body larger than the cap could never be held.
    raw = open_put(share.port, "huge.mp3", "Content-Length: 2000000\r\n")
    status, text = status_and_body(answer_of(raw))
    check(status == "HTTP/1.1 413 Payload Too Large", f"{status} {text}")
    raw.close()
print("ok")
