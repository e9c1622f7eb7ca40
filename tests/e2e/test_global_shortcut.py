#!/usr/bin/python3
"""Shift+Super+B under Xvfb: it brings the main window back from anywhere;
when another client holds the combination the shell says so once on
standard error and starts as usual."""

import harness as h

FAILED_LINE = "[quorvanta-einvoice] global shortcut register failed: "

# Holds Shift+Super+B as another program would: a passive grab on the root
# window, then waits until killed.
GRABBER = r"""
import ctypes, signal, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
dpy = x11.XOpenDisplay(None)
code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(b"b"))
x11.XGrabKey(dpy, code, 1 | (1 << 6), x11.XDefaultRootWindow(dpy), 0, 1, 1)  # Shift | Mod4
x11.XSync(dpy, 0)
print("grabbed", flush=True)
signal.pause()
"""


class GlobalShortcutTest(h.ShellTest):
    def press_shortcut(self):
        self.desktop.key("shift+super+b")

    def test_the_shortcut_brings_back_a_closed_window(self):
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        self.desktop.activate(main)
        self.desktop.key("alt+F4")
        h.wait_until(lambda: not main.viewable(), 15, "the main window to hide")
        self.press_shortcut()
        h.wait_until(main.viewable, 15, "the main window to come back")
        h.wait_until(lambda: self.desktop.active_window() == main, 30, "the main window to take the focus")
        self.assertNotIn(FAILED_LINE, shell.proc.stderr())

    def test_during_the_splash_the_shortcut_shows_main(self):
        self.server.set_mode("hang")  # the first page never finishes
        shell = self.start_shell()
        splash = self.desktop.wait_for_window(lambda w: not w.decorated(), pid=shell.pid, timeout=30,
                                              what="the splash")
        self.assertIsNone(shell.main_window())
        self.press_shortcut()
        main = shell.wait_for_main(timeout=15)
        self.assertNotEqual(main, splash)
        self.assertFalse(any(line.startswith("[vq-desktop] Page load event: Finished") for line in shell.log_lines()))

    def test_a_grab_held_elsewhere_is_one_line_and_a_normal_start(self):
        grabber = self.desktop.spawn([h.PYTHON, "-c", GRABBER], name="grabber")
        h.wait_until(lambda: "grabbed" in grabber.stdout() or not grabber.running, 30, "the other grab")
        self.assertTrue(grabber.running, grabber.stderr())
        shell = self.start_shell()
        shell.wait_for_swap(timeout=40)
        lines = [line for line in shell.proc.stderr().splitlines() if line.startswith("[quorvanta-einvoice] ")]
        self.assertEqual(lines, [FAILED_LINE + "Shift+Super+B is already taken by another program"])
        self.assertFalse([line for line in shell.log_lines() if "shortcut" in line])


if __name__ == "__main__":
    h.shell_main()
