#!/usr/bin/python3
"""A stand-in for the desktop portal's GlobalShortcuts on the session bus, as
a desktop that asks the user: sessions open at once, BindShortcuts answers
after a delay with the response code given (0 granted, 1 refused).

Each call and answer is one JSON line of the record file. An answer's line
also holds what the files given with --watch held at the moment the answer
was sent, so that a test can tell what had happened before it.

usage: shortcut_portal.py RECORD [--answer-after SECONDS] [--response CODE]
                          [--watch NAME=PATH ...]
"""

import argparse
import json
import os
from pathlib import Path

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.GlobalShortcuts"

XML = f"""<node><interface name="{INTERFACE}">
  <method name="CreateSession">
    <arg name="options" type="a{{sv}}" direction="in"/>
    <arg name="handle" type="o" direction="out"/>
  </method>
  <method name="BindShortcuts">
    <arg name="session_handle" type="o" direction="in"/>
    <arg name="shortcuts" type="a(sa{{sv}})" direction="in"/>
    <arg name="parent_window" type="s" direction="in"/>
    <arg name="options" type="a{{sv}}" direction="in"/>
    <arg name="handle" type="o" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("record")
parser.add_argument("--answer-after", type=float, default=0)
parser.add_argument("--response", type=int, default=0)
parser.add_argument("--watch", action="append", default=[])
args = parser.parse_args()
watched = dict(item.split("=", 1) for item in args.watch)


def record(entry):
    with open(args.record, "a") as f:
        f.write(json.dumps(entry) + "\n")


def contents(path):
    try:
        return Path(path).read_text(errors="replace")
    except FileNotFoundError:
        return None


def object_path(kind, sender, token):
    return f"{OBJECT_PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"


def respond(connection, request, code, results):
    connection.emit_signal(None, request, "org.freedesktop.portal.Request", "Response",
                           GLib.Variant("(ua{sv})", (code, results)))


def on_call(connection, sender, path, interface, method, params, invocation):
    values = params.unpack()
    options = values[-1]
    request = object_path("request", sender, options["handle_token"])
    asked = {"event": "asked", "method": method}
    if method == "BindShortcuts":
        asked["shortcuts"] = {sid: props.get("preferred_trigger") for sid, props in values[1]}
    record(asked)
    invocation.return_value(GLib.Variant("(o)", (request,)))
    if method == "CreateSession":
        session = object_path("session", sender, options["session_handle_token"])
        respond(connection, request, 0, {"session_handle": GLib.Variant("s", session)})
        record({"event": "answered", "method": method, "response": 0})
        return

    def answer():
        seen = {name: contents(path) for name, path in watched.items()}
        results = {"shortcuts": GLib.Variant("a(sa{sv})", [(sid, {}) for sid, _ in values[1]])}
        respond(connection, request, args.response, results if args.response == 0 else {})
        connection.flush_sync(None)
        record({"event": "answered", "method": method, "response": args.response, "seen": seen})
        return GLib.SOURCE_REMOVE

    GLib.timeout_add(int(args.answer_after * 1000), answer)


def on_get(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


def on_bus(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    connection.register_object(OBJECT_PATH, info, on_call, on_get, None)


def on_name(connection, name):
    print("ready", flush=True)


def on_lost(connection, name):
    os._exit(1)


Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.MainLoop().run()
