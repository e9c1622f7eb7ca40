#!/usr/bin/python3
"""Prints what the accessibility bus shows of the application with the pid
given: one JSON line per accessible object, {"window": title of its
top-level window, "role": ..., "name": ..., "states": [...]}. Web content is
included: WebKit puts a page's elements on the bus, hidden ones left out."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def walk(node, window, depth=0):
    if node is None or depth > 64:
        return
    try:
        role = node.get_role_name()
        if window is None and role in ("frame", "window", "dialog"):
            window = node.get_name()
        states = node.get_state_set().get_states()
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return  # gone meanwhile
    print(json.dumps({"window": window, "role": role, "name": node.get_name(),
                      "states": sorted(Atspi.StateType(s).value_nick for s in states)}), flush=True)
    for child in children:
        walk(child, window, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            walk(app, None)


if __name__ == "__main__":
    main()
