#!/usr/bin/python3
"""The framework's commands on the real binary, called by a page of the web
application on the development origin: a desktop notification reaches the
session's notification service with its texts as plain data, and file access
is refused without touching the file system."""

import json
import shutil
import urllib.parse

from gi.repository import Gio, GLib

import harness as h

NOTIFICATIONS = "org.freedesktop.Notifications"
ICON_PNG = h.REPO / "packaging" / "icons" / "32x32.png"


class PlatformCommandsTest(h.ShellTest):
    def outcomes(self):
        return [json.loads(query["outcome"][0]) for query in self.server.events("invoke")]

    def invoke_from_page(self, command, args):
        """Starts the shell on the sample desktop page, which calls `command`
        with `args` once loaded; returns the page's report of the outcome."""
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True, exist_ok=True)
        query = urllib.parse.urlencode({"invoke": command, "args": json.dumps(args)})
        session.write_text(f"{self.base}/en/desktop?{query}")
        self.start_shell()
        h.wait_until(lambda: self.outcomes(), 60, f"the page's outcome of {command}")
        [outcome] = self.outcomes()
        return outcome

    def test_a_notification_reaches_the_desktop_with_its_texts_as_data(self):
        log = self.start_notification_service()
        title = "Invoice <i>INV-42</i> sent"
        body = "<b>AED 12,480.00</b> & <a href='file:///etc/passwd'>details</a> $(touch /tmp/x)"
        outcome = self.invoke_from_page("notification.notify",
                                        {"options": {"title": title, "body": body}})
        self.assertEqual(outcome, {"command": "notification.notify", "resolved": None})
        h.wait_until(lambda: log.exists() and " Notify " in log.read_text(), 30, "the Notify call")
        [call] = [line for line in log.read_text().splitlines() if " Notify " in line]
        # The title is plain text by the protocol; the body is escaped for a
        # service that would read it as markup.
        self.assertIn(json.dumps(title), call)
        self.assertIn(json.dumps("&lt;b&gt;AED 12,480.00&lt;/b&gt; &amp; &lt;a href=&apos;file:///etc/"
                                 "passwd&apos;&gt;details&lt;/a&gt; $(touch /tmp/x)"), call)
        self.assertIn(f'"desktop-entry": "{h.IDENTIFIER}"', call)

    def notify_calls(self):
        """The arguments of every Notify call the service had, as values."""
        bus = Gio.DBusConnection.new_for_address_sync(
            self.desktop.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            reply = bus.call_sync(NOTIFICATIONS, "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock",
                                  "GetMethodCalls", GLib.Variant("(s)", ("Notify",)),
                                  GLib.VariantType("(a(tav))"), Gio.DBusCallFlags.NONE, 10000, None)
        finally:
            bus.close_sync(None)
        return [args for _, args in reply.unpack()[0]]

    def notified(self):
        """(app_name, app_icon, hints) of the one notification a page sends."""
        self.start_notification_service()
        outcome = self.invoke_from_page("notification.notify", {"options": {"title": "Sent"}})
        self.assertEqual(outcome, {"command": "notification.notify", "resolved": None})
        [call] = h.wait_until(self.notify_calls, 30, "the Notify call")
        app_name, _, app_icon, summary, _, _, hints, _ = call
        self.assertEqual(summary, "Sent")
        return app_name, app_icon, hints

    def test_a_notification_from_the_build_carries_the_name_and_the_window_icon(self):
        app_name, app_icon, hints = self.notified()
        self.assertEqual(app_name, "Quorvanta E-Invoice")
        self.assertEqual(hints["desktop-entry"], h.IDENTIFIER)
        # No icon theme has the application's icon: its pixels go along.
        self.assertEqual(app_icon, "")
        width, height, stride, alpha, bits, channels, pixels = hints["image-data"]
        self.assertEqual((width, height, stride, alpha, bits, channels), (32, 32, 128, True, 8, 4))
        self.assertEqual(bytes(pixels), h.default_icon_rgba())

    def test_a_notification_once_installed_names_the_themes_icon(self):
        apps = self.desktop.data_home / "icons" / "hicolor" / "32x32" / "apps"
        apps.mkdir(parents=True)
        shutil.copy(ICON_PNG, apps / f"{h.IDENTIFIER}.png")
        app_name, app_icon, hints = self.notified()
        self.assertEqual((app_name, app_icon), ("Quorvanta E-Invoice", h.IDENTIFIER))
        self.assertNotIn("image-data", hints)

    def test_file_access_is_refused_and_the_disk_is_unchanged(self):
        data = self.desktop.data_home / h.IDENTIFIER
        data.mkdir(parents=True, exist_ok=True)
        notes = data / "notes.txt"
        notes.write_text("kept")
        before = notes.stat().st_mtime_ns
        outcome = self.invoke_from_page("fs.read_text_file", {"path": str(notes)})
        self.assertEqual(outcome, {"command": "fs.read_text_file",
                                   "rejected": f"forbidden path: {notes}"})
        self.assertEqual(notes.read_text(), "kept")
        self.assertEqual(notes.stat().st_mtime_ns, before)


if __name__ == "__main__":
    h.shell_main()
