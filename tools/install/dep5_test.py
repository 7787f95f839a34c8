#!/usr/bin/env python3
"""Cases of the copyright-file reader: what it accepts and where it stops."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dep5  # noqa: E402

HEAD = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
MIT = "License: MIT\n Permission is hereby granted.\n"


class Dep5(unittest.TestCase):
    def test_accepts(self):
        cases = {
            "inline text": "Files: *\nCopyright: 2026 A\n" + MIT,
            "standalone text, case apart":
                "Files: *\nCopyright: A\nLicense: Apache-2.0 or mit\n\n"
                "License: Apache-2.0\n See the licence.\n\n" + MIT,
            "several patterns and holders":
                "Files: a/* b/?.c\nCopyright: A\n           B\n .\n           C\n" + MIT,
            "extension field": "Files: *\nCopyright: A\nX-Note: n\n" + MIT,
        }
        for name, body in cases.items():
            with self.subTest(name):
                dep5.parse(HEAD + body)

    def test_stops(self):
        cases = {
            "prose between paragraphs": ("Files: *\nCopyright: A\n" + MIT + "\nNotices follow.\n", "line 8: neither a field"),
            "not a pattern": ("Files: embedded font (a subset)\nCopyright: A\n" + MIT, "not a file pattern"),
            "no copyright": ("Files: *\n" + MIT, "needs Copyright"),
            "licence without text": ("Files: *\nCopyright: A\nLicense: GPL-3+\n", "has no text"),
            "unknown field": ("Files: *\nCopyright: A\nAuthor: B\n" + MIT, "unknown fields"),
            "field twice": ("Files: *\nFiles: a\nCopyright: A\n" + MIT, "twice"),
        }
        for name, (body, why) in cases.items():
            with self.subTest(name):
                with self.assertRaisesRegex(dep5.Dep5Error, why):
                    dep5.parse(HEAD + body)
        with self.assertRaisesRegex(dep5.Dep5Error, "Format"):
            dep5.parse("Format: other\n\nFiles: *\nCopyright: A\n" + MIT)


if __name__ == "__main__":
    unittest.main()
