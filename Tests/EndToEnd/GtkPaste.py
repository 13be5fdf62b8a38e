#!/usr/bin/python3
"""Pastes the clipboard's picture as a GTK 3 program does (GIMP and Inkscape ask GTK for it), on
the display DISPLAY names: `GtkPaste.py OUTPUT` writes its pixels to OUTPUT as "orrilo-raw WIDTH
HEIGHT CHANNELS STRIDE\\n" and then the rows. Exit status 0 when a picture came, 2 when none did."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    pixbuf = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_image()
    if pixbuf is None:
        return 2
    width, height = pixbuf.get_width(), pixbuf.get_height()
    channels, stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
    pixels = pixbuf.get_pixels()
    with open(sys.argv[1], "wb") as output:
        output.write(f"orrilo-raw {width} {height} {channels} {width * channels}\n".encode())
        for row in range(height):
            output.write(pixels[row * stride : row * stride + width * channels])
    return 0


sys.exit(main())
