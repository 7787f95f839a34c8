"""The sequence a mapped drive sends to copy a file onto the share, replayed with curl:
0-byte PUT, LOCK, PROPPATCH of the times, PUT of the content, UNLOCK."""

import re
import subprocess
from urllib.parse import quote

from share import Share, check, curl, require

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

with Share() as share:
    raw = share.folder / "tone.raw"
    raw.write_bytes(bytes((i * 37) % 256 for i in range(44100 * 2 * 2)))
    song = share.folder / "tone.mp3"
    subprocess.run(["lame", "--silent", "-r", "-s", "44.1", "--bitwidth", "16", str(raw),
                    str(song)], check=True, timeout=60)
    audio = song.read_bytes()
    url = share.url + "/" + quote("歌曲") + "/" + quote("内置存储") + "/" + quote("复制 1.mp3")

    code, body = curl("-X", "PUT", "-H", "Content-Length: 0", url)
    check(code == 201, f"empty PUT: {code} {body}")
    result = subprocess.run(
        ["curl", "-s", "-g", "-i", "-X", "LOCK", "-H", "Timeout: Second-3600", "-H", "Depth: 0",
         "-H", "Content-Type: text/xml", "--data-binary", LOCKINFO, url],
        capture_output=True, timeout=30, check=True).stdout.decode()
    check(result.startswith("HTTP/1.1 200"), result)
    token = re.search(r"Lock-Token: <(opaquelocktoken:[^>]+)>", result).group(1)
    code, body = curl("-X", "PROPPATCH", "-H", f"If: (<{token}>)", "--data-binary", PROPPATCH, url)
    check(code == 207 and body.count("HTTP/1.1 200 OK") == 1, f"PROPPATCH: {code} {body}")
    code, body = curl("-T", str(song), url)
    check(code == 423, f"content without the token: {code} {body}")
    code, body = curl("-H", f"If: (<{token}>)", "-T", str(song), url)
    check(code == 201, f"content: {code} {body}")
    code, body = curl("-X", "UNLOCK", "-H", f"Lock-Token: <{token}>", url)
    check(code == 204, f"UNLOCK: {code} {body}")
    code, body = curl("-X", "UNLOCK", "-H", f"Lock-Token: <{token}>", url)
    check(code == 409, f"second UNLOCK: {code} {body}")
    code, listing = curl("-X", "PROPFIND", "-H", "Depth: 1",
                         share.url + "/" + quote("歌曲") + "/" + quote("内置存储") + "/")
    check(listing.count("%E5%A4%8D%E5%88%B6%201.mp3") == 1, listing)
    check(f"<D:getcontentlength>{len(audio)}</D:getcontentlength>" in listing, listing)
    share.stop()
    files = share.files()
    check([(unit, name) for unit, name, _ in files] == [(0, "D:\\复制 1.mp3")], files)
    check(files[0][2] == audio, "the song on the player is the file, byte for byte")
print("ok")
