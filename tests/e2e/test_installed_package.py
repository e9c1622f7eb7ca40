#!/usr/bin/python3
"""The program as the .deb installs it, unpacked into a folder of its own
(dpkg-deb -x): it finds its web extension beside itself in the installed
layout, wherever that layout lies, so the splash swaps for the main window and
a page command works; without the extension it says where it looked and never
borrows the build tree's."""

import glob
import json
import subprocess
import urllib.parse

import harness as h

PROGRAM = "usr/bin/quorvanta-einvoice-desktop"


class InstalledPackageTest(h.ShellTest):
    deb = None  # set by main()

    def setUp(self):
        super().setUp()
        # Inside the test's own folders: a place the build never knew.
        self.root = self.desktop.root / "installed"
        subprocess.run(["dpkg-deb", "-x", self.deb, str(self.root)], check=True)
        self.installed = self.root / PROGRAM

    def outcomes(self):
        return [json.loads(query["outcome"][0]) for query in self.server.events("invoke")]

    def test_the_unpacked_program_swaps_its_splash_and_zooms(self):
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        session.write_text(f"{self.base}/en/desktop?{urllib.parse.urlencode({'invoke': 'vq_zoom_in'})}")
        shell = h.Shell(self.desktop, self.installed)
        shell.wait_for_swap(timeout=60)
        h.wait_until(lambda: self.outcomes(), 40, "the page's command outcome")
        self.assertEqual(self.outcomes(), [{"command": "vq_zoom_in", "resolved": 1.1}])
        self.assertEqual((self.desktop.data_home / h.IDENTIFIER / "zoom-level.txt").read_text(), "1.1")

    def test_without_its_extension_it_names_the_folder_and_stops(self):
        [extension] = glob.glob(str(self.root / "usr/lib/*/quorvanta-einvoice-desktop/web-extensions/*.so"))
        folder = str(h.Path(extension).parent)
        h.Path(extension).unlink()
        rc, out, err = self.desktop.run([str(self.installed)], timeout=60)
        self.assertNotEqual(rc, 0)
        self.assertIn(f"was not found in {folder}", err)


def main():
    h.shell_binary_or_skip()  # the build's web URL must be the sample application's
    debs = glob.glob(str(h.Path(h._take_option("--deb-dir") or ".") / "*.deb"))
    if len(debs) != 1:
        raise SystemExit(f"expected one .deb, found {debs}")
    InstalledPackageTest.deb = debs[0]
    h.main()


if __name__ == "__main__":
    main()
