#!/usr/bin/python3
"""A small GtkApplication that the harness self-tests drive in place of the
shell: single instance on the session bus, an exported "quit" action, log
lines in $XDG_DATA_HOME/<app id>/vq-desktop.log, and windows described on the
command line.

  --window TITLE:WxH[:undecorated][:hidden][:bg=RRGGBB]   (repeatable)
  --swap-after-ms N   N ms after start, hide the first window, show the second
  --entry             a text field in the first window; its text goes to stdout
"""

import argparse
import time
import os
import sys
from pathlib import Path

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402


def parse_window(text):
    title, size, *flags = text.split(":")
    width, height = (int(v) for v in size.split("x"))
    bg = next((f[3:] for f in flags if f.startswith("bg=")), None)
    return {
        "title": title,
        "width": width,
        "height": height,
        "decorated": "undecorated" not in flags,
        "hidden": "hidden" in flags,
        "bg": bg,
    }


class Probe(Gtk.Application):
    def __init__(self, args):
        super().__init__(application_id=args.app_id, flags=Gio.ApplicationFlags.HANDLES_COMMAND_LINE)
        self.args = args
        self.windows = []
        self.launches = 0
        data_home = Path(os.environ.get("XDG_DATA_HOME", Path.home() / ".local/share"))
        self.log_path = data_home / args.app_id / "vq-desktop.log"

    def log(self, line):
        self.log_path.parent.mkdir(parents=True, exist_ok=True)
        with open(self.log_path, "a") as f:
            f.write(line + "\n")

    def do_startup(self):
        Gtk.Application.do_startup(self)
        quit_action = Gio.SimpleAction.new("quit", None)
        quit_action.connect("activate", lambda *a: self.quit())
        self.add_action(quit_action)

    def do_command_line(self, command_line):
        self.launches += 1
        if self.launches > 1:
            self.log(f"[probe] second launch: {' '.join(command_line.get_arguments()[1:])}")
            return 0
        for text in self.args.window:
            self.windows.append(self.build(parse_window(text)))
        self.log("[probe] windows built")
        if self.args.swap_after_ms:
            GLib.timeout_add(self.args.swap_after_ms, self.swap)
        return 0

    def build(self, w):
        win = Gtk.ApplicationWindow(application=self, title=w["title"])
        win.set_default_size(w["width"], w["height"])
        win.set_decorated(w["decorated"])
        win.set_position(Gtk.WindowPosition.CENTER)
        if w["bg"]:
            css = Gtk.CssProvider()
            css.load_from_data(f"window {{ background-color: #{w['bg']}; }}".encode())
            win.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
        if self.args.entry and not self.windows:
            entry = Gtk.Entry()
            entry.connect("changed", lambda e: print(f"entry: {e.get_text()}", flush=True))
            box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
            box.pack_start(entry, False, False, 0)
            win.add(box)
        if w["hidden"]:
            win.realize()
        else:
            win.show_all()
        return win

    def swap(self):
        # Same clock as the harness's time.monotonic(): tests compare the two.
        started = time.monotonic()
        self.windows[0].hide()
        self.windows[1].show_all()
        self.log(f"[probe] swapped at {started:.6f}")
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app-id", default="example.quorvanta.harness.probe")
    parser.add_argument("--window", action="append", default=[])
    parser.add_argument("--swap-after-ms", type=int, default=0)
    parser.add_argument("--entry", action="store_true")
    args, rest = parser.parse_known_args()
    app = Probe(args)
    return app.run([sys.argv[0], *rest])


if __name__ == "__main__":
    sys.exit(main())
