#!/usr/bin/python3
"""The stuck-window failsafe on the real binary: a server that accepts and
never answers holds the first page; at 20 s the main window is reset to the
sign-in page, at 40 s the splash shows the error, above the main window, its
Retry in sight."""

import time

import harness as h

TIER_1 = ("[vq-desktop] Stuck-window failsafe tier 1: clearing session file + reloading main to "
          "default URL")
TIER_2 = ("[vq-desktop] Stuck-window failsafe tier 2: page-load still hasn't fired; surfacing error "
          "on splash")
SWAP = "[vq-desktop] Page load finished, swapping splash"


def above(desktop, upper, lower):
    """Whether `upper` lies above `lower` in the window manager's stack."""
    stack = desktop.stacking()
    return upper in stack and lower in stack and stack.index(upper) > stack.index(lower)


def retry_shown(desktop, shell):
    return any(a["role"] == "push button" and a["name"] == "Retry" and {"showing", "visible"} <= set(a["states"])
               for a in desktop.accessibles(shell.pid))


class FailsafeTest(h.ShellTest):
    accessibility = True

    def test_a_page_that_never_comes(self):
        invoices = f"{self.base}/en/invoices"
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        session.write_text(invoices)
        self.server.set_mode("hang")
        shell = self.start_shell()
        splash = self.desktop.wait_for_window(lambda w: True, pid=shell.pid, timeout=30, what="the splash")
        shown = time.monotonic()
        self.server.wait_for_request(lambda r: r["path"] == "/en/invoices", what="the saved page's request")

        # Tier 1: the saved page is forgotten and the main window, shown
        # beside the splash, asks for the sign-in page instead.
        tier_1 = shell.wait_for_log(TIER_1, timeout=30)
        self.assertGreater(time.monotonic() - shown, 18)
        self.assertFalse(session.exists())
        self.server.wait_for_request(lambda r: r["path"] == "/en/sign-in", what="the sign-in page's request")
        shell.wait_for_log(f"[vq-desktop] Page load event: Started, url: {self.sign_in}", start=tier_1 + 1)
        main = shell.wait_for_main(timeout=10)
        self.assertIn(splash, shell.windows())
        # Shown and focused, the main window still lies under the splash.
        h.wait_until(lambda: self.desktop.active_window() == main, 10, "the main window to take the focus")
        self.assertTrue(above(self.desktop, splash, main), self.desktop.stacking())

        # Tier 2: the sign-in page never came either.
        shell.wait_for_log(TIER_2, start=tier_1 + 1, timeout=30)
        self.assertGreater(time.monotonic() - shown, 38)
        self.assertNotIn(SWAP, shell.log_lines(), "a page that never came was taken for loaded")
        self.assertEqual(sorted(shell.windows(), key=lambda w: w.id), sorted([splash, main], key=lambda w: w.id))
        # The error and its Retry are in sight: the splash is on top, also
        # after a click into the main window.
        h.wait_until(lambda: retry_shown(self.desktop, shell), 30, "the splash's Retry button")
        self.assertTrue(above(self.desktop, splash, main), self.desktop.stacking())
        inner = main.inner()
        self.desktop.click(inner.x + 10, inner.y + inner.height - 10)
        h.wait_until(lambda: self.desktop.active_window() == main, 10, "the main window to take the focus")
        self.assertTrue(above(self.desktop, splash, main), self.desktop.stacking())


if __name__ == "__main__":
    h.shell_main()
