#!/usr/bin/python3
"""The tray icon on the real binary, seen through a stand-in status area of
the test's own (tray_host.py) on the private session bus: the item registers
with the watcher, and the test reads and drives it as a panel would, over
StatusNotifierItem and dbusmenu."""

import json
import sys

from gi.repository import Gio, GLib

import harness as h

ITEM_PATH = "/StatusNotifierItem"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
TRAY_HOST = h.REPO / "tests" / "e2e" / "tray_host.py"
ICON_PNG = h.REPO / "packaging" / "icons" / "32x32.png"
sys.path.insert(0, str(h.REPO / "tools" / "brand"))
import make_icons  # noqa: E402


def default_icon_rgba():
    """The 32x32 RGBA bytes of the shell's default window icon: the packaged
    icon, which the build turns into the compiled-in pixels."""
    return make_icons.png_rgba(ICON_PNG.read_bytes())[2]


class TrayTest(h.ShellTest):
    def setUp(self):
        super().setUp()
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.desktop.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.addCleanup(self.bus.close_sync, None)
        self.record = self.desktop.root / "registrations.jsonl"
        self.hosts = 0

    # the stand-in panel --------------------------------------------------

    def start_host(self):
        self.hosts += 1
        host = self.desktop.spawn([h.PYTHON, str(TRAY_HOST), str(self.record)], name=f"tray-host-{self.hosts}")
        h.wait_until(lambda: "ready" in host.stdout() or not host.running, 30, "the tray host")
        self.assertTrue(host.running, host.stderr())
        return host

    def registrations(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines() if line]

    def wait_for_item(self, count=1):
        """The service of the count-th registration."""
        found = h.wait_until(lambda: len(self.registrations()) >= count and self.registrations(), 30,
                             f"registration {count} of the tray item")
        return found[count - 1]["service"]

    def call(self, service, path, interface, method, args, reply=None):
        result = self.bus.call_sync(service, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, 10000, None)
        return result.unpack() if result else None

    def prop(self, service, name):
        return self.call(service, ITEM_PATH, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (ITEM, name)), "(v)")[0]

    def activate(self, service):
        self.call(service, ITEM_PATH, ITEM, "Activate", GLib.Variant("(ii)", (10, 10)))

    def menu_layout(self, service):
        """[(id, label, type, toggle-type, toggle-state)] of the top level."""
        _, (_, _, children) = self.call(service, self.prop(service, "Menu"), MENU, "GetLayout",
                                        GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return [(c[0], c[1].get("label"), c[1].get("type", "standard"), c[1].get("toggle-type"),
                 c[1].get("toggle-state")) for c in children]

    def click(self, service, label):
        [item] = [row[0] for row in self.menu_layout(service) if row[1] == label]
        self.call(service, self.prop(service, "Menu"), MENU, "Event",
                  GLib.Variant("(isvu)", (item, "clicked", GLib.Variant("i", 0), 0)))

    def launch_at_login(self, service):
        return next(row[4] for row in self.menu_layout(service) if row[1] == "Launch at Login")

    # the tests ------------------------------------------------------------

    def test_the_item_registers_and_reads_as_a_panel_expects(self):
        self.start_host()
        shell = self.start_shell()
        service = self.wait_for_item()
        owner = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetNameOwner", GLib.Variant("(s)", (service,)), "(s)")[0]
        self.assertEqual(owner, self.registrations()[0]["sender"])
        self.assertEqual(self.prop(service, "Id"), "vq_tray")
        self.assertEqual(self.prop(service, "ToolTip")[2], "Quorvanta E-Invoice")
        self.assertIs(self.prop(service, "ItemIsMenu"), False)
        [(width, height, argb)] = self.prop(service, "IconPixmap")
        self.assertEqual((width, height), (32, 32))
        rgba = default_icon_rgba()
        self.assertEqual(len(rgba), 32 * 32 * 4)
        self.assertEqual(bytes(argb), b"".join(rgba[i + 3 : i + 4] + rgba[i : i + 3] for i in range(0, len(rgba), 4)))
        self.assertEqual([row[1:] for row in self.menu_layout(service)], [
            ("Show Quorvanta E-Invoice", "standard", None, None),
            ("Hide", "standard", None, None),
            (None, "separator", None, None),
            ("Launch at Login", "standard", "checkmark", 0),
            (None, "separator", None, None),
            ("Quit", "standard", None, None),
        ])
        self.assertTrue(shell.running)

    def test_activate_hides_main_and_brings_it_back(self):
        self.start_host()
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        service = self.wait_for_item()
        self.activate(service)
        h.wait_until(lambda: not main.viewable(), 15, "the main window to hide")
        self.activate(service)
        h.wait_until(main.viewable, 15, "the main window to come back")
        h.wait_until(lambda: self.desktop.active_window() == main, 30, "the main window to take the focus")

    def test_launch_at_login_and_the_mark_put_back(self):
        entry = self.desktop.config_home / "autostart" / f"{h.IDENTIFIER}.desktop"
        self.start_host()
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        service = self.wait_for_item()
        self.assertEqual(self.launch_at_login(service), 0)

        self.click(service, "Launch at Login")
        h.wait_until(entry.exists, 30, "the autostart entry")
        h.wait_until(lambda: self.launch_at_login(service) == 1, 30, "the item to show checked")
        self.click(service, "Launch at Login")
        h.wait_until(lambda: not entry.exists(), 30, "the autostart entry to go")
        h.wait_until(lambda: self.launch_at_login(service) == 0, 30, "the item to show unchecked")

        # No folder can be made where a file stands.
        entry.parent.rmdir()
        entry.parent.write_text("")
        self.click(service, "Launch at Login")
        # The clicks are handled in turn: once Hide has acted, so has the
        # failed change before it.
        self.click(service, "Hide")
        h.wait_until(lambda: not main.viewable(), 15, "the main window to hide")
        self.assertEqual(self.launch_at_login(service), 0)
        self.assertTrue(entry.parent.is_file())

    def test_show_restores_minimized_and_quit_exits_zero(self):
        self.start_host()
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        service = self.wait_for_item()
        self.desktop.x(["xdotool", "windowminimize", "--sync", str(main.id)], timeout=15)
        h.wait_until(lambda: "HIDDEN" in main.net_wm_state(), 30, "the main window to minimize")

        self.click(service, "Show Quorvanta E-Invoice")
        h.wait_until(lambda: main.viewable() and "HIDDEN" not in main.net_wm_state(), 15,
                     "the main window to be restored")
        h.wait_until(lambda: self.desktop.active_window() == main, 30, "the main window to take the focus")

        self.click(service, "Hide")
        h.wait_until(lambda: not main.viewable(), 15, "the main window to hide")
        self.click(service, "Quit")
        self.assertEqual(shell.proc.wait(20), 0, shell.proc.stderr()[-2000:])

    def test_a_watcher_that_comes_later_or_restarts_gets_the_item(self):
        shell = self.start_shell()
        shell.wait_for_swap(timeout=40)
        self.assertEqual(self.registrations(), [])
        host = self.start_host()
        service = self.wait_for_item(1)
        self.assertEqual(self.prop(service, "Id"), "vq_tray")
        host.stop()
        self.start_host()
        self.assertEqual(self.wait_for_item(2), service)
        self.assertTrue(shell.running)


if __name__ == "__main__":
    h.shell_main()
