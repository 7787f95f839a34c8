"""cadaver, the command-line WebDAV client, lists, uploads and fetches songs on the share."""

import subprocess
from urllib.parse import quote

from share import Share, check, mpeg_audio, require

require("cadaver")

with Share() as share:
    song = share.folder / "up.mp3"
    song.write_bytes(mpeg_audio(10240))
    fetched = share.folder / "down.mp3"
    folder = share.url + "/" + quote("歌曲") + "/" + quote("内置存储") + "/"
    script = f"put {song} up.mp3\nls\nget up.mp3 {fetched}\nquit\n"
    run = subprocess.run(["cadaver", folder], input=script.encode(), capture_output=True,
                         timeout=60, check=False, cwd=share.folder)
    out = run.stdout.decode(errors="replace")
    check("up.mp3" in out and "10240" in out, out)
    check(fetched.read_bytes() == song.read_bytes(), out)
print("ok")
