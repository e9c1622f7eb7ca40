#!/usr/bin/python3
"""The menu bar and the context menu on the real binary: accelerators that act
on the main window from any window, the menu bar through the keyboard, the
context menu at the pointer, Close Window and Quit."""

import contextlib

import harness as h

SHORTCUTS_TITLE = "Keyboard Shortcuts"


class MenusTest(h.ShellTest):
    def started(self, first_path=None):
        """The shell with its main window shown and in front."""
        if first_path:
            shell, main = self.start_on(first_path, wait_for_page=False)
        else:
            shell = self.start_shell()
            main = shell.wait_for_swap(timeout=40)
        self.bring_forward(main)
        return shell, main

    def bring_forward(self, window):
        self.desktop.focus(window)

    def main_page_loads(self, path):
        return len(self.page_requests(path))

    def shortcut_windows(self, shell):
        found = []
        for w in shell.windows():
            with contextlib.suppress(h.WindowGone):
                if w.title() == SHORTCUTS_TITLE:
                    found.append(w)
        return found

    def popup_menus(self, shell):
        """The shell's pop-up menu windows that show."""
        found = []
        for w in shell.all_windows():
            with contextlib.suppress(h.WindowGone):
                kind = w.props().get("_NET_WM_WINDOW_TYPE", ("", ""))[1]
                if "POPUP_MENU" in kind and w.viewable():
                    found.append(w)
        return found

    def test_zoom_in_three_times_from_the_keyboard(self):
        shell, main = self.started()
        zoom = shell.data_dir / "zoom-level.txt"
        steps = ["1.1", "1.2000000000000002", "1.3000000000000003"]
        for text in steps:
            self.desktop.key("ctrl+equal")
            h.wait_until(lambda: zoom.exists() and zoom.read_text() == text, 10, f"zoom {text}")
        self.assertEqual(zoom.read_text(), "1.3000000000000003")

    def test_reload_acts_on_the_main_page_from_the_shortcut_window(self):
        shell, main = self.started()
        page = "/en/sign-in"
        self.desktop.key("ctrl+slash")
        shortcuts = self.desktop.wait_for_window(lambda w: w.title() == SHORTCUTS_TITLE,
                                                 pid=shell.pid, timeout=20, what="the shortcut window")
        self.bring_forward(shortcuts)
        before = self.main_page_loads(page)
        self.desktop.key("ctrl+r")
        h.wait_until(lambda: self.main_page_loads(page) > before, 20, "the main page to load again")

        # With the main window hidden, too.
        self.bring_forward(main)
        self.desktop.key("ctrl+w")
        h.wait_until(lambda: shell.main_window() is None or shell.main_window() == shortcuts, 10,
                     "the main window to hide")
        self.assertNotIn(main, shell.windows())
        self.bring_forward(shortcuts)
        before = self.main_page_loads(page)
        self.desktop.key("ctrl+r")
        h.wait_until(lambda: self.main_page_loads(page) > before, 20, "the hidden main page to reload")
        self.assertTrue(shell.running)

    def test_the_context_menu_pops_up_at_the_pointer(self):
        page = "/en/desktop?contextmenu=1"
        shell, main = self.started(page)
        inner = main.inner()
        at = (inner.x + inner.width // 2, inner.y + inner.height // 2)
        self.desktop.click(*at, button=3)
        [menu] = h.wait_until(lambda: self.popup_menus(shell), 30, "the context menu")
        spot = menu.inner()
        # Opened at the pointer: its corner just below and right of it.
        self.assertLessEqual(abs(spot.x - at[0]), 4)
        self.assertLessEqual(abs(spot.y - at[1]), 4)
        h.wait_until(lambda: self.server.events("invoke"), 30, "the call to settle")

        self.desktop.key("Escape")
        h.wait_until(lambda: not self.popup_menus(shell), 30, "the menu to close")
        before = self.main_page_loads(page)

        self.desktop.click(*at, button=3)
        h.wait_until(lambda: len(self.server.events("invoke")) == 2, 30, "the second call to settle")
        self.assertEqual([q["outcome"] for q in self.server.events("invoke")],
                         [['{"resolved":null,"command":"vq_show_context_menu"}']] * 2)
        h.wait_until(lambda: len(self.popup_menus(shell)) == 1, 30, "the menu again")
        # Back, Forward, Reload.
        self.desktop.key("Down", "Down", "Down", "Return")
        h.wait_until(lambda: self.main_page_loads(page) > before, 20, "the page to reload")
        self.assertFalse(self.popup_menus(shell))

    def open_from_menu_bar(self, *keys):
        """F10 opens the bar at its first title; then `keys`, then Return."""
        self.desktop.key("F10")
        self.desktop.key(*keys, "Return", delay_ms=120)

    def test_help_keyboard_shortcuts_opens_the_window_then_only_focuses_it(self):
        shell, main = self.started()
        # Left from the first title wraps round to Help; its first item.
        self.open_from_menu_bar("Left", "Down")
        shortcuts = self.desktop.wait_for_window(lambda w: w.title() == SHORTCUTS_TITLE,
                                                 pid=shell.pid, timeout=20, what="the shortcut window")
        self.bring_forward(main)
        self.open_from_menu_bar("Left", "Down")
        h.wait_until(lambda: self.desktop.active_window() == shortcuts, 10,
                     "the shortcut window to come forward")
        self.assertEqual(self.shortcut_windows(shell), [shortcuts])

    def test_file_close_window_hides_the_main_window(self):
        shell, main = self.started()
        # File: Print…, a separator, Close Window.
        self.open_from_menu_bar("Right", "Down", "Down")
        h.wait_until(lambda: main not in shell.windows(), 30, "the main window to hide")
        self.assertTrue(shell.running)
        self.assertIn(main, shell.all_windows())

    def test_clear_cache_and_reload_reloads_a_page_whose_data_is_gone(self):
        shell, main = self.started("/en/desktop?storage=1")

        def found(count):
            events = h.wait_until(lambda: len(self.server.events("storage")) >= count and
                                  self.server.events("storage"), 30, f"load {count} of the page")
            self.assertEqual(len(events), count, "one load at a time")
            return events[-1]["found"][0]

        self.assertEqual(found(1), "null")
        # A plain reload keeps what the page stored.
        self.desktop.key("ctrl+r")
        self.assertTrue(found(2).startswith('"load at '))
        # Help: Keyboard Shortcuts, Clear Cache & Reload.
        self.open_from_menu_bar("Left", "Down", "Down")
        self.assertEqual(found(3), "null")
        # What the reloaded page stored stays.
        self.bring_forward(main)
        self.desktop.key("ctrl+r")
        self.assertTrue(found(4).startswith('"load at '))

    def test_quit_from_the_menu_ends_with_zero(self):
        shell, main = self.started()
        # About, Hide, Quit.
        self.open_from_menu_bar("Down", "Down", "Down")
        self.assertEqual(shell.proc.wait(15), 0)


if __name__ == "__main__":
    h.shell_main()
