"""The WebDAV share with a simulated player behind it, started for one test of a real client."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

# The songs' audio the client tests send, from the shared test fixtures.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "testing"))
from mpeg_audio import mpeg_audio  # noqa: E402,F401


def program():
    return os.environ["VEXAN_SIM_WEBDAV"]


class Share:
    """Runs vexan_sim_webdav; `url` once it listens, `stop()` ends it and dumps the player."""

    def __init__(self, *args, prefix=()):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="vexan-webdav-"))
        self.dump = self.folder / "dump"
        self.log_path = self.folder / "server.log"
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [*prefix, program(), "--dump", str(self.dump), *map(str, args)],
            stdout=subprocess.PIPE, stderr=self._log)
        line = self.process.stdout.readline().decode().strip()
        if not line.startswith("http://"):
            self.stop()
            raise RuntimeError(f"share did not start: {self.log()}")
        self.url = line
        self.port = int(line.rsplit(":", 1)[1])

    def log(self):
        return self.log_path.read_text(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self._log.close()

    def files(self):
        """(unit, name, bytes) of every file the player held when the share stopped."""
        found = []
        for name_file in sorted(self.dump.glob("*.name")):
            unit = int(name_file.stem.split("-")[0])
            data = name_file.with_suffix(".data").read_bytes()
            found.append((unit, name_file.read_text(), data))
        return found

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def require(tool):
    """Skips the test (CTest's skip code 77) when a client is not installed."""
    if shutil.which(tool) is None:
        print(f"{tool} is not installed; skipped")
        sys.exit(77)


def curl(*args, timeout=30):
    """Runs curl; answers (status code, body text)."""
    result = subprocess.run(
        ["curl", "-s", "-g", "-o", "-", "-w", "\n%{http_code}", *args],
        capture_output=True, timeout=timeout, check=False)
    out = result.stdout.decode(errors="replace")
    body, _, code = out.rpartition("\n")
    return int(code or 0), body


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)
