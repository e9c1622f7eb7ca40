#!/usr/bin/python3
"""First start on a fresh desktop: the splash, then the main window on the
sign-in page once it has loaded, and the log lines of the way there."""

import harness as h

TOKEN = " QuorvantaEinvoiceDesktop/1.0.9"


class FirstStartTest(h.ShellTest):
    def test_splash_then_main_window_on_the_sign_in_page(self):
        d = self.desktop
        watcher = d.watch_windows()
        self.addCleanup(watcher.stop)
        shell = self.start_shell()

        # The splash comes first, alone: frameless, 560 x 360, centred.
        splash = d.wait_for_window(lambda w: True, pid=shell.pid, timeout=30, what="the shell's first window")
        self.assertEqual(splash.title(), h.APP_TITLE)
        self.assertFalse(splash.decorated(), splash.describe())
        inner = splash.inner()
        self.assertEqual((inner.width, inner.height), (560, 360))
        self.assertEqual(splash.outer(), inner)
        self.assertLessEqual(abs(inner.centre[0] - h.SCREEN.centre[0]), 1)
        self.assertLessEqual(abs(inner.centre[1] - h.SCREEN.centre[1]), 1)
        self.assertEqual(shell.windows(), [splash], "the main window shows before its page has loaded")
        splash_listed = h.wait_until(lambda: watcher.first_listed(splash.id), 30, "the watcher to see the splash")

        # Then the main window: 1440 x 900, titled, decorated, centred, focused.
        main = shell.wait_for_swap(timeout=40)
        main_listed = h.wait_until(lambda: watcher.first_listed(main.id), 30, "the watcher to see the main window")
        self.assertGreaterEqual(main_listed - splash_listed, 0.58,
                                f"the splash must stay at least 600 ms: {watcher.client_history()}")
        self.assertEqual(main.title(), h.APP_TITLE)
        self.assertTrue(main.decorated())
        m = main.inner()
        self.assertEqual((m.width, m.height), (1440, 900))
        left, right, top, bottom = main.frame_extents()
        outer = main.outer()
        self.assertLessEqual(abs(outer.centre[0] - h.SCREEN.centre[0]), left + right + 2, main.describe())
        self.assertLessEqual(abs(outer.centre[1] - h.SCREEN.centre[1]), top + bottom + 2, main.describe())
        h.wait_until(lambda: d.active_window() == main, 30, "the main window to take the focus")
        self.assertNotIn("HIDDEN", main.net_wm_state())

        # The splash is destroyed with the swap, and was the only other window.
        gone = watcher.first_unlisted_after(splash.id, splash_listed)
        self.assertIsNotNone(gone)
        self.assertEqual(watcher.ever_listed(), [splash.id, main.id])
        self.assertEqual(shell.windows(), [main])

        # The page came from the sample application with the shell's user agent.
        documents = self.page_requests("/en/sign-in")
        self.assertTrue(documents, f"no page request reached the server: {self.server.requests()}")
        for request in self.page_requests():
            self.assertTrue(request["user_agent"].endswith(TOKEN), request)

        # The page shows: the sample application's white header bar, which is
        # neither the window's background nor GTK's.
        header = h.Rect(m.x + m.width - 8, m.y, 1, 160)
        h.wait_until(lambda: (255, 255, 255) in d.colours(header), 30, "the page to be painted",
                     interval=0.2)

        # The title stays the application's, whatever the page's title says.
        self.assertEqual(main.title(), h.APP_TITLE)

        d.screenshot(d.logs / "first-start.png")

    def test_log_lines_of_a_first_start(self):
        shell = self.start_shell()
        shell.wait_for_swap(timeout=40)
        url = self.sign_in
        shell.wait_for_log("[vq-desktop] Page load finished, swapping splash")
        lines = shell.log_lines()
        # Nothing is logged before the first URL is chosen.
        self.assertEqual(
            lines[:4],
            [
                f"[vq-desktop] Initial URL resolved: {url}",
                "[vq-desktop] Shell starting up",
                "[vq-desktop] Splash window created",
                "[vq-desktop] Main window builder returned Ok — webview controller creation queued",
            ],
        )
        rest = lines[4:]
        started = rest.index(f"[vq-desktop] Page load event: Started, url: {url}")
        finished = rest.index(f"[vq-desktop] Page load event: Finished, url: {url}")
        swapping = rest.index("[vq-desktop] Page load finished, swapping splash")
        self.assertLess(started, finished)
        self.assertLess(finished, swapping)
        # A window centred on the only monitor is on screen.
        self.assertFalse([l for l in lines if "off-screen" in l])
        # The file ends with a line feed, and every line is the shell's own.
        self.assertTrue(shell.log_path.read_bytes().endswith(b"\n"))
        for line in lines:
            self.assertTrue(line.startswith("[vq-desktop] "), line)

        # Page-load lines are printed too; the start-up lines only logged.
        stderr = shell.proc.stderr()
        self.assertIn(f"[vq-desktop] Page load event: Finished, url: {url}\n", stderr)
        self.assertIn("[vq-desktop] Page load finished, swapping splash\n", stderr)
        self.assertNotIn("Shell starting up", stderr)
        self.assertNotIn("Splash window created", stderr)

        # The sign-in page is not remembered.
        self.assertFalse(shell.session_file.exists())


if __name__ == "__main__":
    h.shell_main()
