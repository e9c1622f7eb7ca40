"""The Quorvanta shield with its check mark, shared by the logos and the icons.

Coordinates are in logo units: the shield is 145 wide and 174.78 high with its
apex at the top centre.
"""

WIDTH = 145.0
HEIGHT = 174.78

# Apex, straight shoulders down to the sides, straight sides, then two curves
# that meet in the bottom point.
OUTLINE = (
    "M72.5 0L145 28.48V76.38"
    "C145 121.6 114.6 157.2 72.5 174.78"
    "C30.4 157.2 0 121.6 0 76.38V28.48Z"
)

# The right half, from the centre line to the right edge.
RIGHT_HALF = "M72.5 0L145 28.48V76.38C145 121.6 114.6 157.2 72.5 174.78Z"

CHECK = "M45.31 86.74L70.56 111.99L113.61 67.32"
CHECK_WIDTH = "15.5357"


def defs(gradient_id):
    return (
        f'<linearGradient id="{gradient_id}" x1="4.53" y1="0" x2="137.23" y2="168.3" '
        'gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="#9B5CFF"/>'
        '<stop offset="0.48" stop-color="#7438F2"/>'
        '<stop offset="1" stop-color="#5123D9"/>'
        "</linearGradient>"
    )


def body(gradient_id):
    return (
        f'<path d="{OUTLINE}" fill="url(#{gradient_id})"/>'
        f'<path d="{RIGHT_HALF}" fill="#3819A8" fill-opacity="0.16"/>'
        f'<path d="{CHECK}" fill="none" stroke="#fff" stroke-width="{CHECK_WIDTH}" '
        'stroke-linecap="round" stroke-linejoin="round"/>'
    )
