"""cadaver, gio and rclone each overwrite a song on the share: one song of that name remains,
its GET answers the new bytes, and the playlist that named the old song names the new one."""

import os
import subprocess
import sys
from urllib.parse import quote

from share import Share, check, mpeg_audio

NAME = "song0000.mp3"
NEW = mpeg_audio(1400)


def url_of(share, *parts):
    return share.url + "/" + "/".join(quote(part) for part in parts)


def check_replaced(share, client):
    got = subprocess.run(["curl", "-s", "-g", url_of(share, "歌曲", "内置存储", NAME)],
                         capture_output=True, timeout=30, check=True).stdout
    check(got == NEW, f"{client}: GET answers the new bytes ({len(got)} bytes)")
    got = subprocess.run(["curl", "-s", "-g", url_of(share, "歌单", "P", NAME)],
                         capture_output=True, timeout=30, check=True).stdout
    check(got == NEW, f"{client}: the playlist names the new song ({len(got)} bytes)")
    share.stop()
    named = [data for _, name, data in share.files() if name == "D:\\" + NAME]
    check(named == [NEW], f"{client}: one song of that name remains: {len(named)}")
    check(any(name == "D:\\song0001.mp3" for _, name, _ in share.files()), "others stay")


def with_cadaver(share, local):
    script = f"put {local} {NAME}\nput {local} {NAME}\nquit\n"
    run = subprocess.run(["cadaver", url_of(share, "歌曲", "内置存储") + "/"],
                         input=script.encode(), capture_output=True, timeout=60, check=False,
                         cwd=share.folder)
    check(run.stdout.decode(errors="replace").count("succeeded") == 2, run.stdout.decode())


def with_rclone(share, local):
    env = dict(os.environ, RCLONE_CONFIG_V_TYPE="webdav", RCLONE_CONFIG_V_URL=share.url,
               RCLONE_CONFIG_V_VENDOR="other", RCLONE_CONFIG=str(share.folder / "rclone.conf"))
    run = subprocess.run(["rclone", "-v", "copyto", str(local), "v:歌曲/内置存储/" + NAME],
                         env=env, capture_output=True, timeout=60, check=False)
    out = run.stdout.decode() + run.stderr.decode()
    check(run.returncode == 0 and "replaced existing" in out, out)
    run = subprocess.run(["rclone", "lsf", "v:歌曲/内置存储"], env=env, capture_output=True,
                         timeout=60, check=False)
    check(run.stdout.decode().split().count(NAME) == 1, "no duplicate object")


def with_gio(share, local):
    base = f"dav://127.0.0.1:{share.port}/"
    subprocess.run(["gio", "mount", base], capture_output=True, timeout=30, check=True)
    target = base + quote("歌曲") + "/" + quote("内置存储") + "/" + NAME
    run = subprocess.run(["gio", "copy", str(local), target], capture_output=True, timeout=30,
                         check=False)
    check(run.returncode == 0, run.stderr.decode())
    subprocess.run(["gio", "mount", "-u", base], capture_output=True, timeout=30, check=False)


CLIENTS = {"cadaver": with_cadaver, "rclone": with_rclone}
if "--in-session" in sys.argv:
    CLIENTS = {"gio": with_gio}

ran = 0
for client, overwrite in CLIENTS.items():
    if subprocess.run(["which", client], capture_output=True, check=False).returncode != 0:
        print(f"{client} is not installed; not run")
        continue
    with Share("--songs", 2, "--playlist", "P") as share:
        local = share.folder / "new.mp3"
        local.write_bytes(NEW)
        overwrite(share, local)
        check_replaced(share, client)
        ran += 1

if "--in-session" not in sys.argv:
    have_gio = (subprocess.run(["which", "gio"], capture_output=True, check=False).returncode == 0
                and subprocess.run(["which", "dbus-run-session"], capture_output=True,
                                   check=False).returncode == 0
                and os.path.exists("/usr/libexec/gvfsd-dav"))
    if have_gio:
        # GVfs runs in a D-Bus session of its own.
        session = subprocess.run(["dbus-run-session", "--", sys.executable, __file__,
                                  "--in-session"], timeout=100, check=False)
        check(session.returncode == 0, "gio overwrite")
        ran += 1
    if ran == 0:
        sys.exit(77)
print("ok")
