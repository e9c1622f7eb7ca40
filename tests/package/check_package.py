#!/usr/bin/python3
"""The built .deb: its control fields, its exact file list with modes and
owners, the desktop entry, AppStream file and icons it installs, and lintian's
verdict (no error; its warnings are printed)."""

import argparse
import glob
import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PACKAGE = "quorvanta-einvoice-desktop"
VERSION = "1.0.9"
ARGS = None


def run(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        debs = glob.glob(os.path.join(ARGS.deb_dir, "*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"expected one .deb in {ARGS.deb_dir}, found {debs}")
        cls.deb = debs[0]
        cls.arch = run(["dpkg", "--print-architecture"]).strip()
        cls.unpacked = tempfile.TemporaryDirectory(prefix="vq-deb-")
        run(["dpkg-deb", "-x", cls.deb, cls.unpacked.name])
        cls.root = Path(cls.unpacked.name)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).strip()

    def test_file_name_and_control_fields(self):
        self.assertEqual(os.path.basename(self.deb), f"{PACKAGE}_{VERSION}_{self.arch}.deb")
        self.assertEqual(self.field("Package"), PACKAGE)
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        summary, *long_lines = self.field("Description").split("\n")
        self.assertTrue(summary)
        self.assertTrue(long_lines, "a long description")
        # Computed from the libraries the binaries link (shlibdeps).
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        for library in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libjavascriptcoregtk-4.1-0"):
            self.assertIn(library, depends)
        # The health check's HTTP client is the libsoup that WebKitGTK loads anyway.
        self.assertIn("libsoup-3.0-0", depends)
        self.assertFalse([d for d in depends if d.startswith("libcurl")], depends)

    def test_file_list(self):
        listing = run(["dpkg-deb", "-c", self.deb]).splitlines()
        files = {}
        for line in listing:
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        share = "./usr/share"
        icon = f"{ARGS.identifier}.png"
        expected = {
            f"./usr/bin/{PACKAGE}": "-rwxr-xr-x",
            f"./usr/{ARGS.extension_dir}/desktop-page-api.so": "-rw-r--r--",
            f"{share}/applications/{ARGS.identifier}.desktop": "-rw-r--r--",
            f"{share}/metainfo/{ARGS.identifier}.metainfo.xml": "-rw-r--r--",
            f"{share}/icons/hicolor/32x32/apps/{icon}": "-rw-r--r--",
            f"{share}/icons/hicolor/128x128/apps/{icon}": "-rw-r--r--",
            f"{share}/icons/hicolor/256x256/apps/{icon}": "-rw-r--r--",
            f"{share}/doc/{PACKAGE}/copyright": "-rw-r--r--",
            f"{share}/doc/{PACKAGE}/changelog.gz": "-rw-r--r--",
        }
        self.assertEqual(files, expected)

    def test_icons_are_their_folders_size(self):
        for size in (32, 128, 256):
            path = self.root / f"usr/share/icons/hicolor/{size}x{size}/apps/{ARGS.identifier}.png"
            self.assertEqual(png_size(path), (size, size))

    def test_desktop_entry(self):
        entry = self.root / f"usr/share/applications/{ARGS.identifier}.desktop"
        result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "", "no hint either")
        lines = entry.read_text(encoding="utf-8").splitlines()
        self.assertIn(f"Exec={PACKAGE} -- %u", lines)
        self.assertIn(f"Icon={ARGS.identifier}", lines)
        self.assertIn(f"StartupWMClass={ARGS.identifier}", lines)
        self.assertIn("MimeType=x-scheme-handler/quorvanta-einvoice;", lines)

    def test_appstream_metainfo(self):
        metainfo = self.root / f"usr/share/metainfo/{ARGS.identifier}.metainfo.xml"
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        text = metainfo.read_text(encoding="utf-8")
        self.assertIn(f"<id>{ARGS.identifier}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{ARGS.identifier}.desktop</launchable>', text)
        self.assertIn('<content_rating type="oars-1.1"', text)

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb],
                                capture_output=True, text=True)
        print(f"lintian:\n{result.stdout}{result.stderr}", file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--identifier", required=True)
    parser.add_argument("--extension-dir", required=True, help="relative to the prefix")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
