"""The write sequences of the macOS Finder and the Windows mapped drive, replayed with curl:
the metadata files they write beside a song ("._*", ".DS_Store", "Thumbs.db", "desktop.ini")
are listed and read back while the share runs, and the player holds only the songs."""

import re
import subprocess
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("curl")

LOCKINFO = ('<?xml version="1.0" encoding="utf-8" ?><D:lockinfo xmlns:D="DAV:">'
            "<D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
            "<D:owner><D:href>tester</D:href></D:owner></D:lockinfo>")
FOLDER = "/" + quote("歌曲") + "/" + quote("内置存储") + "/"
SONG = mpeg_audio(1800)


def lock(url):
    out = subprocess.run(["curl", "-s", "-g", "-i", "-X", "LOCK", "-H", "Timeout: Second-600",
                          "-H", "Depth: 0", "--data-binary", LOCKINFO, url],
                         capture_output=True, timeout=30, check=True).stdout.decode()
    check(out.startswith("HTTP/1.1 200"), out)
    return re.search(r"Lock-Token: <(opaquelocktoken:[^>]+)>", out).group(1)


def put(share, path, data, *extra):
    payload = share.folder / "payload"
    payload.write_bytes(data)
    code, body = curl(*extra, "-T", str(payload), share.url + FOLDER + quote(path))
    check(code in (201, 204), f"PUT {path}: {code} {body}")


def locked_write(share, name, data, *extra):
    """Empty file first, then lock, content and unlock, as both desktops do."""
    url = share.url + FOLDER + quote(name)
    code, body = curl("-X", "PUT", "-H", "Content-Length: 0", url)
    check(code == 201, f"empty PUT {name}: {code} {body}")
    token = lock(url)
    put(share, name, data, "-H", f"If: (<{token}>)", *extra)
    code, body = curl("-X", "UNLOCK", "-H", f"Lock-Token: <{token}>", url)
    check(code == 204, f"UNLOCK {name}: {code} {body}")


def listed_names(share):
    code, body = curl("-X", "PROPFIND", "-H", "Depth: 1", share.url + FOLDER)
    check(code == 207, body)
    return sorted(re.findall(r"<D:displayname>([^<]*)</D:displayname>", body)[1:])


def read_back(share, name):
    return subprocess.run(["curl", "-s", "-g", share.url + FOLDER + quote(name)],
                          capture_output=True, timeout=30, check=True).stdout


# macOS: the song goes chunked, its AppleDouble file and the folder's .DS_Store beside it.
apple_double = b"\x00\x05\x16\x07\x00\x02\x00\x00" + b"Mac OS X        " + bytes(4072)
ds_store = b"\x00\x00\x00\x01Bud1" + bytes(6140)
with Share() as share:
    put(share, "._mac copy.mp3", b"")
    locked_write(share, "mac copy.mp3", SONG, "-H", "Transfer-Encoding: chunked")
    put(share, "._mac copy.mp3", apple_double)
    put(share, ".DS_Store", ds_store)
    check(listed_names(share) == [".DS_Store", "._mac copy.mp3", "mac copy.mp3"],
          listed_names(share))
    check(read_back(share, "._mac copy.mp3") == apple_double, "AppleDouble read back")
    check(read_back(share, ".DS_Store") == ds_store, ".DS_Store read back")
    share.stop()
    check([(unit, name) for unit, name, _ in share.files()] == [(0, "D:\\mac copy.mp3")],
          share.files())

# Windows: every file as empty PUT, LOCK, content, UNLOCK; Explorer writes its two metadata
# files twice.
thumbs = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(1016)
desktop_ini = "[.ShellClassInfo]\r\nIconResource=C:\\icon.ico,0\r\n".encode("utf-16")
with Share() as share:
    locked_write(share, "复制 1.mp3", SONG)
    for _ in range(2):
        locked_write(share, "desktop.ini", desktop_ini)
        locked_write(share, "Thumbs.db", thumbs)
    check(listed_names(share) == ["Thumbs.db", "desktop.ini", "复制 1.mp3"], listed_names(share))
    check(read_back(share, "desktop.ini") == desktop_ini, "desktop.ini read back")
    code, body = curl("-T", __file__, share.url + FOLDER + "notes.txt")
    check((code, body) == (415, "仅支持 MP3 文件"), f"{code} {body}")
    share.stop()
    check([(unit, name) for unit, name, _ in share.files()] == [(0, "D:\\复制 1.mp3")],
          share.files())
print("ok")
