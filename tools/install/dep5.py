#!/usr/bin/env python3
"""A strict reader of machine-readable Debian copyright files (format 1.0).

Used as a module by make_copyright.py and as a check: `dep5.py FILE` exits non-zero, naming the
line, when FILE is not a well-formed copyright file.
"""
import re
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
HEADER_FIELDS = {"Format", "Upstream-Name", "Upstream-Contact", "Source", "Disclaimer", "Comment",
                 "License", "Copyright", "Files-Excluded"}
FILES_FIELDS = {"Files", "Copyright", "License", "Comment"}
LICENSE_FIELDS = {"License", "Comment"}
FIELD = re.compile(r"^([A-Za-z0-9][A-Za-z0-9-]*):(.*)$")
# A Files pattern is a path with `*` and `?`: no spaces, and none of the brackets or separators
# that prose or other glob syntaxes bring.
PATTERN = re.compile(r"^[^\s()\[\]{},;]+$")


class Dep5Error(Exception):
    pass


def canonical(name):
    """A known field under its standard spelling; others as written."""
    for known in HEADER_FIELDS | FILES_FIELDS:
        if known.lower() == name.lower():
            return known
    return name


def paragraphs(text):
    """The paragraphs as lists of (line number, field, [first value, continuation lines...])."""
    result, current, field = [], [], None
    for number, line in enumerate(text.split("\n"), start=1):
        if line.strip() == "":
            if current:
                result.append(current)
            current, field = [], None
            continue
        if line[0] in " \t":
            if field is None:
                raise Dep5Error(f"line {number}: continuation line outside a field")
            field[2].append(line[1:])
            continue
        match = FIELD.match(line)
        if not match:
            raise Dep5Error(f"line {number}: neither a field nor a continuation line: {line!r}")
        name = match.group(1)
        if any(f[1].lower() == name.lower() for f in current):
            raise Dep5Error(f"line {number}: field {name} twice in one paragraph")
        field = (number, name, [match.group(2).strip()])
        current.append(field)
    if current:
        result.append(current)
    return result


def license_names(value):
    """The short names of a License expression such as "GPL-2+ or MIT, and BSD-3-clause"."""
    return [n.strip(" ,") for n in re.split(r",?\s+(?:or|and)\s+", value, flags=re.IGNORECASE) if n.strip(" ,")]


def unknown_fields(fields, allowed):
    """Field names are case-insensitive; X- fields are extensions."""
    known = {name.lower() for name in allowed}
    return sorted(n for n in fields if n.lower() not in known and not n.lower().startswith("x-"))


def parse(text):
    """Checks `text`; returns the header and the Files and License paragraphs as dicts."""
    found = paragraphs(text)
    if not found:
        raise Dep5Error("the file is empty")
    as_dicts = [({canonical(name): lines for _, name, lines in p}, p[0][0]) for p in found]
    header, header_line = as_dicts[0]
    if header.get("Format", [""])[0] != FORMAT:
        raise Dep5Error(f"line {header_line}: the first paragraph must name Format: {FORMAT}")
    unknown = unknown_fields(header, HEADER_FIELDS)
    if unknown:
        raise Dep5Error(f"line {header_line}: unknown header fields {unknown}")
    files, licenses = [], {}
    for fields, line in as_dicts[1:]:
        if "Files" in fields:
            unknown = unknown_fields(fields, FILES_FIELDS)
            if unknown:
                raise Dep5Error(f"line {line}: unknown fields {unknown}")
            for required in ("Copyright", "License"):
                if required not in fields or not "".join(fields[required]).strip():
                    raise Dep5Error(f"line {line}: a Files paragraph needs {required}")
            patterns = " ".join(fields["Files"]).split()
            if not patterns:
                raise Dep5Error(f"line {line}: Files names no pattern")
            for pattern in patterns:
                if not PATTERN.match(pattern):
                    raise Dep5Error(f"line {line}: {pattern!r} is not a file pattern")
            if not fields["License"][0]:
                raise Dep5Error(f"line {line}: License has no short name")
            files.append((fields, line))
        elif "License" in fields:
            unknown = unknown_fields(fields, LICENSE_FIELDS)
            if unknown:
                raise Dep5Error(f"line {line}: unknown fields {unknown}")
            name = fields["License"][0]
            if not name or len(fields["License"]) < 2:
                raise Dep5Error(f"line {line}: a License paragraph needs a short name and its text")
            licenses[name.lower()] = fields
        else:
            raise Dep5Error(f"line {line}: a paragraph with neither Files nor License")
    # A licence named without its text must have it in a paragraph of its own.
    for fields, line in files:
        if len(fields["License"]) == 1:
            for name in license_names(fields["License"][0]):
                if name.lower() not in licenses:
                    raise Dep5Error(f"line {line}: licence {name!r} has no text")
    return header, [f for f, _ in files], licenses


def main(argv):
    if len(argv) != 2:
        print("usage: dep5.py FILE", file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            _, files, licenses = parse(f.read())
    except (OSError, UnicodeDecodeError, Dep5Error) as error:
        print(f"dep5: {argv[1]}: {error}", file=sys.stderr)
        return 1
    print(f"dep5: {argv[1]}: {len(files)} Files and {len(licenses)} License paragraphs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
