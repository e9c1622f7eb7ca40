#!/usr/bin/python3
"""Page commands on the real binary: a page of the web application calls the
shell's commands through the access check; the splash's Retry reloads the
main page and, when the page never reports, reveals the main window."""

import json
import re
import urllib.parse

import harness as h

ESCAPE_HATCH = ("[vq-desktop] Retry escape hatch: page-load did not fire within grace; "
                "revealing main window")


class CommandsTest(h.ShellTest):
    def outcomes(self):
        """What the sample desktop page reported of the commands it called."""
        return [json.loads(query["outcome"][0]) for query in self.server.events("invoke")]

    def open_desktop_page(self, query):
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True, exist_ok=True)
        session.write_text(f"{self.base}/en/desktop?{urllib.parse.urlencode(query)}")
        return self.start_shell()

    def test_a_page_of_the_web_application_zooms_the_main_window(self):
        shell = self.open_desktop_page({"invoke": "vq_zoom_in"})
        h.wait_until(lambda: self.outcomes(), 40, "the page's command outcome")
        self.assertEqual(self.outcomes(), [{"command": "vq_zoom_in", "resolved": 1.1}])
        zoom = self.desktop.data_home / h.IDENTIFIER / "zoom-level.txt"
        self.assertEqual(zoom.read_text(), "1.1")
        shell.wait_for_swap(timeout=40)

        # The next start restores the level before the first page shows.
        shell.quit()
        self.server.clear_log()
        shell = self.open_desktop_page({"invoke": "vq_zoom_out"})
        h.wait_until(lambda: self.outcomes(), 40, "the page's command outcome")
        self.assertEqual(self.outcomes(), [{"command": "vq_zoom_out", "resolved": 1.0}])
        self.assertEqual(zoom.read_text(), "1")

    def test_a_confirmation_is_a_native_dialog_over_the_main_window(self):
        shell = self.open_desktop_page({"confirm": "Send INV-42 to the customer?"})
        # Asked while the main window was still hidden: a small window of its
        # own, framed unlike the splash, smaller than the main window.
        dialog = self.desktop.wait_for_window(
            lambda w: w.decorated() and w.inner().width < 800 and w.title() == h.APP_TITLE,
            pid=shell.pid, timeout=40, what="the confirmation dialog")
        self.assertEqual(self.outcomes(), [], "the page waits for the answer")
        # The main window may show meanwhile, and take the focus.
        self.desktop.focus(dialog, what="the dialog to take the focus")
        self.desktop.key("Return")  # OK is the default answer
        h.wait_until(lambda: dialog not in shell.windows(), 30, "the dialog to close")
        h.wait_until(lambda: self.outcomes(), 30, "the page to hear the answer")
        self.assertEqual(self.outcomes(), [{"command": "confirm", "resolved": True}])

    def test_arguments_are_checked_before_the_command_runs(self):
        self.open_desktop_page({"invoke": "vq_set_autostart", "args": '{"enabled": "true"}'})
        h.wait_until(lambda: self.outcomes(), 40, "the page's command outcome")
        [outcome] = self.outcomes()
        self.assertIn("enabled", outcome["rejected"])
        self.assertFalse((self.desktop.config_home / "autostart").exists())

    def test_retry_on_the_splash_reveals_the_main_window_after_its_grace(self):
        self.server.set_mode("refuse")
        shell = self.start_shell()
        splash = self.desktop.wait_for_window(lambda w: True, pid=shell.pid, timeout=30, what="the splash")
        # The first vq://network-offline may come before the splash listens;
        # by the second it does, and shows Retry.
        first = shell.wait_for_log(pattern=r"OFFLINE$", timeout=30)
        shell.wait_for_log(pattern=r"OFFLINE$", start=first + 1, timeout=30)
        # Under load the first load may start only now: its own events must
        # not pass for the reload's below.
        shell.wait_for_log(pattern=r"^\[vq-desktop\] Page load event: Finished, url: ", timeout=60)
        self.desktop.move_pointer_away()
        self.desktop.focus(splash, what="the splash to be active")
        # Retry is the page's only control: the first Tab reaches it, and
        # pressing it reloads the main page. Until the page shows it, the
        # keys reach nothing, and are sent again.
        reload_started = "[vq-desktop] Page load event: Started, url: "

        def retried():
            mark = len(shell.log_lines())
            self.desktop.key("Tab", "Return")
            try:
                shell.wait_for_log(pattern="^" + re.escape(reload_started), start=mark, timeout=3)
                return True
            except TimeoutError:
                return False

        h.wait_until(retried, 30, "Retry to reload the main page", interval=0)
        hatch = shell.wait_for_log(ESCAPE_HATCH, timeout=20)
        main = shell.wait_for_swap(timeout=10)
        self.assertEqual(shell.windows(), [main])
        self.assertNotIn("[vq-desktop] Page load finished, swapping splash", shell.log_lines()[:hatch])


if __name__ == "__main__":
    h.shell_main()
