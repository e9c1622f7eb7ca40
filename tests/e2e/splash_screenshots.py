#!/usr/bin/python3
"""Screenshots of the real shell's splash window, dark and light, while the
first page loads and after the stuck-window failsafe gave up.

  splash_screenshots.py [--bin BUILD/src/quorvanta-einvoice-desktop] OUT_DIR

Writes splash-dark.png, splash-light.png, splash-error-dark.png and
splash-error-light.png, the splash's 560 x 360 client area each. The sample
application listens on the configured web URL's port and never answers, so
the splash stays up until the failsafe's second tier (about 40 s) shows the
error. Both colour schemes run at once, each on its own desktop whose GTK
settings ask for it.
"""

import argparse
import ctypes
import struct
import sys
import threading
import time
import zlib
from pathlib import Path

import harness as h

# GTK's own switch, which WebKit turns into prefers-color-scheme.
GTK_SETTINGS = {
    "dark": "[Settings]\ngtk-application-prefer-dark-theme=1\n",
    "light": "[Settings]\ngtk-application-prefer-dark-theme=0\ngtk-theme-name=Adwaita\n",
}
SPLASH_SIZE = (560, 360)
TIER_2 = ("[vq-desktop] Stuck-window failsafe tier 2: page-load still hasn't fired; surfacing error "
          "on splash")
SWAP = "[vq-desktop] Page load finished, swapping splash"
ERROR_TEXT = (0xFF, 0x91, 0x99)
ERROR_BUTTON = (0xFF, 0x5C, 0x72)

# Between two grabs a row counts as changed when one of its pixels moved by
# more than CHANGE levels: the ambient glow drifts by a level or two, and
# the progress bar, 3 px high, slides for ever.
CHANGE = 24
MOVING_ROWS = 4
# The entry animations last 860 ms, a status line's fade 380 ms.
STILL_FOR = 0.6


class _XImage(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in ("width", "height", "xoffset", "format")] + [
        ("data", ctypes.c_void_p)] + [
        (name, ctypes.c_int) for name in ("byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad",
                                          "depth", "bytes_per_line", "bits_per_pixel")] + [
        (name, ctypes.c_ulong) for name in ("red_mask", "green_mask", "blue_mask")]


