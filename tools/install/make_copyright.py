#!/usr/bin/env python3
"""Writes the package's machine-readable copyright file.

The head (shell/install/copyright.head) is copied with each ` @notice PATH` line replaced by
that source file's text; then one Files paragraph follows for every npm package the page ships
(the dependencies of web/package.json and theirs, as web/package-lock.json records them),
made from the package's own package.json and licence file. The result must parse.
Usage: make_copyright.py HEAD SOURCE_DIR WEB_DIR OUTPUT
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dep5  # noqa: E402

LICENSE_FILES = re.compile(r"^(LICEN[CS]E|COPYING)(\.(md|txt))?$", re.IGNORECASE)
HOLDER = re.compile(r"^\s*Copyright\s*(?:\(c\)|©)?\s*(.+?)\s*$", re.IGNORECASE)


class Failure(Exception):
    pass


def continuation(text):
    """`text` as the continuation lines of a field: blank lines become " ."."""
    lines = text.rstrip("\n").split("\n")
    return "\n".join(" " + line.rstrip() if line.strip() else " ." for line in lines)


def expand_notices(head, source_dir):
    out = []
    for line in head.rstrip("\n").split("\n"):
        match = re.match(r"^ @notice (\S+)$", line)
        if match:
            with open(os.path.join(source_dir, match.group(1)), encoding="utf-8") as f:
                out.append(continuation(f.read().expandtabs()))
        else:
            out.append(line)
    return "\n".join(out)


def shipped_packages(web_dir):
    with open(os.path.join(web_dir, "package-lock.json"), encoding="utf-8") as f:
        packages = json.load(f)["packages"]
    return sorted(path for path, entry in packages.items()
                  if path.startswith("node_modules/") and not entry.get("dev"))


def package_paragraph(web_dir, path):
    folder = os.path.join(web_dir, path)
    try:
        with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
            meta = json.load(f)
    except OSError as error:
        raise Failure(f"{path}: no package.json ({error.strerror}); run npm ci in web/")
    licence = meta.get("license")
    if not isinstance(licence, str) or not licence:
        raise Failure(f"{path}: package.json names no licence")
    files = sorted(n for n in os.listdir(folder) if LICENSE_FILES.match(n))
    if not files:
        raise Failure(f"{path}: no licence file")
    with open(os.path.join(folder, files[0]), encoding="utf-8") as f:
        text = f.read().expandtabs()
    holders = [m.group(1) for m in map(HOLDER.match, text.split("\n")) if m]
    if not holders:
        raise Failure(f"{path}: {files[0]} names no copyright holder")
    return "\n".join([
        f"Files: web/{path}/*",
        "Copyright: " + "\n           ".join(holders),
        f"License: {licence}",
        continuation(text),
        f"Comment: {meta.get('name', path)} {meta.get('version', '')}, bundled into the page; the"
        f" licence above is its {files[0]}.",
    ])


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    head_path, source_dir, web_dir, output = argv[1:]
    try:
        with open(head_path, encoding="utf-8") as f:
            parts = [expand_notices(f.read(), source_dir)]
        packages = shipped_packages(web_dir)
        if not packages:
            raise Failure("web/package-lock.json records no shipped package")
        parts += [package_paragraph(web_dir, path) for path in packages]
        text = "\n\n".join(parts) + "\n"
        dep5.parse(text)
    except (OSError, ValueError, KeyError, Failure, dep5.Dep5Error) as error:
        print(f"make_copyright: {error}", file=sys.stderr)
        return 1
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
