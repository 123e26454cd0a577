#!/usr/bin/env python3
# A GTK 3 chat-like window: a search box at the top, focused first, whose only mark is its
# "Search" hint, and a message composer at the bottom. Prints "ready" once shown and
# "focus search" or "focus composer" whenever the focus moves.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say(text):
    print(text, flush=True)


window = Gtk.Window(title="GTK composer fixture")
window.set_default_size(600, 480)
window.move(260, 180)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
search = Gtk.SearchEntry()
search.set_placeholder_text("Search")
composer = Gtk.TextView()
composer.set_size_request(-1, 160)
box.pack_start(search, False, False, 0)
box.pack_start(Gtk.Label(label="messages"), True, True, 0)
box.pack_end(composer, False, False, 0)
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.connect("set-focus", lambda _w, widget: say("focus composer" if widget is composer else
                                                   "focus search" if widget is search else "focus other"))
window.show_all()
search.grab_focus()
GLib.timeout_add(300, lambda: say("ready") or False)
Gtk.main()
sys.exit(0)
