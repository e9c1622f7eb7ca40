#!/usr/bin/python3
"""The shell on Wayland, under a headless weston with no X server: it starts,
shows its splash and swaps it for the main window, takes deep links by second
launch, and registers its global shortcut through the desktop portal without
waiting for the portal's answer."""

import json
import re

import harness as h

FAILED_LINE = "[quorvanta-einvoice] global shortcut register failed: "
PORTAL = h.REPO / "tests" / "e2e" / "shortcut_portal.py"
SCHEME = "quorvanta-einvoice"
# What a portal that asks the user takes to answer.
ANSWER_AFTER_S = 10


class WaylandTest(h.WaylandShellTest):
    def shortcut_lines(self, shell):
        return [line for line in shell.proc.stderr().splitlines() if line.startswith("[quorvanta-einvoice] ")]

    def wait_for_shown_page(self, path):
        """The page's report that it shows, which it sends only once its
        window is mapped."""
        return self.server.wait_for_request(
            lambda r: r["path"].startswith("/__event?name=layout&path=" + path.replace("/", "%2F")),
            timeout=60, what=f"the page {path} to show")

    def start_portal(self, shell_log, response):
        """The stand-in portal on the test's bus, answering BindShortcuts
        after ANSWER_AFTER_S with `response`; returns its record."""
        record = self.desktop.root / "portal.jsonl"
        portal = self.desktop.spawn(
            [h.PYTHON, str(PORTAL), str(record), "--answer-after", str(ANSWER_AFTER_S),
             "--response", str(response), "--watch", f"log={shell_log}",
             "--watch", f"requests={self.server.log_path}"],
            name="portal")
        h.wait_until(lambda: "ready" in portal.stdout() or not portal.running, 30, "the portal on the bus")
        self.assertTrue(portal.running, portal.stderr())
        return record

    def answer_of(self, record, shell):
        """The record of the portal's BindShortcuts answer, once sent."""
        def answered():
            shell._check_alive()
            if not record.exists():
                return None
            entries = [json.loads(line) for line in record.read_text().splitlines()]
            return next((e for e in entries if (e["event"], e["method"]) == ("answered", "BindShortcuts")),
                        None)

        return h.wait_until(answered, ANSWER_AFTER_S + 60, "the portal's answer")

    def assert_up_before_the_answer(self, answer):
        """The splash and the main window's first request came before the
        portal answered."""
        log = answer["seen"]["log"] or ""
        self.assertIn("[vq-desktop] Splash window created\n", log)
        self.assertIn("[vq-desktop] Main window builder returned Ok — webview controller creation queued\n", log)
        requests = [json.loads(line) for line in (answer["seen"]["requests"] or "").splitlines()]
        self.assertIn("/en/sign-in", [r["path"] for r in requests])

    def exported_windows(self, shell):
        """The ids of the shell's windows that the application exports on
        the bus, in the order they were built."""
        rc, out, err = self.desktop.gdbus("introspect", "--session", "--dest", shell.app_id,
                                          "--object-path", shell.bus_path + "/window")
        return sorted(int(n) for n in re.findall(r"^\s*node (\d+)", out, re.M)) if rc == 0 else []

    def test_a_start_without_a_portal_shows_splash_then_main_and_says_so_once(self):
        shell = self.start_shell()
        shell.wait_for_log("[vq-desktop] Splash window created")
        self.wait_for_page(shell, self.sign_in, timeout=60)
        shell.wait_for_log("[vq-desktop] Page load finished, swapping splash")
        self.wait_for_shown_page("/en/sign-in")
        # The splash, built first, is gone; the main window stays.
        h.wait_until(lambda: len(self.exported_windows(shell)) == 1, 30, "the splash to be destroyed")
        [main] = self.exported_windows(shell)
        self.assertGreater(main, 1)
        # Windows are not centred by GTK here (the compositor places them),
        # so nothing asks for the pointer of a desktop that has none.
        pointer_lines = [line for line in shell.proc.stderr().splitlines()
                         if "gdk_seat_get_pointer" in line or "gdk_device_get_position" in line]
        self.assertEqual(pointer_lines, [])
        h.wait_until(lambda: self.shortcut_lines(shell), 30, "the shortcut line")
        self.assertEqual(self.shortcut_lines(shell),
                         [FAILED_LINE + "global shortcuts are not available on this desktop"])
        self.assertFalse([line for line in shell.log_lines() if "shortcut" in line])
        self.assertTrue(shell.running)

    def test_a_deep_link_by_second_launch_reaches_the_open_page(self):
        shell = self.start_shell()
        self.wait_for_page(shell, self.sign_in, timeout=60)
        self.wait_for_shown_page("/en/sign-in")
        rc, out, err = shell.second_launch(["--", f"{SCHEME}://invoices/1002?tab=lines"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        links = lambda: [json.loads(q["payload"][0]) for q in self.server.events("vq://deep-link")]
        h.wait_until(links, 30, "the page to hear the link")
        self.wait_for_page(shell, f"{self.base}/en/invoices/1002?tab=lines", timeout=60)
        # Heard once, and its page asked for once.
        self.assertEqual(links(), ["/en/invoices/1002?tab=lines"])
        self.assertEqual(len(self.page_requests("/en/invoices/1002?tab=lines")), 1)
        self.assertEqual(shell.log_lines().count("[vq-desktop] Shell starting up"), 1)

    def started_before_the_portal_answers(self, response):
        """The shell started beside a stand-in portal that answers `response`
        late, once the splash and the first page request came before that
        answer; returns the portal's record and the shell."""
        shell_log = self.desktop.data_home / h.IDENTIFIER / "vq-desktop.log"
        record = self.start_portal(shell_log, response=response)
        shell = self.start_shell()
        self.assert_up_before_the_answer(self.answer_of(record, shell))
        return record, shell

    def test_a_portal_that_asks_first_holds_nothing_up(self):
        record, shell = self.started_before_the_portal_answers(response=0)
        asked = [json.loads(line) for line in record.read_text().splitlines()]
        self.assertEqual([(e["event"], e["method"]) for e in asked],
                         [("asked", "CreateSession"), ("answered", "CreateSession"),
                          ("asked", "BindShortcuts"), ("answered", "BindShortcuts")])
        self.assertEqual(asked[2]["shortcuts"], {"shortcut": "SHIFT+LOGO+b"})
        # A granted shortcut says nothing; a deep link after the answer is
        # handled after it, and still no line.
        rc, out, err = shell.second_launch(["--", f"{SCHEME}://invoices/7"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.wait_for_page(shell, f"{self.base}/en/invoices/7", timeout=60)
        self.assertEqual(self.shortcut_lines(shell), [])

    def test_a_refusal_that_comes_late_is_one_line_when_it_comes(self):
        record, shell = self.started_before_the_portal_answers(response=1)
        h.wait_until(lambda: self.shortcut_lines(shell), 30, "the shortcut line")
        self.assertEqual(self.shortcut_lines(shell), [FAILED_LINE + "the desktop refused the shortcut"])
        self.assertTrue(shell.running)


if __name__ == "__main__":
    h.shell_main()
