"""rclone creates the parent folder of every file it copies: copying into a playlist folder
three times leaves one playlist of that name."""

import os
import re
import subprocess
from urllib.parse import quote

from share import Share, check, curl, mpeg_audio, require

require("rclone")
require("curl")

with Share() as share:
    env = dict(os.environ, RCLONE_CONFIG_V_TYPE="webdav", RCLONE_CONFIG_V_URL=share.url,
               RCLONE_CONFIG_V_VENDOR="other", RCLONE_CONFIG=str(share.folder / "rclone.conf"))
    local = share.folder / "y.mp3"
    local.write_bytes(mpeg_audio(1600))
    for _ in range(3):
        # The share stores no plain file inside a playlist folder, so each copy itself fails;
        # what matters here is what its MKCOL left behind.
        subprocess.run(["rclone", "--retries", "1", "--low-level-retries", "1", "copyto",
                        str(local), "v:歌单/L/y.mp3"], env=env, capture_output=True, timeout=60,
                       check=False)
    code, body = curl("-X", "PROPFIND", "-H", "Depth: 1", share.url + "/" + quote("歌单") + "/")
    check(code == 207, body)
    names = re.findall(r"<D:displayname>([^<]*)</D:displayname>", body)[1:]
    check(names == ["L"], names)
    code, body = curl("-X", "MKCOL", share.url + "/" + quote("歌单") + "/L/")
    check(code == 405, f"{code} {body}")
    share.stop()
    check([name for _, name, _ in share.files()] == ["L"], share.files())
print("ok")
