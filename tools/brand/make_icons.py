#!/usr/bin/python3
"""Renders the shield into the packaging icons.

    tools/brand/make_icons.py

Writes packaging/icons/{32x32.png,128x128.png,128x128@2x.png,icon.icns,icon.ico}.
Needs rsvg-convert (librsvg2-bin). The outputs are committed; the build does
not run this, but makes the default window icon's pixels from 32x32.png
(tools/window_icon).
"""

import pathlib
import struct
import subprocess
import sys
import tempfile
import zlib

import shield

ROOT = pathlib.Path(__file__).resolve().parents[2]
ICONS = ROOT / "packaging" / "icons"

# Empty space around the shield on each side, as a share of the icon's size.
MARGIN = 0.0


def icon_svg():
    side = shield.HEIGHT / (1 - 2 * MARGIN)
    left = (shield.WIDTH - side) / 2
    top = (shield.HEIGHT - side) / 2
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" '
        f'viewBox="{left:.4f} {top:.4f} {side:.4f} {side:.4f}">'
        f"<defs>{shield.defs('g')}</defs>{shield.body('g')}</svg>\n"
    )


def render(svg_path, size):
    return subprocess.run(
        ["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", str(svg_path)],
        check=True,
        capture_output=True,
    ).stdout


def png_rgba(png):
    """Decodes an 8-bit RGBA, non-interlaced PNG, as rsvg-convert writes it."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos : pos + 8])
        data = png[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            idat += data
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit("unexpected PNG format from rsvg-convert")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if filter_type == 1:
                line[i] = (line[i] + a) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + b) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif filter_type == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def icns(pngs):
    # PNG-payload element types by pixel size (retina types share sizes).
    types = [
        (b"icp4", 16), (b"icp5", 32), (b"ic11", 32), (b"icp6", 64), (b"ic12", 64),
        (b"ic07", 128), (b"ic08", 256), (b"ic13", 256), (b"ic09", 512), (b"ic14", 512),
        (b"ic10", 1024),
    ]
    body = b"".join(kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
                    for kind, size in types)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def ico(pngs, sizes):
    header = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    entries, images = b"", b""
    for size in sizes:
        data = pngs[size]
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    return header + entries + images


def main():
    ICONS.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        svg_path = pathlib.Path(tmp) / "shield.svg"
        svg_path.write_text(icon_svg(), encoding="utf-8")
        sizes = [16, 24, 32, 48, 64, 128, 256, 512, 1024]
        pngs = {size: render(svg_path, size) for size in sizes}
    (ICONS / "32x32.png").write_bytes(pngs[32])
    (ICONS / "128x128.png").write_bytes(pngs[128])
    (ICONS / "128x128@2x.png").write_bytes(pngs[256])
    (ICONS / "icon.icns").write_bytes(icns(pngs))
    (ICONS / "icon.ico").write_bytes(ico(pngs, [16, 24, 32, 48, 64, 256]))

    width, height, rgba = png_rgba(pngs[32])
    assert (width, height, len(rgba)) == (32, 32, 4096)
    alpha = rgba[3::4]
    clear = sum(1 for a in alpha if a == 0)
    opaque = sum(1 for a in alpha if a == 255)
    print(f"32 x 32: {clear} transparent, {opaque} opaque, {1024 - clear - opaque} partial")


if __name__ == "__main__":
    main()
