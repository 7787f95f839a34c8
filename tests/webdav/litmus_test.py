"""litmus's basic, http and locks suites against the share.

The share is a fixed tree: collections can be made only below /歌单/ (as playlists) and songs
stored only in the storage folders, so litmus runs in /歌单/, where its collection can be
made. The tests listed here pass (those that pass with a warning are left out, as the summary
prints them apart); the others fail for what the tree does not offer (PUT of
plain files into a playlist folder, nested collections, COPY and MOVE, shared locks, the
lockdiscovery property in PROPFIND) and are listed in the project's notes.
"""

import os
import re
import subprocess
import tempfile
from urllib.parse import quote

from share import Share, check, require

require("litmus")
SUITES = "/usr/libexec/litmus"
MUST_PASS = {
    "basic": {"init", "begin", "options", "delete_null", "finish"},
    "http": {"init", "begin", "expect100", "finish"},
    "locks": {"init", "begin", "options", "precond", "init_locks", "lock_excl", "refresh",
              "notowner_lock", "cond_put_corrupt_token", "unlock",
              "indirect_refresh", "finish"},
}

with Share() as share, tempfile.TemporaryDirectory() as work:
    # The suites read their fixture from htdocs/ below the working folder.
    os.symlink("/usr/share/litmus/htdocs", os.path.join(work, "htdocs"))
    for suite, expected in MUST_PASS.items():
        run = subprocess.run([os.path.join(SUITES, suite), share.url + "/" + quote("歌单") + "/"],
                             cwd=work, capture_output=True, timeout=120, check=False)
        output = run.stdout.decode(errors="replace")
        print(output)
        passed = set()
        for name, result in re.findall(r"\d+\.\s+(\w+)\.*\s+(pass|FAIL|SKIPPED)", output):
            if result == "pass":
                passed.add(name)
        check(expected <= passed, f"{suite}: not passed: {sorted(expected - passed)}")
print("ok")
