""""mount_webdav" mounts the share with GVfs so that the file manager shows it.

The command names the fixed address 127.0.0.1:8765, so the share is started there; the test
skips when that port is taken. It runs in a D-Bus session of its own, where GVfs starts.
"""

import os
import socket
import subprocess
import sys

from share import Share, check, require

require("gio")
require("dbus-run-session")
if not os.path.exists("/usr/libexec/gvfsd-dav"):
    print("GVfs's WebDAV backend (gvfs-backends) is not installed; skipped")
    sys.exit(77)

if "--in-session" not in sys.argv:
    probe = socket.socket()
    probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        probe.bind(("127.0.0.1", 8765))
    except OSError:
        print("port 8765 is taken; skipped")
        sys.exit(77)
    finally:
        probe.close()
    sys.exit(subprocess.run(["dbus-run-session", "--", sys.executable, __file__, "--in-session"],
                            timeout=100, check=False).returncode)

with Share("--port", 8765, "--mount", "twice") as share:
    # The second time the share is mounted already, which is what was asked for.
    for _ in range(2):
        answer = share.process.stdout.readline().decode().strip()
        check(answer == "已挂载到文件管理器 (dav://127.0.0.1:8765/)", answer)
    listed = subprocess.run(["gio", "list", "dav://127.0.0.1:8765/"], capture_output=True,
                            timeout=30, check=False)
    names = sorted(listed.stdout.decode().split())
    check(names == ["歌单", "歌曲"], f"{names} {listed.stderr.decode()}")
    subprocess.run(["gio", "mount", "-u", "dav://127.0.0.1:8765/"], timeout=30, check=False)

# With nothing on 127.0.0.1:8765 (this share listens elsewhere), gio's own error comes back.
with Share("--mount", "yes") as share:
    answer = share.process.stdout.readline().decode().strip()
    check(answer.startswith("挂载失败: ") and len(answer) > len("挂载失败: "), answer)
print("ok")
