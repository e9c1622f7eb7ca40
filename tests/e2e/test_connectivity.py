#!/usr/bin/python3
"""The connectivity monitor on the real binary: a server that is down at
start, then comes up; a server that answers 503."""

import time
import urllib.parse

import harness as h

URL = urllib.parse.urlsplit(h.WEB_URL)
TARGET = f"{URL.hostname}:{URL.port or {'http': 80, 'https': 443}[URL.scheme]}"
OFFLINE = f"[vq-desktop] Network probe to {TARGET}: OFFLINE"
ONLINE = f"[vq-desktop] Network probe to {TARGET}: ONLINE"


def heard(server, event):
    """Whether a page reported `event` back to the sample server."""
    return bool(server.events(event))


def timed_lines(shell, line, count, start=0, timeout=60):
    """[(log index, monotonic time first seen)] of the next `count` lines
    equal to `line`; the log has no times of its own."""
    found = []
    while len(found) < count:
        index = shell.wait_for_log(line, start=start, timeout=timeout)
        found.append((index, time.monotonic()))
        start = index + 1
    return found


def retry_shown(desktop, shell):
    """Whether the shell shows a Retry button: WebKit puts a page's button on
    the accessibility bus only while it is not hidden."""
    return any(a["role"] == "push button" and a["name"] == "Retry" and {"showing", "visible"} <= set(a["states"])
               for a in desktop.accessibles(shell.pid))


class ConnectivityTest(h.ShellTest):
    accessibility = True

    def test_server_down_at_start_then_up(self):
        self.server.set_mode("refuse")
        shell = self.start_shell()
        splash = self.desktop.wait_for_window(lambda w: True, pid=shell.pid, timeout=30, what="the splash")

        # Probes go on while the host refuses (their pace is the unit tests'
        # business); each one says so.
        offline = timed_lines(shell, OFFLINE, 4, timeout=30)
        self.assertNotIn(ONLINE, shell.log_lines())

        # The splash heard that the shell is offline: its Retry button shows
        # (the main window stays hidden meanwhile, so the button is the
        # splash's).
        h.wait_until(lambda: retry_shown(self.desktop, shell), 60, "the splash's Retry button")
        self.assertEqual(shell.windows(), [splash], "nothing but the splash while offline")
        self.assertFalse([l for l in shell.log_lines() if l == "[vq-desktop] Page load finished, swapping splash"])

        # The server comes up: the next probe is online, the page that never
        # loaded is reloaded, and the splash gives way.
        self.server.set_mode("normal")
        online = shell.wait_for_log(ONLINE, start=offline[-1][0] + 1, timeout=10)
        started = shell.wait_for_log(f"[vq-desktop] Page load event: Started, url: {self.sign_in}",
                                     start=online + 1, timeout=15)
        finished = self.wait_for_page(shell, self.sign_in, start=started + 1)
        swapping = shell.wait_for_log("[vq-desktop] Page load finished, swapping splash", start=finished + 1)
        self.assertEqual(swapping, finished + 1)
        main = shell.wait_for_swap(timeout=15)
        self.assertEqual(shell.windows(), [main])

        # A load that "finished" while offline was taken for WebKit's error
        # page and swapped nothing.
        lines = shell.log_lines()
        for i, line in enumerate(lines[:online]):
            if line == f"[vq-desktop] Page load event: Finished, url: {self.sign_in}":
                self.assertEqual(lines[i + 1], "[vq-desktop] Page load finished while offline — likely the "
                                               "browser's own error page, not swapping")

    def test_server_errors_reach_the_pages(self):
        self.server.set_mode("503")
        shell = self.start_shell()
        url = h.WEB_URL
        first = f"[vq-desktop] HTTP health check: server error 503 from {url} — confirming before surfacing"
        second = "[vq-desktop] HTTP health check: server error 503 confirmed on re-check"

        # The first probe connects; its health check sees 503 twice, 5 s apart.
        (asked, asked_at), = timed_lines(shell, first, 1, timeout=20)
        (confirmed, confirmed_at), = timed_lines(shell, second, 1, start=asked + 1, timeout=20)
        self.assertLess(shell.log_lines().index(ONLINE), asked)
        # 5 s apart, seen from outside: not much less (the exact pause is the
        # unit tests' business; how late the test sees a line is the load's).
        self.assertGreater(confirmed_at - asked_at, 4.0)

        # A 503 is a page like any other to the web view: it loads and swaps.
        main = shell.wait_for_swap(timeout=40)
        self.assertEqual(shell.windows(), [main])

        # The page heard vq://server-error, and nothing told it the server is
        # fine. A page that loaded only after the confirmation missed it and
        # hears the next check's, four online probes later.
        loaded = shell.wait_for_log(f"[vq-desktop] Page load event: Finished, url: {self.sign_in}")
        wait = 10 if loaded < confirmed else 80
        h.wait_until(lambda: heard(self.server, "vq://server-error"), wait, "the page to hear vq://server-error")
        self.assertFalse(heard(self.server, "vq://server-ok"))
        # The shell's own two requests carry no user agent of a browser.
        checks = [r for r in self.server.requests()
                  if r["path"] == "/" and not (r["user_agent"] or "").startswith("Mozilla/")]
        self.assertGreaterEqual(len(checks), 2, self.server.requests())


if __name__ == "__main__":
    h.shell_main()
