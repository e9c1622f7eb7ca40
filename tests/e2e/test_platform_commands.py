#!/usr/bin/python3
"""The framework's commands on the real binary, called by a page of the web
application on the development origin: a desktop notification reaches the
session's notification service with its texts as plain data, and file access
is refused without touching the file system."""

import json
import urllib.parse

import harness as h

NOTIFICATIONS = "org.freedesktop.Notifications"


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

    def start_notification_service(self):
        """python3-dbusmock's notification daemon on the test's own bus; it
        says it reads body markup, as most desktops' services do."""
        log = self.desktop.tmpdir / "notifications.log"
        self.desktop.spawn(["/usr/bin/python3", "-m", "dbusmock", "--session", "-t",
                            "notification_daemon", "-l", str(log)], name="notifications")

        def owned():
            code, out, _ = self.desktop.gdbus(
                "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", NOTIFICATIONS)
            return code == 0 and "true" in out

        h.wait_until(owned, 30, "the notification service on the bus")
        return log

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
