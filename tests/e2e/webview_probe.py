#!/usr/bin/python3
"""A bare WebKitGTK window on a URL, for the harness self-tests: the sample
application as the shell's web view meets it. Prints each load event."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def main():
    url, user_agent = sys.argv[1], sys.argv[2]
    window = Gtk.Window(title="Web View Probe")
    window.set_default_size(1280, 800)
    view = WebKit2.WebView()
    view.get_settings().set_user_agent(user_agent)
    view.connect("load-changed", lambda v, event: print(f"load {event.value_nick} {v.get_uri()}", flush=True))
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    view.load_uri(url)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
