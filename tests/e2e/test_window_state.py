#!/usr/bin/python3
"""The main window's size, place, maximized and full-screen state come back
at the next start, and the window still shows only with the swap."""

import json

import harness as h


class WindowStateTest(h.ShellTest):
    def saved_main(self, shell):
        """What the window-state file holds for the main window, or {}."""
        try:
            saved = json.loads((shell.data_dir / "window-state.json").read_text())
        except (OSError, ValueError):
            return {}
        return saved.get("main", {}) if isinstance(saved, dict) else {}

    def end_after_save(self, shell, saved, what):
        """Waits until the running shell has saved what `saved` tests of the
        main window's state, then quits. A run may end by SIGTERM, which saves
        nothing more: any file change short of that would lose the state."""
        h.wait_until(lambda: saved(self.saved_main(shell)), 30, f"the {what} to be saved")
        return shell.quit()

    def test_size_and_position_come_back_hidden_until_the_swap(self):
        d = self.desktop
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        d.set_geometry(main, x=100, y=80, width=1200, height=800)
        h.wait_until(lambda: (main.outer().x, main.outer().y, main.inner().width, main.inner().height)
                     == (100, 80, 1200, 800), 30, "the move and resize")
        placed = main.inner()
        # GTK gives a decorated window's place as that of its frame.
        how = self.end_after_save(
            shell, lambda s: [s.get(k) for k in ("width", "height", "x", "y")] == [1200, 800, 100, 80],
            "new size and place")

        # The next start holds its first page back, so the splash stays up a while.
        self.server.set_mode(delay_ms=3000)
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
        cases = [("maximized", "maximized", ("MAXIMIZED_VERT", "MAXIMIZED_HORZ")),
                 ("full screen", "fullscreen", ("FULLSCREEN",))]
        shell = self.start_shell()
        for name, key, atoms in cases:
            with self.subTest(state=name):
                main = shell.wait_for_swap(timeout=40)
                self.desktop.set_state(main, add=atoms)
                h.wait_until(lambda: set(atoms) <= main.net_wm_state(), 30, name)
                how = self.end_after_save(shell, lambda s: s.get(key) is True, f"{name} state")
                shell = self.start_shell(name=f"shell-{name.replace(' ', '-')}")
                main = shell.wait_for_swap(timeout=40)
                h.wait_until(lambda: set(atoms) <= main.net_wm_state(), 30,
                             f"the main window to be {name} again after a run ended by {how}")
                self.desktop.set_state(main, remove=atoms)
                h.wait_until(lambda: not set(atoms) & main.net_wm_state(), 30, f"not {name}")
                # The next case starts from a saved normal window.
                self.end_after_save(shell, lambda s: s.get(key) is False, f"end of the {name} state")
                shell = self.start_shell(name=f"shell-{name.replace(' ', '-')}-normal")


if __name__ == "__main__":
    h.shell_main()