class Screen:
    """Reads the screen of one display through libX11: ImageMagick's import
    takes a third of a second a grab, too slow to catch the page between
    two of its status lines."""

    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise h.HarnessError(f"cannot open display {display}")
        self.root = x11.XDefaultRootWindow(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)

    def rgb(self, rect):
        """The area's pixels, 3 bytes (r, g, b) each, row after row."""
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self.x11.XGetImage(self.dpy, self.root, rect.x, rect.y, rect.width, rect.height,
                                   all_planes, z_pixmap)
        if not image:
            raise h.HarnessError(f"XGetImage failed for {rect}")
        try:
            im = image.contents
            layout = (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask)
            if layout != (32, 0, 0xFF0000, 0xFF00, 0xFF):
                raise h.HarnessError(f"unexpected pixel layout (bpp, byte order, masks): {layout}")
            line = im.bytes_per_line
            raw = ctypes.string_at(im.data, line * rect.height)
        finally:
            self.x11.XDestroyImage(image)
        # B, G, R, unused in each 32-bit pixel, least significant byte first.
        row = rect.width * 4
        bgrx = b"".join(raw[y * line : y * line + row] for y in range(rect.height))
        rgb = bytearray(rect.width * rect.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        return bytes(rgb)


def write_png(path, width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride : (y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
    Path(path).write_bytes(png + chunk(b"IEND", b""))


class Grab:
    """One capture of a screen area, as RGB bytes."""

    def __init__(self, screen, rect):
        self.width, self.height = rect.width, rect.height
        self.rgb = screen.rgb(rect)
        self.taken = time.monotonic()

    def save(self, path):
        write_png(path, self.width, self.height, self.rgb)

    def _pixels(self, step=1):
        rgb = self.rgb
        return (rgb[i : i + 3] for i in range(0, len(rgb), 3 * step))

    def count_near(self, colour, tolerance=10):
        return sum(1 for p in self._pixels() if all(abs(a - b) <= tolerance for a, b in zip(p, colour)))

    def ink(self):
        """Roughly how many pixels are far from the top-left corner's colour:
        the logo and the text; none while the window shows its background."""
        corner = self.rgb[:3]
        return 3 * sum(1 for p in self._pixels(3) if sum(abs(a - b) for a, b in zip(p, corner)) > 120)

    def luminance(self):
        rgb = self.rgb
        total = sum(rgb[0::3]) * 299 + sum(rgb[1::3]) * 587 + sum(rgb[2::3]) * 114
        return total / 1000 / (self.width * self.height)

    def moving_rows(self, other):
        stride = self.width * 3
        rows = 0
        for y in range(0, len(self.rgb), stride):
            a, b = self.rgb[y : y + stride], other.rgb[y : y + stride]
            if a != b and any(abs(p - q) > CHANGE for p, q in zip(a, b)):
                rows += 1
        return rows


class SchemeDesktop(h.Desktop):
    """A desktop whose GTK settings ask for one colour scheme."""

    def __init__(self, scheme):
        super().__init__(f"splash-shots-{scheme}")
        self.scheme = scheme

    def start(self):
        super().start()
        settings = self.config_home / "gtk-3.0" / "settings.ini"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text(GTK_SETTINGS[self.scheme])
        # The pointer starts in the middle of the screen, over the splash.
        self.x(["xdotool", "mousemove", "0", "0"])
        self.screen = Screen(self.display)

    def close(self):
        if getattr(self, "screen", None):
            self.screen.close()
            self.screen = None
        super().close()

    def settled(self, window, name, out_dir, ready=lambda grab: True, bar_moves=True, timeout=15):
        """A grab of `window` with the page painted and `ready` true, after
        STILL_FOR seconds of grabs in which nothing moved but the progress
        bar. With `bar_moves` the bar must have moved between each two of
        them: the first frames can stand still for a while before the
        animations start. On timeout the last grab is kept in `out_dir` as
        NAME-unsettled.png."""
        least = 1 if bar_moves else 0
        still = []
        last = []

        def grab():
            g = Grab(self.screen, window.inner())
            last[:] = [g]
            if g.ink() < 1500 or not ready(g):
                still.clear()
                return None
            if still and not least <= still[-1].moving_rows(g) <= MOVING_ROWS:
                still.clear()
            still.append(g)
            return g if len(still) >= 3 and g.taken - still[0].taken >= STILL_FOR else None

        try:
            return h.wait_until(grab, timeout, f"{name} to settle", interval=0.05)
        except TimeoutError as e:
            if not last:
                raise
            kept = out_dir / f"{name}-unsettled.png"
            last[0].save(kept)
            raise TimeoutError(f"{e}; the last grab is {kept}") from None


def wait_for_tier_2(shell, splash, timeout=60):
    """Waits for the failsafe's second tier; fails at once, with the log from
    the splash's start on, when the splash gives way before it."""

    def reached():
        lines = shell.log_lines()
        if TIER_2 in lines:
            return True
        if SWAP in lines or not splash.exists():
            raise h.HarnessError("the splash gave way before the failsafe's second tier; the log "
                                 "holds:\n" + "\n".join(lines))
        if not shell.running:
            raise h.HarnessError(f"the shell ended: {shell.proc.stderr()[-2000:]}")
        return False

    h.wait_until(reached, timeout, "the failsafe's second tier", interval=0.2)


def capture(scheme, binary, out_dir, results, log):
    with SchemeDesktop(scheme) as d:
        shell = h.Shell(d, binary)

        def splash_shown():
            if not shell.running:
                raise h.HarnessError(f"the shell ended: {shell.proc.stderr()[-2000:]}")
            return shell.splash()

        splash = h.wait_until(splash_shown, 30, "the splash window")
        shown = time.monotonic()
        inner = splash.inner()
        if (inner.width, inner.height) != SPLASH_SIZE:
            raise h.HarnessError(f"the splash is {inner.width}x{inner.height}: {splash.describe()}")

        name = f"splash-{scheme}.png"
        grab = d.settled(splash, name[:-4], out_dir)
        grab.save(out_dir / name)
        results[name] = grab
        log(f"{name}: {time.monotonic() - shown:.1f} s after the splash showed")

        wait_for_tier_2(shell, splash)
        # The first tier showed the main window, which covers the splash.
        if shell.main_window():
            d.activate(splash)
        name = f"splash-error-{scheme}.png"
        grab = d.settled(splash, name[:-4], out_dir, ready=lambda g: g.count_near(ERROR_BUTTON) > 500,
                         bar_moves=False)
        grab.save(out_dir / name)
        results[name] = grab
        log(f"{name}: {time.monotonic() - shown:.1f} s after the splash showed")
        shell.quit()


def start_server():
    """The sample application on the shell's port, accepting and never
    answering. The port may be taken for a while by another run; waits."""
    deadline = time.monotonic() + 90
    while True:
        ws = h.Workspace("splash-shots-server").__enter__()
        try:
            return ws, h.SampleServer(ws, port=h.web_port(), mode="hang")
        except h.HarnessError as e:
            ws.close()
            if time.monotonic() > deadline:
                raise
            reason = str(e).strip().splitlines()[-1]
            print(f"port {h.web_port()} not available ({reason}); retrying", file=sys.stderr, flush=True)
            time.sleep(3)


def problems_of(results):
    """Whether each capture looks like what its name says."""
    problems = []
    for name, grab in sorted(results.items()):
        lum = grab.luminance()
        if "-dark" in name and lum > 80:
            problems.append(f"{name}: mean luminance {lum:.0f} of 255, not a dark page")
        if "-light" in name and lum < 170:
            problems.append(f"{name}: mean luminance {lum:.0f} of 255, not a light page")
        if "error" in name and grab.count_near(ERROR_TEXT, 40) < 50:
            problems.append(f"{name}: no error text in #ff9199")
    for stem in ("splash", "splash-error"):
        dark, light = results.get(f"{stem}-dark.png"), results.get(f"{stem}-light.png")
        if dark and light and dark.rgb == light.rgb:
            problems.append(f"{stem}: the dark and light captures are the same")
    return problems


def main():
    binary = h.shell_binary_or_skip()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir", type=Path)
    out_dir = parser.parse_args().out_dir.resolve()
    out_dir.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()

    def log(text):
        print(f"[{time.monotonic() - started:5.1f} s] {text}", flush=True)

    results, errors = {}, {}

    def run(scheme):
        try:
            capture(scheme, binary, out_dir, results, log)
        except Exception as e:  # reported below; the other scheme goes on
            errors[scheme] = e

    ws, _server = start_server()
    try:
        threads = [threading.Thread(target=run, args=(scheme,)) for scheme in GTK_SETTINGS]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        ws.close()

    problems = [f"{scheme}: {type(e).__name__}: {e}" for scheme, e in sorted(errors.items())]
    problems += problems_of(results)
    for p in problems:
        print(p, file=sys.stderr)
    for name in sorted(results):
        print(out_dir / name)
    log(f"{len(results)} of 4 screenshots")
    return 1 if problems or len(results) < 4 else 0


if __name__ == "__main__":
    sys.exit(main())
