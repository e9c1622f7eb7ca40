#!/usr/bin/python3
"""The isolated desktop and its helpers, driven with a small GTK probe
application in place of the shell."""

import contextlib
import os
import re
import shutil
import struct
import tempfile
import unittest
from unittest import mock
from pathlib import Path

import harness as h

PROBE = Path(__file__).with_name("probe_app.py")
PROBE_ID = "example.quorvanta.harness.probe"
SCREEN = h.SCREEN


def probe(desktop, *args, name="probe"):
    return h.Shell(desktop, [h.PYTHON, str(PROBE)], args=args, name=name, app_id=PROBE_ID)


# Prints the kind of display GDK opens, or "none".
GDK_DISPLAY_KIND = """
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
ok, _ = Gdk.init_check([])
print(Gdk.Display.get_default().__gtype__.name if ok else "none")
"""


def png_size(path):
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    return struct.unpack(">II", data[16:24])


class DesktopTest(unittest.TestCase):
    def desktop(self):
        d = h.Desktop(self.id().rsplit(".", 1)[-1])
        d.__enter__()
        self.addCleanup(d.close)
        return d

    def test_environment_is_private(self):
        d = self.desktop()
        for var in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"):
            with self.subTest(var=var):
                self.assertTrue(Path(d.env[var]).is_dir())
                self.assertTrue(Path(d.env[var]).is_relative_to(d.root))
        self.assertEqual(os.stat(d.runtime_dir).st_mode & 0o777, 0o700)
        # The private bus answers, and its address lies in the runtime folder.
        self.assertIn(str(d.runtime_dir), d.env["DBUS_SESSION_BUS_ADDRESS"])
        rc, out, err = d.gdbus("call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetId")
        self.assertEqual(rc, 0, err)
        # A window manager that speaks EWMH manages the screen.
        supported = d.x(["xprop", "-root", "_NET_SUPPORTED"])
        for atom in ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_ACTIVE_WINDOW",
                     "_NET_FRAME_EXTENTS"):
            self.assertIn(atom, supported)

    def test_socket_paths_stay_short_whatever_the_name_and_temporary_folder(self):
        long_name = "test_" + "a_name_longer_than_any_unix_socket_path_" * 5
        deep = Path(tempfile.mkdtemp(prefix="vq-deep-"))
        self.addCleanup(shutil.rmtree, deep, ignore_errors=True)
        deep = deep / ("d" * 90)
        deep.mkdir()
        for base in (None, str(deep)):
            with self.subTest(temporary_folder=base), mock.patch.object(tempfile, "tempdir", base):
                a, b = h.Desktop(long_name), h.Desktop(long_name)
                for d in (a, b):
                    d.__enter__()
                    self.addCleanup(d.close)
                self.assertNotEqual(a.root, b.root)
                for d in (a, b):
                    address = d.env["DBUS_SESSION_BUS_ADDRESS"]
                    path = re.match(r"unix:path=([^,]+)", address).group(1)
                    self.assertLessEqual(len(os.fsencode(path)), 107, address)
                    rc, _, err = d.gdbus("call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetId")
                    self.assertEqual(rc, 0, err)
                    # Its own display answers, window manager and all. (Not the socket's
                    # path: under load another test's X server may reuse or clean it.)
                    self.assertIn("window id", d.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
                    self.assertEqual(d.name, long_name)

    def test_two_desktops_do_not_see_each_other(self):
        a, b = self.desktop(), self.desktop()
        self.assertNotEqual(a.display, b.display)
        self.assertNotEqual(a.env["DBUS_SESSION_BUS_ADDRESS"], b.env["DBUS_SESSION_BUS_ADDRESS"])
        app = probe(a, "--window", "Only on A:400x300")
        a.wait_for_window(lambda w: w.title() == "Only on A", pid=app.pid)
        self.assertEqual(b.client_list(), [])
        # The same single-instance id runs once per desktop, not once per machine.
        other = probe(b, "--window", "Only on B:400x300", name="probe-b")
        b.wait_for_window(lambda w: w.title() == "Only on B", pid=other.pid)
        self.assertTrue(app.running and other.running)

    def test_finds_windows_and_reads_geometry_and_decorations(self):
        d = self.desktop()
        app = probe(d, "--window", "Probe Splash:560x360:undecorated", "--window", "Probe Main:1440x900",
                    "--window", "Probe Hidden:300x200:hidden")
        splash = d.wait_for_window(lambda w: w.title() == "Probe Splash", pid=app.pid)
        main = d.wait_for_window(lambda w: w.title() == "Probe Main", pid=app.pid)

        self.assertEqual(d.search(title="^Probe Splash$"), [splash])
        self.assertIn(splash, d.search(wm_class="probe_app"))
        self.assertEqual(splash.pid(), app.pid)
        self.assertEqual(splash.wm_class()[0], "probe_app.py")

        inner = splash.inner()
        self.assertEqual((inner.width, inner.height), (560, 360))
        self.assertEqual(inner.centre, SCREEN.centre)  # frameless: the client is the window
        self.assertFalse(splash.decorated())
        self.assertEqual(splash.frame_extents(), (0, 0, 0, 0))
        self.assertEqual(splash.outer(), inner)

        self.assertTrue(main.decorated())
        left, right, top, bottom = main.frame_extents()
        self.assertGreater(top, 0)
        self.assertEqual((main.inner().width, main.inner().height), (1440, 900))
        outer = main.outer()
        self.assertEqual((outer.width, outer.height), (1440 + left + right, 900 + top + bottom))
        self.assertLessEqual(abs(outer.centre[0] - SCREEN.centre[0]), left + right + 2)
        self.assertLessEqual(abs(outer.centre[1] - SCREEN.centre[1]), top + bottom + 2)

        # A realized but never shown window exists, is not viewable and is
        # not managed.
        hidden = next(w for w in app.all_windows() if w.title() == "Probe Hidden")
        self.assertTrue(hidden.exists())
        self.assertFalse(hidden.viewable())
        self.assertNotIn(hidden, d.client_list())
        self.assertEqual({w.title() for w in app.windows()}, {"Probe Splash", "Probe Main"})
        self.assertEqual(app.splash(), splash)
        self.assertEqual(app.main_window(), main)

    def test_window_states_activation_and_geometry_changes(self):
        d = self.desktop()
        app = probe(d, "--window", "First:800x600", "--window", "Second:640x480")
        first = d.wait_for_window(lambda w: w.title() == "First", pid=app.pid)
        second = d.wait_for_window(lambda w: w.title() == "Second", pid=app.pid)

        d.activate(first)
        h.wait_until(lambda: d.active_window() == first, 30, "First to be active")
        d.focus(second, what="Second to be active")

        d.set_geometry(first, x=100, y=120, width=1000, height=700)
        h.wait_until(lambda: (first.outer().x, first.outer().y) == (100, 120) and first.inner().width == 1000, 5,
                     "the move and resize")
        self.assertEqual((first.inner().width, first.inner().height), (1000, 700))

        d.set_state(first, add=("MAXIMIZED_VERT", "MAXIMIZED_HORZ"))
        h.wait_until(lambda: {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= first.net_wm_state(), 30, "maximized")
        self.assertEqual(first.outer().width, 1920)
        d.set_state(first, remove=("MAXIMIZED_VERT", "MAXIMIZED_HORZ"))
        d.set_state(second, add=("FULLSCREEN",))
        h.wait_until(lambda: "FULLSCREEN" in second.net_wm_state(), 30, "full screen")
        self.assertEqual(second.inner(), SCREEN)

        d.x(["xdotool", "windowminimize", "--sync", str(first.id)])
        h.wait_until(lambda: "HIDDEN" in first.net_wm_state(), 30, "minimized")
        self.assertFalse(first.viewable())
        self.assertIn(first, d.client_list())  # minimized windows stay managed

    def test_watcher_times_a_swap_of_windows(self):
        d = self.desktop()
        watcher = d.watch_windows()
        self.addCleanup(watcher.stop)
        app = probe(d, "--window", "Before:560x360:undecorated", "--window", "After:800x600:hidden",
                    "--swap-after-ms", "700")
        at = app.wait_for_log(pattern=r"^\[probe\] swapped at ", timeout=20)
        swapped = float(app.log_lines()[at].rsplit(" ", 1)[1])
        after = d.wait_for_window(lambda w: w.title() == "After", pid=app.pid)
        before = next(w for w in app.all_windows() if w.title() == "Before")
        h.wait_until(lambda: watcher.first_listed(after.id), 30, "the watcher to see After")
        shown = watcher.first_listed(before.id)
        gone = watcher.first_unlisted_after(before.id, shown)
        appeared = watcher.first_listed(after.id)
        self.assertIsNotNone(shown)
        self.assertIsNotNone(gone)
        # The watcher sees the swap after the probe made it: a busy machine
        # delays the window manager, not the order of events.
        self.assertLess(shown, swapped)
        self.assertGreaterEqual(appeared, swapped)
        self.assertLessEqual(gone, appeared)
        self.assertEqual(watcher.ever_listed(), [before.id, after.id])

    def test_keys_and_clicks_reach_the_window(self):
        d = self.desktop()
        app = probe(d, "--window", "Typing:600x200", "--window", "Other:300x200", "--entry")
        typing = d.wait_for_window(lambda w: w.title() == "Typing", pid=app.pid)
        other = d.wait_for_window(lambda w: w.title() == "Other", pid=app.pid)
        d.activate(typing)
        d.type_text("inv 42")
        h.wait_until(lambda: "entry: inv 42" in app.proc.stdout(), 30, "the typed text")
        d.key("BackSpace", "BackSpace")
        h.wait_until(lambda: "entry: inv \n" in app.proc.stdout(), 30, "two characters deleted")
        # A click into the field brings its window forward and the keys follow.
        d.activate(other)
        h.wait_until(lambda: d.active_window() == other, 30, "Other to be active")
        inner = typing.inner()
        d.click(inner.x + 40, inner.y + 12)
        h.wait_until(lambda: d.active_window() == typing, 30, "the click to activate Typing")
        d.type_text("7")
        h.wait_until(lambda: "entry: inv 7" in app.proc.stdout(), 30, "the text typed after the click")

    def test_screenshot_shows_the_windows(self):
        d = self.desktop()
        app = probe(d, "--window", "Navy:560x360:undecorated:bg=0a0f1e", "--window", "Paper:400x300:bg=fcfcfd")
        navy = d.wait_for_window(lambda w: w.title() == "Navy", pid=app.pid)
        paper = d.wait_for_window(lambda w: w.title() == "Paper", pid=app.pid)
        d.set_geometry(paper, x=50, y=50)
        h.wait_until(lambda: paper.outer().x == 50, 30, "Paper to move")
        n, p = navy.inner(), paper.inner()
        d.wait_for_pixel(p.x + 200, p.y + 150, (252, 252, 253))  # painted after the move
        shot = d.screenshot(d.logs / "selftest.png")
        self.assertEqual(png_size(shot), (1920, 1080))
        self.assertEqual(d.pixel(int(n.centre[0]), int(n.centre[1]), image=shot), (10, 15, 30))
        self.assertEqual(d.pixel(p.x + 200, p.y + 150, image=shot), (252, 252, 253))
        self.assertEqual(d.pixel(1900, 1060, image=shot), (0, 0, 0))  # bare root window
        if os.environ.get("E2E_ARTIFACTS_DIR"):
            keep = Path(os.environ["E2E_ARTIFACTS_DIR"]) / "selftest-screenshot.png"
            keep.parent.mkdir(parents=True, exist_ok=True)
            keep.write_bytes(shot.read_bytes())

    def test_second_launch_and_quit(self):
        d = self.desktop()
        app = probe(d, "--window", "Single:400x300")
        app.wait_for_log("[probe] windows built", timeout=20)
        rc, _, _ = app.second_launch(["quorvanta-einvoice://invoices/42"], timeout=20)
        self.assertEqual(rc, 0)
        index = app.wait_for_log(pattern=r"^\[probe\] second launch: quorvanta-einvoice://invoices/42$", timeout=5)
        self.assertGreater(index, 0)
        self.assertTrue(app.running)
        self.assertEqual(len(app.windows()), 1)
        self.assertEqual(app.quit(timeout=10), "action quit")
        self.assertEqual(app.proc.poll(), 0)

    def test_close_stops_everything_and_removes_the_folders(self):
        d = h.Desktop("cleanup")
        d.__enter__()
        app = probe(d, "--window", "Doomed:300x200")
        d.wait_for_window(lambda w: w.title() == "Doomed", pid=app.pid)
        # A grandchild that left the process group is found by its marker.
        stray = d.spawn(["sh", "-c", "setsid sleep 300 & echo $! ; wait"], name="stray")
        stray_pid = int(h.wait_until(lambda: stray.stdout().strip(), 30, "the stray pid"))
        pids = [p.pid for p in d.procs] + [stray_pid]
        root, display = d.root, d.display
        socket = Path(f"/tmp/.X11-unix/X{display[1:]}")
        ours = socket.stat()
        d.close()
        for pid in pids:
            with self.subTest(pid=pid):
                h.wait_until(lambda: not Path(f"/proc/{pid}").exists() or
                             Path(f"/proc/{pid}/stat").read_text().split(") ", 1)[1].startswith("Z"),
                             5, f"pid {pid} to end")
        self.assertFalse(root.exists())
        # Another test's server may take the freed display number at once:
        # what must be gone is our server's socket, not the name.
        with contextlib.suppress(FileNotFoundError):
            now = socket.stat()
            self.assertNotEqual((now.st_ino, now.st_ctime_ns), (ours.st_ino, ours.st_ctime_ns))

    def test_a_wayland_desktop_is_private_and_speaks_wayland_alone(self):
        a, b = h.WaylandDesktop("wayland-a"), h.WaylandDesktop("wayland-b")
        for d in (a, b):
            d.__enter__()
            self.addCleanup(d.close)
        self.assertNotEqual(a.wayland_display, b.wayland_display)
        self.assertNotEqual(a.env["DBUS_SESSION_BUS_ADDRESS"], b.env["DBUS_SESSION_BUS_ADDRESS"])
        for d in (a, b):
            self.assertNotIn("DISPLAY", d.env)
            self.assertTrue((d.runtime_dir / d.wayland_display).is_socket())
        # A GTK program finds the compositor, and no X server to fall back on.
        rc, out, err = a.run([h.PYTHON, "-c", GDK_DISPLAY_KIND])
        self.assertEqual((rc, out.strip()), (0, "GdkWaylandDisplay"), err)
        rc, out, err = a.run([h.PYTHON, "-c", GDK_DISPLAY_KIND], env={"GDK_BACKEND": "x11"})
        self.assertEqual(out.strip(), "none", err)
        # The single-instance id runs once per desktop, second launch and all.
        app = probe(a, "--window", "Single:400x300")
        app.wait_for_log("[probe] windows built", timeout=20)
        other = probe(b, "--window", "Other:400x300", name="probe-b")
        other.wait_for_log("[probe] windows built", timeout=20)
        rc, _, _ = app.second_launch(["quorvanta-einvoice://invoices/42"], timeout=20)
        self.assertEqual(rc, 0)
        app.wait_for_log(pattern=r"^\[probe\] second launch: quorvanta-einvoice://invoices/42$", timeout=5)
        self.assertEqual(app.quit(timeout=10), "action quit")
        self.assertTrue(other.running)
        # Closing stops the compositor and removes its socket with the folders.
        weston = next(p for p in b.procs if p.name == "weston")
        root = b.root
        b.close()
        self.assertFalse(weston.running)
        self.assertFalse(root.exists())

    def test_accessibility_bus_shows_the_programs_of_a_desktop_that_asks_for_it(self):
        d = h.Desktop("a11y", accessibility=True)
        d.__enter__()
        self.addCleanup(d.close)
        app = probe(d, "--window", "Readable:400x300", "--entry")
        d.wait_for_window(lambda w: w.title() == "Readable", pid=app.pid)
        found = h.wait_until(lambda: [a for a in d.accessibles(app.pid) if a["role"] == "text"], 30,
                             "the text field on the accessibility bus")
        self.assertEqual([a["window"] for a in found], ["Readable"])
        self.assertIn("editable", found[0]["states"])

    def test_an_x_server_that_ends_at_start_is_started_again(self):
        # Stands in for servers that failed to compile their keymap: the first
        # two end at once, saying so; the third is the real one.
        bin_dir = Path(tempfile.mkdtemp(prefix="vq-xvfb-"))
        self.addCleanup(shutil.rmtree, bin_dir, ignore_errors=True)
        count = bin_dir / "count"
        real = shutil.which("Xvfb")
        fake = bin_dir / "Xvfb"
        fake.write_text(
            "#!/bin/sh\n"
            f"echo x >> {count}\n"
            f"[ $(wc -l < {count}) -gt 2 ] && exec {real} \"$@\"\n"
            "echo 'XKB: Failed to compile keymap' >&2\n"
            "exit 1\n")
        fake.chmod(0o755)
        with mock.patch.dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}"):
            d = self.desktop()
        self.assertEqual(count.read_text().count("x"), 3)
        self.assertIn("window id", d.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
        self.assertIn("Failed to compile keymap", (d.logs / "xvfb.stderr").read_text())

        # One that never starts is reported, with what it said.
        count.write_text("")
        fake.write_text("#!/bin/sh\necho 'XKB: Failed to compile keymap' >&2\nexit 1\n")
        with mock.patch.dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}"):
            with self.assertRaisesRegex(h.HarnessError, r"Xvfb ended 3 times at start: XKB: Failed"):
                self.desktop()

    def test_timeouts_name_what_was_awaited(self):
        with self.assertRaisesRegex(TimeoutError, r"timed out after 0.2 s waiting for the impossible"):
            h.wait_until(lambda: False, 0.2, "the impossible")


if __name__ == "__main__":
    h.main()
