#!/usr/bin/python3
"""A dead or hung main page on the real binary: its web process killed, the
page comes back; killed again within a minute, the error page shows; a page
whose script never yields, Ctrl+R brings a fresh one."""

import os
import signal
from pathlib import Path

import harness as h

ENDED = "[vq-desktop] Main page's web process ended (crashed) — reloading"
ENDED_AGAIN = "[vq-desktop] Main page's web process ended (crashed) again within a minute — showing the error page"
ERROR_PAGE = "This page stopped working and was not reloaded"


def descendants(pid):
    """Every process below `pid`, from the /proc parent links."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces.
        ppid = int(stat.rpartition(")")[2].split()[1])
        children.setdefault(ppid, []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def web_processes(shell):
    """The shell's WebKit web processes (the network process left out)."""
    found = []
    for pid in descendants(shell.pid):
        try:
            name = Path(f"/proc/{pid}/comm").read_text().strip()
        except OSError:
            continue
        if name.startswith("WebKitWebProces"):
            found.append(pid)
    return found


def kill_web_processes(shell):
    """SIGKILL to every web process of the shell; the pids killed."""
    pids = h.wait_until(lambda: web_processes(shell), 30, "a web process of the shell")
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return pids


def shown(desktop, shell, role, name):
    return any(a["role"] == role and a["name"] == name and {"showing", "visible"} <= set(a["states"])
               for a in desktop.accessibles(shell.pid))


class PageRecoveryTest(h.ShellTest):
    accessibility = True

    def test_a_killed_page_comes_back_and_a_second_kill_shows_the_error_page(self):
        page = "/en/invoices"
        url = self.base + page
        shell, main = self.start_on(page)
        before = len(self.page_requests(page))

        killed = kill_web_processes(shell)
        ended = shell.wait_for_log(ENDED, timeout=30)
        self.server.wait_for_request(lambda r: r["path"] == page and len(self.page_requests(page)) > before,
                                     what="the page's request after the kill")
        back = self.wait_for_page(shell, url, start=ended + 1)
        self.assertEqual(shell.windows(), [main])

        # Within a minute: no reload, the shell's error page with the page's
        # address, and the page script's Retry over it.
        h.wait_until(lambda: set(web_processes(shell)) - set(killed), 30, "the page's new web process")
        requests = len(self.page_requests(page))
        kill_web_processes(shell)
        shell.wait_for_log(ENDED_AGAIN, start=back + 1, timeout=30)
        h.wait_until(lambda: shown(self.desktop, shell, "heading", ERROR_PAGE), 60, "the error page")
        h.wait_until(lambda: shown(self.desktop, shell, "push button", "Retry"), 60, "the error page's Retry")
        self.assertEqual(len(self.page_requests(page)), requests, "the page was reloaded again")

        # Its Retry asks for the page again.
        self.desktop.focus(main)
        self.desktop.key("ctrl+r")
        h.wait_until(lambda: len(self.page_requests(page)) > requests, 30, "the page's request after Retry")
        self.wait_for_page(shell, url, start=back + 1)

    def test_ctrl_r_brings_a_fresh_page_in_place_of_one_that_hangs(self):
        page = "/en/busy"
        shell, main = self.start_on(page, wait_for_page=False)
        # The page says so just before its script stops yielding.
        h.wait_until(lambda: self.server.events("busy"), 30, "the page to start its endless loop")
        before = len(self.page_requests(page))
        self.desktop.focus(main)
        self.desktop.key("ctrl+r")
        h.wait_until(lambda: len(self.page_requests(page)) > before, 30, "a fresh page's request")
        self.assertFalse([line for line in shell.log_lines() if "web process ended" in line],
                         "the shell's own end of a hung process counts as no crash")


if __name__ == "__main__":
    h.shell_main()
