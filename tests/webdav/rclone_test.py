"""rclone copies a folder onto the share, checks it and deletes from it: sizes agree right
after each change, and a deleted song is gone at once, not answered from the cache."""

import os
import subprocess
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("rclone")
require("curl")

with Share() as share:
    local = share.folder / "local"
    local.mkdir()
    (local / "a.mp3").write_bytes(mpeg_audio(3000))
    (local / "b c.mp3").write_bytes(mpeg_audio(5000, seed=1))
    env = dict(os.environ, RCLONE_CONFIG_DIR=str(share.folder), RCLONE_CONFIG_V_TYPE="webdav",
               RCLONE_CONFIG_V_URL=share.url, RCLONE_CONFIG_V_VENDOR="other")
    env["RCLONE_CONFIG"] = str(share.folder / "rclone.conf")
    remote = "v:歌曲/内置存储"

    def rclone(*args):
        run = subprocess.run(["rclone", *args], env=env, capture_output=True, timeout=60,
                             check=False)
        return run.returncode, run.stdout.decode() + run.stderr.decode()

    code, out = rclone("lsl", remote)  # lists, and so caches, the folder first
    check(code == 0, out)
    code, out = rclone("copy", str(local), remote)
    check(code == 0, out)
    code, out = rclone("check", "--size-only", str(local), remote)
    check(code == 0 and "0 differences found" in out, out)

    song_url = share.url + "/" + quote("歌曲") + "/" + quote("内置存储") + "/a.mp3"
    code, _ = curl("-X", "PROPFIND", "-H", "Depth: 0", song_url)
    check(code == 207, "the song is listed")
    code, out = rclone("deletefile", remote + "/a.mp3")
    check(code == 0, out)
    code, body = curl("-X", "PROPFIND", "-H", "Depth: 0", song_url)
    check(code == 404, f"a deleted song is gone at once: {code} {body}")
    code, out = rclone("lsf", remote)
    listed = [line for line in out.splitlines() if line.endswith(".mp3")]
    check(code == 0 and listed == ["b c.mp3"], out)
    share.stop()
    check([name for _, name, _ in share.files()] == ["D:\\b c.mp3"], share.files())
print("ok")
