#!/usr/bin/env python3
"""Cuts the page's CJK font out of WenQuanYi Micro Hei.

The page declares one TrueType font; carrying the whole collection would add megabytes the
page never draws, so only the ranges of the user interface's text are kept: Latin, general
punctuation, CJK symbols, the unified ideographs and the full- and half-width forms.

Usage: make_font_subset.py SOURCE.ttc OUTPUT.ttf
"""
import sys

from fontTools import subset

# Code point ranges the page's text uses (inclusive).
RANGES = [
    (0x0020, 0x007E),
    (0x00A0, 0x00FF),
    (0x2010, 0x2027),
    (0x2030, 0x2046),
    (0x3000, 0x3037),
    (0x303F, 0x303F),
    (0x4E00, 0x9FA5),
    (0xFF01, 0xFF5E),
    (0xFF61, 0xFFBE),
    (0xFFC2, 0xFFEE),
]


def unicodes():
    for first, last in RANGES:
        yield from range(first, last + 1)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source, output = argv[1], argv[2]
    options = subset.Options()
    options.font_number = 0  # Micro Hei, not its monospaced sibling
    options.hinting = False
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # FontForge's time stamps: nothing the web view reads.
    options.drop_tables += ["FFTM"]
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(unicodes()))
    subsetter.subset(font)
    subset.save_font(font, output, options)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
