"""Screenshots of the splash and keyboard-shortcut pages in both colour
schemes, the splash also in its error state, and the window icon enlarged.

    tests/page/screenshots.sh OUT_DIR
"""

import pathlib
import sys

import gi

import harness

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

GAVE_UP = "Can’t reach the app. Check your connection, or click Retry to reset and reload."


def splash(out, scheme, error):
    page = harness.Page("index.html", harness.SPLASH, clock=False, dark=scheme == "dark")
    steps = [("connecting", "Connecting…")]
    if error:
        steps += [("waiting_offline", "Waiting for connection…"), ("error", GAVE_UP)]
    for stage, message in steps:
        page.js(f"__stub.emit('vq://splash-progress', {harness.json.dumps({'stage': stage, 'message': message})})")
        shown = f"return document.getElementById('status').textContent === {harness.json.dumps(message)}"
        page.wait_for(lambda: page.js(shown), f"status {stage}")
    page.wait_until_drawn()
    problems = page.problems()
    page.screenshot(out / f"splash-{scheme}{'-error' if error else ''}.png")
    page.close()
    return problems


def shortcuts(out, scheme):
    page = harness.Page("shortcuts.html", harness.SHORTCUTS, api=False, clock=False, dark=scheme == "dark")
    page.wait_until_drawn()
    problems = page.problems()
    page.screenshot(out / f"shortcuts-{scheme}.png")
    page.close()
    return problems


def enlarged_icon(out):
    icon = GdkPixbuf.Pixbuf.new_from_file(str(harness.ROOT / "packaging" / "icons" / "32x32.png"))
    icon.scale_simple(320, 320, GdkPixbuf.InterpType.NEAREST).savev(str(out / "icon-32x32-x10.png"), "png", [], [])


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    problems = []
    for scheme in ["dark", "light"]:
        problems += splash(out, scheme, error=False)
        problems += splash(out, scheme, error=True)
        problems += shortcuts(out, scheme)
    enlarged_icon(out)
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"screenshots in {out}")
    sys.stdout.flush()
    harness.os._exit(1 if problems else 0)


if __name__ == "__main__":
    main()
