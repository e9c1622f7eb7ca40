#!/usr/bin/python3
"""Writes dist/quorvanta-logo-light.svg and dist/quorvanta-logo-dark.svg.

The word-mark is drawn from a bold sans-serif font as outlines, so the logo
looks the same whatever fonts the machine has. Run from anywhere:

    tools/brand/make_logos.py [--font FILE] [--out DIR]

Needs python3-fonttools and the font (fonts-dejavu-core by default). The
outputs are committed; the build does not run this.
"""

import argparse
import pathlib

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

import shield

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"

NAME = "Quorvanta"
SPLIT = 5  # "Quorv" in the ink colour, "anta" in violet
VIOLET = "#7C3AED"

CAP_LINE = 45.0
BASELINE = 128.0
INK_LEFT = 163.8
INK_RIGHT = 593.1
# The font's own spacing, tightened a little for a logo.
GAP_SCALE = 0.65

VARIANTS = {
    # name: (canvas width, shift right, shift down, ink colour)
    "light": (600, 0.0, 0.0, "#343333"),
    "dark": (599, -1.0, 0.9, "#FFFFFF"),
}


def fmt(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def glyph_layout(font):
    """Each letter's glyph name and ink left edge in font units, with tightened gaps."""
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    placed = []
    pen_x = 0.0
    previous_right = None
    for char in NAME:
        name = cmap[ord(char)]
        bounds = BoundsPen(glyphs)
        glyphs[name].draw(bounds)
        x_min, _, x_max, _ = bounds.bounds
        left = pen_x + x_min
        if previous_right is not None:
            shift = (left - previous_right) * (1 - GAP_SCALE)
            pen_x -= shift
            left -= shift
        placed.append((name, pen_x, left, pen_x + x_max))
        previous_right = pen_x + x_max
        pen_x += font["hmtx"][name][0]
    return placed


def cap_height(font):
    glyphs = font.getGlyphSet()
    bounds = BoundsPen(glyphs)
    glyphs[font.getBestCmap()[ord("H")]].draw(bounds)
    return bounds.bounds[3]


def word_mark_paths(font, dx, dy):
    """Two path data strings: the first SPLIT letters and the rest."""
    placed = glyph_layout(font)
    glyphs = font.getGlyphSet()
    scale_y = (BASELINE - CAP_LINE) / cap_height(font)
    ink_left = placed[0][2]
    ink_width = placed[-1][3] - ink_left
    scale_x = (INK_RIGHT - INK_LEFT) / ink_width
    parts = ["", ""]
    for index, (name, origin, _, _) in enumerate(placed):
        pen = SVGPathPen(glyphs, ntos=fmt)
        transform = (
            scale_x,
            0,
            0,
            -scale_y,
            INK_LEFT + dx + (origin - ink_left) * scale_x,
            BASELINE + dy,
        )
        glyphs[name].draw(TransformPen(pen, transform))
        parts[0 if index < SPLIT else 1] += pen.getCommands()
    return parts


def logo(font, variant):
    width, dx, dy, ink = VARIANTS[variant]
    first, rest = word_mark_paths(font, dx, dy)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" '
        f'width="{width}" height="175" viewBox="0 0 {width} 175">'
        f"<defs>{shield.defs('shield-fill')}</defs>"
        f"{shield.body('shield-fill')}"
        f'<path fill="{ink}" d="{first}"/>'
        f'<path fill="{VIOLET}" d="{rest}"/>'
        "</svg>\n"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT)
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "dist")
    args = parser.parse_args()
    font = TTFont(args.font)
    for variant in VARIANTS:
        path = args.out / f"quorvanta-logo-{variant}.svg"
        path.write_text(logo(font, variant), encoding="utf-8")
        print(f"{path}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
