"""With the USB link broken, no folder of the share answers as empty: every listing that reads
the player is 503, so that rclone sync from the share keeps the local copy whole."""

import os
import signal
import subprocess
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("rclone")
require("curl")

FOLDERS = ["歌曲/内置存储/", "歌曲/SD卡/", "歌曲/_全部歌曲/", "歌单/", "歌单/L/"]


def url_of(share, path):
    return share.url + "/" + "/".join(quote(part) for part in path.split("/"))


with Share("--songs", 6) as share:
    env = dict(os.environ, RCLONE_CONFIG_V_TYPE="webdav", RCLONE_CONFIG_V_URL=share.url,
               RCLONE_CONFIG_V_VENDOR="other", RCLONE_CONFIG=str(share.folder / "rclone.conf"))

    def rclone(*args):
        run = subprocess.run(["rclone", "--retries", "1", "--low-level-retries", "1", *args],
                             env=env, capture_output=True, timeout=60, check=False)
        return run.returncode, run.stdout.decode() + run.stderr.decode()

    code, body = curl("-X", "MKCOL", url_of(share, "歌单/L/"))
    check(code == 201, f"MKCOL: {code} {body}")
    song = share.folder / "one.mp3"
    song.write_bytes(mpeg_audio(1000))
    code, body = curl("-T", str(song), url_of(share, "歌单/L"))
    check(code == 201, f"PUT into the playlist: {code} {body}")

    # A backup of internal memory, which the all-songs folder lists too (it serves no GET, so
    # sizes alone tell rclone that the copy is up to date).
    songs = share.folder / "songs"
    code, out = rclone("sync", "v:歌曲/内置存储", str(songs))
    check(code == 0, out)
    playlists = share.folder / "playlists"
    code, out = rclone("sync", "v:歌单", str(playlists))
    check(code == 0, out)
    runs = [(["v:歌曲/内置存储"], songs), (["--size-only", "v:歌曲/_全部歌曲"], songs),
            (["v:歌单"], playlists)]
    backups = []
    for args, local in runs:
        code, out = rclone("sync", *args, str(local))
        check(code == 0, f"{args}: {out}")
        backups.append((args, local, sorted(p.name for p in local.rglob("*") if p.is_file())))
    check(len(backups[0][2]) == 7, backups)
    check(backups[2][2] == ["L"], backups)

    share.process.send_signal(signal.SIGUSR1)
    for path in FOLDERS:
        for depth in ("0", "1"):
            code, body = curl("-X", "PROPFIND", "-H", f"Depth: {depth}", url_of(share, path))
            check(code == 503 and "USB transport error" in body, f"{path} {depth}: {code} {body}")
    code, body = curl("-X", "DELETE", url_of(share, "歌单/L/L"))
    check(code == 503, f"DELETE of the entry: {code} {body}")
    code, body = curl("-X", "MKCOL", url_of(share, "歌单/M/"))
    check(code == 503, f"MKCOL: {code} {body}")

    for args, local, before in backups:
        code, out = rclone("sync", *args, str(local))
        check(code != 0, f"sync of {args} reports the failure: {out}")
        after = sorted(p.name for p in local.rglob("*") if p.is_file())
        check(after == before, f"{args}: the local copy is whole: {after} {out}")
print("ok")
