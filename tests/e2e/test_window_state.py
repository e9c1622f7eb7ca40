#!/usr/bin/python3
"""The main window's size, place, maximized and full-screen state come back
at the next start, and the window still shows only with the swap."""

import contextlib

import harness as h


class WindowStateTest(h.ShellTest):
    def state_files(self, shell):
        return {p: p.read_bytes() for p in sorted(shell.data_dir.glob("*.json"))}

    def end_after_save(self, shell, before):
        """Waits (bounded) for the window-state file to change, then quits."""
        with contextlib.suppress(TimeoutError):
            h.wait_until(lambda: self.state_files(shell) != before, 5, "the window state to be saved")
        return shell.quit()

    def test_size_and_position_come_back_hidden_until_the_swap(self):
        d = self.desktop
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        before = self.state_files(shell)
        d.set_geometry(main, x=100, y=80, width=1200, height=800)
        h.wait_until(lambda: (main.outer().x, main.outer().y, main.inner().width, main.inner().height)
                     == (100, 80, 1200, 800), 5, "the move and resize")
        placed = main.inner()
        how = self.end_after_save(shell, before)

        # The next start holds its first page back, so the splash stays up a while.
        self.server.set_mode(delay_ms=1500)
        watcher = d.watch_windows()
        self.addCleanup(watcher.stop)
        start = len(shell.log_lines())
        shell = self.start_shell(name="shell-2")
        splash = d.wait_for_window(lambda w: True, pid=shell.pid, timeout=30, what="the shell's first window")
        self.assertFalse(splash.decorated(), "the main window showed before the splash")
        shell.wait_for_log("[vq-desktop] Main window builder returned Ok — webview controller creation queued",
                           start=start)
        self.assertEqual(shell.windows(), [splash], "the restored main window shows before the swap")
        main = shell.wait_for_swap(timeout=40)
        self.assertGreaterEqual(watcher.first_listed(main.id) - watcher.first_listed(splash.id), 1.4,
                                "the main window showed before its page had loaded")
        self.assertEqual(main.inner(), placed, f"after a run ended by {how}")
        self.assertFalse(any("off-screen" in l for l in shell.log_lines()[start:]))

    def test_maximized_and_full_screen_come_back(self):
        cases = [("maximized", ("MAXIMIZED_VERT", "MAXIMIZED_HORZ")), ("full screen", ("FULLSCREEN",))]
        shell = self.start_shell()
        for name, atoms in cases:
            with self.subTest(state=name):
                main = shell.wait_for_swap(timeout=40)
                before = self.state_files(shell)
                self.desktop.set_state(main, add=atoms)
                h.wait_until(lambda: set(atoms) <= main.net_wm_state(), 5, name)
                how = self.end_after_save(shell, before)
                shell = self.start_shell(name=f"shell-{name.replace(' ', '-')}")
                main = shell.wait_for_swap(timeout=40)
                h.wait_until(lambda: set(atoms) <= main.net_wm_state(), 5,
                             f"the main window to be {name} again after a run ended by {how}")
                self.desktop.set_state(main, remove=atoms)
                h.wait_until(lambda: not set(atoms) & main.net_wm_state(), 5, f"not {name}")


if __name__ == "__main__":
    h.shell_main()
