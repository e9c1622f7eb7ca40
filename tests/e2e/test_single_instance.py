#!/usr/bin/python3
"""A second launch, while the splash is up or after the swap, hands over to
the running shell and ends with 0; it starts no shell and shows no window of
its own, and the running shell keeps its windows."""

import contextlib
import time

import harness as h


class SingleInstanceTest(h.ShellTest):
    def check_second_launch(self, shell, watcher):
        started = time.monotonic()
        rc, out, err = shell.second_launch(timeout=40)
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.assertLess(time.monotonic() - started, 20, "the running shell answered late")
        self.assertTrue(shell.running, "the first instance ended")
        # No second shell started: one start-up in the log, no window of
        # another process.
        self.assertEqual(shell.log_lines().count("[vq-desktop] Shell starting up"), 1)
        for wid in watcher.ever_listed():
            window = h.Window(self.desktop, wid)
            with contextlib.suppress(h.WindowGone):
                self.assertEqual(window.pid(), shell.pid, window.describe())

    def test_second_launch_after_the_swap(self):
        watcher = self.desktop.watch_windows()
        self.addCleanup(watcher.stop)
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        self.check_second_launch(shell, watcher)
        self.assertEqual(shell.windows(), [main])
        self.assertEqual(len([w for w in shell.all_windows() if w.decorated()]), 1)

    def test_second_launch_while_the_splash_is_up(self):
        watcher = self.desktop.watch_windows()
        self.addCleanup(watcher.stop)
        self.server.set_mode(delay_ms=4000)  # holds the first page, and the splash
        shell = self.start_shell()
        shell.wait_for_log("[vq-desktop] Main window builder returned Ok — webview controller creation queued")
        self.assertIsNotNone(shell.splash())
        self.check_second_launch(shell, watcher)
        main = shell.wait_for_swap(timeout=40)
        self.assertEqual(shell.windows(), [main])


if __name__ == "__main__":
    h.shell_main()
