#!/usr/bin/python3
"""Links of the quorvanta-einvoice scheme on the real binary: a start by a
link opens the linked page first; a link opened through the desktop while the
shell runs reaches the open page, through the packaged desktop entry and a
second launch."""

import configparser
import json

import harness as h

SCHEME = "quorvanta-einvoice"
ENTRY = h.REPO / "packaging" / f"{h.IDENTIFIER}.desktop"


def read_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser


class DeepLinkTest(h.ShellTest):
    def documents(self, path):
        """How often the web view asked for the page at `path`."""
        return len(self.page_requests(path))

    def follow_link(self, shell, path):
        """A second launch with the link to `path`, once that page has loaded."""
        mark = len(shell.log_lines())
        rc, out, err = shell.second_launch([f"{SCHEME}:/{path}"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.wait_for_page(shell, f"{self.base}{path}", start=mark, timeout=60)

    def heard_links(self):
        """The payloads of the vq://deep-link events the pages reported."""
        return [json.loads(query["payload"][0]) for query in self.server.events("vq://deep-link")]

    def assert_heard(self, links):
        """The pages reported hearing exactly `links`, once their reports are in."""
        h.wait_until(lambda: len(self.heard_links()) >= len(links), 20, "the page's reports")
        self.assertEqual(self.heard_links(), links)

    def install_entry(self):
        """The packaged desktop entry, in this desktop's own data folder, with
        the binary under test as its program."""
        entry = read_entry(ENTRY)
        section = entry["Desktop Entry"]
        self.assertEqual(section["StartupWMClass"], h.IDENTIFIER)
        self.assertIn(f"x-scheme-handler/{SCHEME}", section["MimeType"].split(";"))
        # "--" ends the options: whatever the link says, it is never read as one.
        program, *args = section["Exec"].split()
        self.assertEqual(args, ["--", "%u"])
        section["Exec"] = f'"{self.binary}" -- %u'
        applications = self.desktop.data_home / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        with open(applications / ENTRY.name, "w", encoding="utf-8") as out:
            entry.write(out, space_around_delimiters=False)
        # What update-desktop-database makes of the entry's types on install:
        # GIO finds handlers through this index, not the entries themselves.
        types = [t for t in section["MimeType"].split(";") if t]
        (applications / "mimeinfo.cache").write_text(
            "[MIME Cache]\n" + "".join(f"{t}={ENTRY.name};\n" for t in types), encoding="utf-8")

    def test_a_start_by_a_link_opens_the_linked_page_first(self):
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        session.write_text(f"{self.base}/en/invoices/1001")
        # As the desktop entry starts it, after an option of no meaning.
        shell = self.start_shell(
            args=["--no-such-flag", "--", f"{SCHEME}://invoices/42?tab=lines#total"])
        url = f"{self.base}/en/invoices/42?tab=lines#total"
        self.wait_for_page(shell, url)
        shell.wait_for_swap(timeout=40)
        self.assertEqual(self.page_requests()[0]["path"], "/en/invoices/42?tab=lines")
        paths = {r["path"] for r in self.page_requests()}
        self.assertNotIn("/en/invoices/1001", paths)
        self.assertNotIn("/en/sign-in", paths)
        lines = shell.log_lines()
        self.assertEqual(lines[0], "[vq-desktop] Shell starting up")
        self.assertFalse([l for l in lines if l.startswith("[vq-desktop] Initial URL resolved")])

    def test_a_start_by_a_link_loads_the_linked_page_once(self):
        shell = self.start_shell(args=[f"{SCHEME}://invoices/42?tab=lines"])
        self.wait_for_page(shell, f"{self.base}/en/invoices/42?tab=lines", timeout=40)
        shell.wait_for_swap(timeout=40)
        # A later link shows that the first had its time to be followed twice.
        self.follow_link(shell, "/en/invoices/7")
        self.assertEqual(self.documents("/en/invoices/42?tab=lines"), 1)
        self.assertEqual(self.documents("/en/invoices/7"), 1)
        self.assert_heard(["/en/invoices/7"])
        self.assertFalse([l for l in shell.log_lines() if "Cold-start deep link consumed" in l])

    def test_each_second_launch_loads_its_page_once(self):
        shell = self.start_shell()
        shell.wait_for_swap(timeout=40)
        self.wait_for_page(shell, self.sign_in)
        paths = [f"/en/invoices/{n}" for n in range(1, 9)]
        for path in paths:
            self.follow_link(shell, path)
        self.follow_link(shell, "/en/invoices/last")
        self.assertEqual({path: self.documents(path) for path in paths}, {path: 1 for path in paths})
        self.assert_heard([*paths, "/en/invoices/last"])
        self.assertFalse([l for l in shell.log_lines() if "Cold-start deep link consumed" in l])

    def test_a_link_opened_on_the_desktop_reaches_the_open_page(self):
        self.install_entry()
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        self.wait_for_page(shell, self.sign_in)
        self.assertEqual(main.wm_class()[1], h.IDENTIFIER, "the desktop entry names another window class")
        self.desktop.x(["xdotool", "windowminimize", "--sync", str(main.id)])
        h.wait_until(lambda: "HIDDEN" in main.net_wm_state(), 30, "the main window to minimize")

        # The desktop's own way to open a link: its handler for the scheme.
        rc, out, err = self.desktop.run(["gio", "open", f"{SCHEME}://invoices/1002?tab=lines"])
        self.assertEqual(rc, 0, f"gio open: stdout {out!r} stderr {err!r}")

        self.wait_for_page(shell, f"{self.base}/en/invoices/1002?tab=lines", timeout=40)
        self.assert_heard(["/en/invoices/1002?tab=lines"])
        h.wait_until(lambda: "HIDDEN" not in main.net_wm_state(), 30, "the main window to come back")
        h.wait_until(lambda: self.desktop.active_window() == main, 30, "the main window to take the focus")

        # It went to the running shell: one start-up, its one window.
        self.assertEqual(shell.log_lines().count("[vq-desktop] Shell starting up"), 1)
        self.assertEqual(shell.windows(), [main])
        self.assertTrue(shell.running)


    def test_a_link_sent_while_the_first_page_loads_waits_for_it(self):
        # The first page is held back until the link has come: no page is
        # there to hear it, so it must wait until the main page script takes it.
        self.server.set_mode(delay_ms=60000)
        shell = self.start_shell()
        h.wait_until(lambda: self.page_requests(), 30, "the first page to be asked for")
        rc, out, err = shell.second_launch([f"{SCHEME}://invoices/42"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.server.set_mode(delay_ms=0)

        self.wait_for_page(shell, f"{self.base}/en/invoices/42", timeout=60)
        self.assertIn("[vq-desktop] Cold-start deep link consumed: /en/invoices/42", shell.log_lines())
        # Taken by the first page, not also announced to it.
        self.follow_link(shell, "/en/invoices/last")
        self.assertEqual(self.documents("/en/invoices/42"), 1)
        self.assert_heard(["/en/invoices/last"])


if __name__ == "__main__":
    h.shell_main()
