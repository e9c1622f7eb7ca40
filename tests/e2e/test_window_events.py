#!/usr/bin/python3
"""Closing the main window only hides it: the shell keeps running with its
page as it was, and a second launch brings the same window back."""

import harness as h

FINISHED = "[vq-desktop] Page load event: Finished, url: "


class WindowEventsTest(h.ShellTest):
    def test_close_hides_main_and_second_launch_shows_it(self):
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        loads = [line for line in shell.log_lines() if line.startswith(FINISHED)]
        documents = len(self.page_requests("/en/sign-in"))

        self.desktop.activate(main)
        self.desktop.key("alt+F4")  # openbox asks the active window to close
        h.wait_until(lambda: not main.viewable(), 15, "the main window to hide")
        self.assertTrue(shell.running, shell.proc.stderr()[-2000:])
        self.assertTrue(main.exists(), "the main window was destroyed")
        self.assertEqual(shell.windows(), [])

        rc, out, err = shell.second_launch(timeout=40)
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        h.wait_until(main.viewable, 20, "the main window to come back")
        # The same window with the same page: nothing was built or loaded again.
        self.assertEqual(shell.windows(), [main])
        self.assertEqual([line for line in shell.log_lines() if line.startswith(FINISHED)], loads)
        self.assertEqual(len(self.page_requests("/en/sign-in")), documents)
        self.assertEqual(shell.log_lines().count("[vq-desktop] Shell starting up"), 1)


if __name__ == "__main__":
    h.shell_main()
