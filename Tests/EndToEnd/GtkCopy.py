#!/usr/bin/python3
"""Copies text as a GTK 3 program does (a text editor's Ctrl+C), on the display DISPLAY names, and
serves it, its text targets alone, until it is ended: `GtkCopy.py TEXT`."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(sys.argv[1], -1)
    Gtk.main()
    return 0


sys.exit(main())
