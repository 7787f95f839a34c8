"""The sequences a mapped drive sends to write a file onto the share, replayed with curl: a copy
onto a new name (0-byte PUT, LOCK, PROPPATCH of the times, PUT of the content, UNLOCK) and a
save over a stored song (LOCK, 0-byte PUT that truncates it, PROPPATCH, PUT, UNLOCK)."""

import re
import subprocess
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("curl")
require("lame")

LOCKINFO = ('<?xml version="1.0" encoding="utf-8" ?><D:lockinfo xmlns:D="DAV:">'
            "<D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
            "<D:owner><D:href>tester</D:href></D:owner></D:lockinfo>")
PROPPATCH = ('<?xml version="1.0" encoding="utf-8" ?><D:propertyupdate xmlns:D="DAV:" '
             'xmlns:Z="urn:schemas-microsoft-com:"><D:set><D:prop>'
             "<Z:Win32CreationTime>Wed, 16 Dec 2026 12:00:00 GMT</Z:Win32CreationTime>"
             "<Z:Win32LastModifiedTime>Wed, 16 Dec 2026 12:00:00 GMT</Z:Win32LastModifiedTime>"
             "<Z:Win32FileAttributes>00000020</Z:Win32FileAttributes>"
             "</D:prop></D:set></D:propertyupdate>")


def url_of(share, *parts):
    return share.url + "/" + "/".join(quote(part) for part in parts)


def lock(url):
    result = subprocess.run(
        ["curl", "-s", "-g", "-i", "-X", "LOCK", "-H", "Timeout: Second-3600", "-H", "Depth: 0",
         "-H", "Content-Type: text/xml", "--data-binary", LOCKINFO, url],
        capture_output=True, timeout=30, check=True).stdout.decode()
    check(result.startswith("HTTP/1.1 200"), result)
    return re.search(r"Lock-Token: <(opaquelocktoken:[^>]+)>", result).group(1)


def empty_put(url, token=None):
    code, body = curl("-X", "PUT", "-H", "Content-Length: 0",
                      *(["-H", f"If: (<{token}>)"] if token else []), url)
    check(code == 201, f"empty PUT {url}: {code} {body}")


def replay(url, local, truncate_under_lock):
    """One write of the redirector; a stored file is truncated under the lock it took first."""
    if truncate_under_lock:
        token = lock(url)
        empty_put(url, token)
    else:
        empty_put(url)
        token = lock(url)
    code, body = curl("-X", "PROPPATCH", "-H", f"If: (<{token}>)", "--data-binary", PROPPATCH, url)
    check(code == 207 and body.count("HTTP/1.1 200 OK") == 1, f"PROPPATCH: {code} {body}")
    code, body = curl("-T", str(local), url)
    check(code == 423, f"content without the token: {code} {body}")
    code, body = curl("-H", f"If: (<{token}>)", "-T", str(local), url)
    check(code == 201, f"content: {code} {body}")
    code, body = curl("-X", "UNLOCK", "-H", f"Lock-Token: <{token}>", url)
    check(code == 204, f"UNLOCK: {code} {body}")
    code, body = curl("-X", "UNLOCK", "-H", f"Lock-Token: <{token}>", url)
    check(code == 409, f"second UNLOCK: {code} {body}")


def get(url):
    return subprocess.run(["curl", "-s", "-g", url], capture_output=True, timeout=30,
                          check=True).stdout


with Share("--songs", 2, "--playlist", "P") as share:
    raw = share.folder / "tone.raw"
    raw.write_bytes(bytes((i * 37) % 256 for i in range(44100 * 2 * 2)))
    song = share.folder / "tone.mp3"
    subprocess.run(["lame", "--silent", "-r", "-s", "44.1", "--bitwidth", "16", str(raw),
                    str(song)], check=True, timeout=60)
    saved = share.folder / "saved.mp3"
    saved.write_bytes(mpeg_audio(1400))
    # (name, local file, whether a song of that name is stored before)
    writes = [("复制 1.mp3", song, False), ("song0000.mp3", saved, True)]
    for name, local, stored in writes:
        replay(url_of(share, "歌曲", "内置存储", name), local, truncate_under_lock=stored)

    folder = url_of(share, "歌曲", "内置存储") + "/"
    code, listing = curl("-X", "PROPFIND", "-H", "Depth: 1", folder)
    for name, local, _ in writes:
        check(listing.count("/" + quote(name) + "</D:href>") == 1, f"{name} listed once: {listing}")
        check(get(url_of(share, "歌曲", "内置存储", name)) == local.read_bytes(),
              f"{name}: GET answers the new bytes")
    check(f"<D:getcontentlength>{len(saved.read_bytes())}</D:getcontentlength>" in listing,
          listing)
    check(get(url_of(share, "歌单", "P", "song0000.mp3")) == saved.read_bytes(),
          "the playlist names the saved song")
    share.stop()
    files = share.files()
    for name, local, _ in writes:
        named = [data for unit, stored, data in files if (unit, stored) == (0, "D:\\" + name)]
        check(named == [local.read_bytes()], f"one song {name}, the file's bytes: {len(named)}")
    check(any(name == "D:\\song0001.mp3" for _, name, _ in files), "the other song stays")
print("ok")
