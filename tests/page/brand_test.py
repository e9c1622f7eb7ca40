"""The logos, the packaging icons and the default window icon: what the
generators in tools/brand wrote and the program carries."""

import os
import pathlib
import re
import struct
import sys
import unittest

import harness

ROOT = harness.ROOT
ICONS = ROOT / "packaging" / "icons"
sys.path.insert(0, str(ROOT / "tools" / "brand"))
import make_icons  # noqa: E402


def compiled_icon():
    """The bytes of DEFAULT_WINDOW_ICON as the C++ source that the build wrote
    spells them."""
    source = pathlib.Path(os.environ["VQ_WINDOW_ICON_SOURCE"]).read_text()
    body = source[source.index("DEFAULT_WINDOW_ICON = {") : source.index("};")]
    return bytes(int(value, 16) for value in re.findall(r"0x([0-9a-f]{2})", body))


def png_size(path):
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", data[16:24])


class WindowIcon(unittest.TestCase):
    def setUp(self):
        self.rgba = compiled_icon()

    def pixel(self, x, y):
        offset = (y * 32 + x) * 4
        return tuple(self.rgba[offset : offset + 4])

    def test_is_the_32_pixel_png(self):
        self.assertEqual(len(self.rgba), 4096)
        width, height, rgba = make_icons.png_rgba((ICONS / "32x32.png").read_bytes())
        self.assertEqual((width, height), (32, 32))
        self.assertEqual(rgba, self.rgba)

    def test_shield_on_transparent(self):
        for corner in [(0, 0), (31, 0), (0, 31), (31, 31)]:
            self.assertEqual(self.pixel(*corner)[3], 0, corner)
        alpha = self.rgba[3::4]
        clear = sum(1 for a in alpha if a == 0)
        opaque = sum(1 for a in alpha if a == 255)
        self.assertTrue(290 <= clear <= 370, clear)
        self.assertTrue(560 <= opaque <= 640, opaque)
        # The check's corner is white, the shield beside it purple.
        r, g, b, a = self.pixel(15, 20)
        self.assertTrue(min(r, g, b) > 220 and a == 255, (r, g, b, a))
        r, g, b, a = self.pixel(6, 12)
        self.assertTrue(b > 200 and g < 90 and r > g and a == 255, (r, g, b, a))


class PackagingIcons(unittest.TestCase):
    def test_png_sizes(self):
        for name, size in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]:
            with self.subTest(name=name):
                self.assertEqual(png_size(ICONS / name), (size, size))

    def test_icns_elements(self):
        data = (ICONS / "icon.icns").read_bytes()
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        sizes, pos = {}, 8
        while pos < len(data):
            kind, length = struct.unpack(">4sI", data[pos : pos + 8])
            payload = data[pos + 8 : pos + length]
            self.assertEqual(payload[:8], b"\x89PNG\r\n\x1a\n", kind)
            sizes[kind] = struct.unpack(">I", payload[16:20])[0]
            pos += length
        self.assertEqual(pos, len(data))
        self.assertEqual(sizes[b"ic07"], 128)
        self.assertEqual(sizes[b"ic10"], 1024)

    def test_ico_entries(self):
        data = (ICONS / "icon.ico").read_bytes()
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        self.assertEqual((reserved, kind), (0, 1))
        found = []
        for index in range(count):
            w, h, _, _, _, bits, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * index : 22 + 16 * index])
            payload = data[offset : offset + length]
            self.assertEqual(len(payload), length)
            self.assertEqual(payload[:8], b"\x89PNG\r\n\x1a\n")
            found.append((w or 256, struct.unpack(">I", payload[16:20])[0], bits))
        self.assertIn((32, 32, 32), found)
        self.assertIn((256, 256, 32), found)
        for size, png_width, _ in found:
            self.assertEqual(size, png_width)


# Boxes of the logo's parts, measured by WebKit on the SVG itself.
BOXES = """
var paths = document.querySelectorAll("path");
function box(p) { var b = p.getBBox(); return [b.x, b.y, b.x + b.width, b.y + b.height]; }
var svg = document.documentElement;
return {
  size: [svg.getAttribute("width"), svg.getAttribute("height"), svg.getAttribute("viewBox")],
  texts: document.querySelectorAll("text").length,
  fills: Array.prototype.map.call(paths, function (p) { return p.getAttribute("fill"); }),
  shield: box(paths[0]),
  first: box(paths[3]),
  rest: box(paths[4]),
};
"""


class Logos(unittest.TestCase):
    def measure(self, variant):
        page = harness.Page(f"quorvanta-logo-{variant}.svg", (640, 200), api=False, clock=False)
        try:
            return page.js(BOXES)
        finally:
            page.close()

    def check(self, variant, width, ink, dx, dy):
        logo = self.measure(variant)
        self.assertEqual(logo["size"], [str(width), "175", f"0 0 {width} 175"])
        self.assertEqual(logo["texts"], 0, "the word-mark is outlines, not text")
        self.assertEqual(logo["fills"][3:], [ink, "#7C3AED"])
        for got, want in zip(logo["shield"], [0, 0, 145, 174.78]):
            self.assertAlmostEqual(got, want, delta=0.05)
        left, top, _, _ = logo["first"]
        _, _, right, bottom = logo["rest"]
        self.assertAlmostEqual(left, 163.8 + dx, delta=0.3)
        self.assertAlmostEqual(right, 593.1 + dx, delta=0.3)
        # The cap line, with the Q's overshoot; "anta" sits on the baseline.
        self.assertTrue(42 + dy <= top <= 46 + dy, top)
        self.assertTrue(128 + dy <= bottom <= 130 + dy, bottom)

    def test_light(self):
        self.check("light", 600, "#343333", 0, 0)

    def test_dark(self):
        self.check("dark", 599, "#FFFFFF", -1, 0.9)


if __name__ == "__main__":
    harness.main()
