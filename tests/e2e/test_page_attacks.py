#!/usr/bin/python3
"""Hostile pages against the real binary. One click of an allowed page asks
for 100 message dialogs, 20 print dialogs, 100 windows of the app and 1,000
notifications: one dialog shows at a time, one print dialog, one window,
a few notifications, and the page's next command still answers. A frame of
another origin inside an app page opens no window at all. A page that emits
the deep-link component's event forges no link."""

import json
import math
import re
import urllib.parse

import harness as h

SCHEME = "quorvanta-einvoice"
TOO_MANY_DIALOGS = "too many dialogs are waiting in this window"
PRINTING = "a print dialog is already open in this window"
TOO_MANY_NOTIFICATIONS = "too many notifications: at most 5 a second"
NOTIFICATIONS_PER_SECOND = 5
WAITING_DIALOGS = 16


class PageAttacksTest(h.ShellTest):
    def reports(self, name):
        return [json.loads(query["data"][0]) for query in self.server.events(name)]

    def report(self, name, timeout=60):
        """The page's first report `name`, once it came."""
        return h.wait_until(lambda: next(iter(self.reports(name)), None), timeout, f"the page's {name}")

    def click_page(self, main):
        inner = main.inner()
        self.desktop.click(inner.x + inner.width // 2, inner.y + inner.height - 20)

    def titles(self, shell):
        """The titles of the shell's managed windows."""
        return [h._title_of(props) or "" for _, props in self.desktop.managed_with_props(shell.pid)]

    def windows_titled(self, shell, pattern):
        return [title for title in self.titles(shell) if re.match(pattern, title)]

    def test_one_click_shows_one_dialog_one_print_dialog_one_window_and_a_few_notifications(self):
        notifications = self.start_notification_service()
        shell, main = self.start_on("/en/flood")
        self.click_page(main)

        # The page's command after the flood answers while the flood's
        # dialogs are still open: nobody closes them in this test.
        self.assertEqual(self.report("flood-probe"), {"answered": None})
        self.assertEqual(self.report("flood-windows"), {"opened": 1})
        self.assertEqual(self.report("flood-prints"), {"resolved": 1, "rejected": {PRINTING: 19}})

        notes = self.report("flood-notifications")
        sent = notes["resolved"]
        self.assertEqual(notes["rejected"], {TOO_MANY_NOTIFICATIONS: 1000 - sent})
        self.assertGreaterEqual(sent, NOTIFICATIONS_PER_SECOND)
        self.assertLessEqual(sent, NOTIFICATIONS_PER_SECOND * (math.ceil(notes["seconds"]) + 1))

        def notified():
            return notifications.exists() and notifications.read_text().count(" Notify ")

        h.wait_until(lambda: notified() == sent, 30, f"{sent} notifications at the service")

        # The dialogs beyond those that wait their turn were refused, and one
        # shows; the others wait behind it.
        refused = {TOO_MANY_DIALOGS: 100 - 1 - WAITING_DIALOGS}
        h.wait_until(lambda: any(r["rejected"] == refused for r in self.reports("flood-dialogs")), 60,
                     "the page to hear of the refused dialogs")
        self.assertFalse(any(r["resolved"] for r in self.reports("flood-dialogs")))
        h.wait_until(lambda: self.windows_titled(shell, "^Flood$"), 30, "the first dialog")
        self.assertEqual(len(self.windows_titled(shell, "^Flood$")), 1, self.titles(shell))
        h.wait_until(lambda: self.windows_titled(shell, "^Invoices"), 30, "the window the page opened")
        self.assertEqual(len(self.windows_titled(shell, "^Invoices")), 1, self.titles(shell))
        h.wait_until(lambda: self.windows_titled(shell, "^Print$"), 30, "the print dialog")
        self.assertEqual(len(self.windows_titled(shell, "^Print$")), 1, self.titles(shell))

    def test_a_frame_of_another_origin_opens_no_window(self):
        shell, main = self.start_on("/en/flood?frame=1")
        # The frame covers the page: the click is the frame's.
        self.click_page(main)
        self.assertEqual(self.report("frame-windows"), {"opened": 0})
        self.assertEqual([r["path"] for r in self.page_requests()
                          if "from-frame" in r["path"] or "again" in r["path"]], [])

    def test_a_page_cannot_forge_a_deep_link(self):
        args = {"event": "deep-link://new-url", "payload": [f"{SCHEME}://en/forged"]}
        query = urllib.parse.urlencode({"invoke": "event.emit", "args": json.dumps(args)})
        shell, main = self.start_on(f"/en/desktop?{query}")
        [outcome] = h.wait_until(lambda: self.server.events("invoke"), 60, "the page's outcome")
        self.assertEqual(json.loads(outcome["outcome"][0]),
                         {"command": "event.emit",
                          "rejected": "the event name deep-link://new-url is reserved for the application"})
        # A link the system delivers still leads the page; the forged one,
        # had it been taken, would have come first.
        mark = len(shell.log_lines())
        rc, out, err = shell.second_launch([f"{SCHEME}://invoices/7"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.wait_for_page(shell, f"{self.base}/en/invoices/7", start=mark)
        self.assertEqual(self.page_requests("/en/forged"), [])
        self.assertFalse(any("/en/forged" in line for line in shell.log_lines()))


if __name__ == "__main__":
    h.shell_main()
