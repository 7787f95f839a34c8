#!/usr/bin/env python3
"""A small window that offers files as a file manager does (text/uri-list), for the drop tests.

Usage: drag_source.py PATH...   (the window is titled "vexan-e2e-drag-source")
"""
import sys
from urllib.parse import quote

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TITLE = "vexan-e2e-drag-source"


def main(paths):
    uris = ["file://" + quote(path) for path in paths]
    window = Gtk.Window(title=TITLE)
    window.set_default_size(160, 100)
    window.move(1100, 680)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1:])
