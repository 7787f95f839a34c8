"""PUTs the share refuses before taking the body in, as curl sends them."""

import socket
import time
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("curl")
SONGS = "/" + quote("歌曲") + "/" + quote("内置存储") + "/"

with Share("--memory-size", 100_000) as share:
    base = share.url + SONGS
    big = share.folder / "big.mp3"
    big.write_bytes(mpeg_audio(102_400))  # more than the unit holds

    for extra in ([], ["-H", "Expect: 100-continue"]):
        started = time.monotonic()
        code, body = curl(*extra, "-T", str(big), base + "big.mp3")
        check(code == 507, f"{extra}: {code} {body}")
        check(body.startswith("上传失败: 存储空间不足"), body)
        check(time.monotonic() - started < 2, "refused at once")

    small = share.folder / "small.mp3"
    small.write_bytes(mpeg_audio(2000))
    for name, text in [("a" * 62, "文件名过长（最多 61 字节）"), ("a%00b.mp3", "文件名无效"),
                       ("a%5Cb.mp3", "文件名无效"), ("%2E%2E", "文件名无效")]:
        code, body = curl("-T", str(small), base + name)
        check((code, body) == (400, text), f"{name}: {code} {body}")

    # A chunk size that is not hexadecimal.
    with socket.create_connection(("127.0.0.1", share.port), timeout=5) as raw:
        raw.sendall((f"PUT {SONGS}x.mp3 HTTP/1.1\r\nHost: 127.0.0.1:{share.port}\r\n"
                     "Transfer-Encoding: chunked\r\n\r\nZZZ\r\nabc\r\n0\r\n\r\n").encode())
        answer = raw.recv(4096).decode(errors="replace")
        check(answer.startswith("HTTP/1.1 400 "), answer)

    code, body = curl("-T", str(small), base + "fits.mp3")
    check(code == 201, f"{code} {body}")
    share.stop()
    names = [name for _, name, _ in share.files()]
    check(names == ["D:\\fits.mp3"], names)
print("ok")
