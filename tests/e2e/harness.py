"""An isolated desktop per test, and helpers to drive the shell in it.

Each Desktop has its own Xvfb display, an openbox window manager, a private
D-Bus session bus and its own HOME, XDG folders and TMPDIR, all under one
temporary folder; a WaylandDesktop has a headless weston in the place of the
X server and window manager. Every process it starts runs in a process group
of its own, dies with the test process (parent-death signal) and is stopped
on close, also when the test fails.

Standard library only; X is read and driven through xprop, xwininfo, xdotool
and ImageMagick's import, the accessibility bus read through a11y_probe.py.
"""

import collections
import contextlib
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import uuid
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SAMPLE_SERVER = REPO / "tests" / "fixtures" / "sample_server.py"
A11Y_PROBE = REPO / "tests" / "e2e" / "a11y_probe.py"
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

IDENTIFIER = os.environ.get("QUORVANTA_IDENTIFIER", "example.quorvanta.einvoice.desktop")
WEB_URL = os.environ.get("QUORVANTA_WEB_URL", "http://localhost:5173")
SKIP = 77  # ctest's SKIP_RETURN_CODE for these scripts

# Marks every process a desktop starts, so that stragglers that left the
# process group (sandboxed helpers) are still found and stopped.
MARKER_VAR = "QUORVANTA_E2E_DESKTOP"


class HarnessError(RuntimeError):
    pass


class WindowGone(HarnessError):
    """The X window was destroyed while the harness looked at it."""


def default_icon_rgba():
    """The 32x32 RGBA bytes of the shell's default window icon: the packaged
    icon, which the build turns into the compiled-in pixels."""
    sys.path.insert(0, str(REPO / "tools" / "brand"))
    import make_icons

    return make_icons.png_rgba((REPO / "packaging" / "icons" / "32x32.png").read_bytes())[2]


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls `predicate` until it returns something truthy; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


# --- processes --------------------------------------------------------------


class Proc:
    """A child in its own process group, its output in two files."""

    def __init__(self, argv, env, name, log_dir, pass_fds=()):
        self.name = name
        self.argv = list(argv)
        self.stdout_path = log_dir / f"{name}.stdout"
        self.stderr_path = log_dir / f"{name}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.popen = subprocess.Popen(
                ["setpriv", "--pdeathsig", "KILL", "--", *self.argv],
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=err,
                start_new_session=True,
                pass_fds=pass_fds,
            )
        self.pid = self.popen.pid

    def poll(self):
        return self.popen.poll()

    @property
    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.name} (pid {self.pid}) still running after {timeout:g} s")

    def signal(self, signum):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(self.pid, signum)

    def stop(self, timeout=5.0):
        """SIGTERM to the group, SIGKILL when it lingers. Returns the exit code."""
        if self.running:
            self.signal(signal.SIGTERM)
            try:
                self.popen.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                pass
        # Children that ignored SIGTERM or outlived their parent.
        self.signal(signal.SIGKILL)
        with contextlib.suppress(subprocess.TimeoutExpired):
            self.popen.wait(timeout=timeout)
        return self.popen.returncode

    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")


def _read_line_from_fd(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            data += chunk
    line = data.split(b"\n", 1)[0].decode().strip()
    if not line:
        raise HarnessError(f"{what}: the process closed its pipe without an answer")
    return line


def _marked_pids(marker):
    """Processes whose environment carries `marker`."""
    needle = f"{MARKER_VAR}={marker}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


# --- windows ----------------------------------------------------------------

_PROP_LINE = re.compile(r"^(?P<name>[A-Z_a-z0-9]+)(?:\((?P<type>[^)]*)\))?(?P<rest>.*)$")


def _parse_xprop(text):
    """xprop output (with types) into {name: (type, value text)}."""
    props = {}
    for line in text.splitlines():
        m = _PROP_LINE.match(line)
        if not m:
            continue
        rest = m.group("rest")
        if rest.startswith(" = ") or rest.startswith(":"):
            if "not found" in rest or "no such atom" in rest:
                continue
            value = rest[3:] if rest.startswith(" = ") else rest[1:].strip()
            props[m.group("name")] = (m.group("type"), value)
    return props


def _title_of(props):
    for name in ("_NET_WM_NAME", "WM_NAME"):
        if name in props:
            values = _strings(props[name][1])
            return values[0] if values else None
    return None


def _pid_of(props):
    value = props.get("_NET_WM_PID")
    return _numbers(value[1])[0] if value else None


def _decorated_of(props):
    value = props.get("_MOTIF_WM_HINTS")
    hints = _numbers(value[1]) if value else []
    if len(hints) < 3 or not hints[0] & 0x2:
        return True
    return hints[2] != 0


def _strings(value):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', value)


def _numbers(value):
    return [int(v, 0) for v in re.findall(r"-?0x[0-9a-fA-F]+|-?\d+", value)]


class Window:
    """One X window; every accessor asks the X server afresh."""

    def __init__(self, desktop, wid):
        self.desktop = desktop
        self.id = wid

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    PROPS = (
        "_NET_WM_NAME",
        "WM_NAME",
        "WM_CLASS",
        "_NET_WM_PID",
        "_NET_WM_STATE",
        "_MOTIF_WM_HINTS",
        "_NET_FRAME_EXTENTS",
        "_NET_WM_WINDOW_TYPE",
        "WM_STATE",
    )

    def props(self):
        """The window's properties, read in one go; raises WindowGone."""
        try:
            out = self.desktop.x(["xprop", "-id", hex(self.id), *self.PROPS])
        except HarnessError:
            raise WindowGone(f"{self!r} is gone") from None
        return _parse_xprop(out)

    def title(self):
        return _title_of(self.props())

    def wm_class(self):
        """(instance, class), or None."""
        value = self.props().get("WM_CLASS")
        strings = _strings(value[1]) if value else []
        return tuple(strings[:2]) if len(strings) >= 2 else None

    def pid(self):
        return _pid_of(self.props())

    def net_wm_state(self):
        """The _NET_WM_STATE atoms without their prefix: {"MAXIMIZED_VERT", ...}."""
        value = self.props().get("_NET_WM_STATE")
        if not value:
            return set()
        return {a.strip().removeprefix("_NET_WM_STATE_") for a in value[1].split(",") if a.strip()}

    def wm_state(self):
        """ICCCM's WM_STATE: "Normal", "Iconic", "Withdrawn", or None when unset."""
        out = self.desktop.x(["xprop", "-id", hex(self.id), "WM_STATE"], check=False)
        m = re.search(r"window state:\s*(\w+)", out)
        return m.group(1) if m else None

    def motif_hints(self):
        """(flags, functions, decorations, input mode, status), or None when unset."""
        value = self.props().get("_MOTIF_WM_HINTS")
        return tuple(_numbers(value[1])) if value else None

    def decorated(self):
        """False when the window asks for no decorations through _MOTIF_WM_HINTS."""
        return _decorated_of(self.props())

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame."""
        value = self.props().get("_NET_FRAME_EXTENTS")
        numbers = _numbers(value[1]) if value else []
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def info(self):
        """xwininfo's fields: x, y (absolute), width, height, map_state, override."""
        out = self.desktop.x(["xwininfo", "-id", hex(self.id)], check=False)
        fields = {}
        for key, label in (
            ("x", "Absolute upper-left X"),
            ("y", "Absolute upper-left Y"),
            ("width", "Width"),
            ("height", "Height"),
        ):
            m = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            if m:
                fields[key] = int(m.group(1))
        m = re.search(r"^\s*Map State:\s*(\w+)", out, re.M)
        fields["map_state"] = m.group(1) if m else None
        m = re.search(r"^\s*Override Redirect State:\s*(\w+)", out, re.M)
        fields["override"] = m.group(1) == "yes" if m else None
        return fields

    def exists(self):
        return self.info().get("map_state") is not None

    def viewable(self):
        return self.info().get("map_state") == "IsViewable"

    def inner(self):
        """The client area: position on the screen and size."""
        f = self.info()
        if "width" not in f:
            raise WindowGone(f"{self!r} is gone")
        return Rect(f["x"], f["y"], f["width"], f["height"])

    def outer(self):
        """The client area plus the window manager's frame."""
        inner = self.inner()
        left, right, top, bottom = self.frame_extents()
        return Rect(inner.x - left, inner.y - top, inner.width + left + right, inner.height + top + bottom)

    def describe(self):
        with contextlib.suppress(Exception):
            return (
                f"0x{self.id:x} title={self.title()!r} inner={self.inner()} "
                f"decorated={self.decorated()} state={sorted(self.net_wm_state())}"
            )
        return f"0x{self.id:x} (gone)"


class WindowWatcher:
    """Records each change of the window manager's client list and of the
    active window, with monotonic timestamps, as xprop -spy reports them."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.clients = []  # [(t, (wid, ...))]
        self.active = []  # [(t, wid or None)]
        self._lock = threading.Lock()
        self._proc = desktop.spawn(
            # Line-buffered: a pipe would hold the lines back.
            ["stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW"],
            name=f"xprop-spy-{uuid.uuid4().hex[:6]}",
            capture=False,
            stdout=subprocess.PIPE,
        )
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        for raw in self._proc.popen.stdout:
            t = time.monotonic()
            # "_NET_CLIENT_LIST(WINDOW): window id # 0x400003, 0x400007"
            line = raw.decode(errors="replace")
            name, _, value = line.partition("#")
            ids = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", value)]
            with self._lock:
                if name.startswith("_NET_CLIENT_LIST"):
                    self.clients.append((t, tuple(ids)))
                elif name.startswith("_NET_ACTIVE_WINDOW"):
                    self.active.append((t, ids[0] if ids and ids[0] else None))

    def client_history(self):
        with self._lock:
            return list(self.clients)

    def first_listed(self, wid):
        """When `wid` first appeared in the client list, or None."""
        return next((t for t, ids in self.client_history() if wid in ids), None)

    def first_unlisted_after(self, wid, since):
        """When `wid` was first missing from the client list after `since`."""
        return next((t for t, ids in self.client_history() if t > since and wid not in ids), None)

    def ever_listed(self):
        seen = []
        for _, ids in self.client_history():
            seen.extend(i for i in ids if i not in seen)
        return seen

    def stop(self):
        self._proc.stop(timeout=2)
        self._thread.join(timeout=2)
        self._proc.popen.stdout.close()


def _send_wm_state(display, wid, action, atom):
    """A _NET_WM_STATE client message to the root window (EWMH), through libX11."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [
            ("type", ctypes.c_int),
            ("serial", ctypes.c_ulong),
            ("send_event", ctypes.c_int),
            ("display", ctypes.c_void_p),
            ("window", ctypes.c_ulong),
            ("message_type", ctypes.c_ulong),
            ("format", ctypes.c_int),
            ("data", ctypes.c_long * 5),
        ]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError(f"cannot open display {display}")
    try:
        event = Event()
        msg = event.xclient
        msg.type = 33  # ClientMessage
        msg.send_event = 1
        msg.window = wid
        msg.message_type = x11.XInternAtom(dpy, b"_NET_WM_STATE", 0)
        msg.format = 32
        msg.data[0] = action  # 0 remove, 1 add
        msg.data[1] = x11.XInternAtom(dpy, f"_NET_WM_STATE_{atom}".encode(), 0)
        msg.data[2] = 0
        msg.data[3] = 1  # from a normal application
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, mask, ctypes.byref(event))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


# --- the desktop ------------------------------------------------------------

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <!-- "Frame" would take in the client area too, and there openbox keeps
         the press to itself: in "Client" it passes it on to the window. -->
    <context name="Client Titlebar Top Bottom Left Right TLCorner TRCorner BLCorner BRCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>

    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Top Bottom Left Right TLCorner TRCorner BLCorner BRCorner">
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Maximize"><mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind></context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
  </mouse>
</openbox_config>
"""


# A unix socket's path holds 107 bytes at most, and the sockets of the
# private session and accessibility buses lie in the runtime folder: the
# root's name is a fresh short one whatever the test's name (artifacts keep
# that), under /tmp when the temporary folder given is too deep for it.
SOCKET_PATH_MAX = 107
ROOT_PREFIX = "vq-e2e-"
BUS_SOCKET = "runtime/bus"
LONGEST_SOCKET = "runtime/at-spi2-socket-4194304"  # an accessible program's, by its pid


def _short_root():
    base = tempfile.gettempdir()
    # mkdtemp adds 8 characters to the prefix.
    longest = len(os.fsencode(base)) + len(f"/{ROOT_PREFIX}12345678/{LONGEST_SOCKET}")
    return Path(tempfile.mkdtemp(prefix=ROOT_PREFIX, dir=base if longest <= SOCKET_PATH_MAX else "/tmp"))


class Workspace:
    """Private folders (HOME, XDG folders, TMPDIR) and the processes started
    in them. close() stops the processes and removes the folders; when
    E2E_ARTIFACTS_DIR is set it first keeps the logs there under the name."""

    def __init__(self, name="e2e"):
        self.name = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
        self.procs = []
        self.root = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        self.root = _short_root()
        self.home = self.root / "home"
        self.data_home = self.home / ".local" / "share"
        self.config_home = self.home / ".config"
        self.cache_home = self.home / ".cache"
        self.runtime_dir = self.root / "runtime"
        self.tmpdir = self.root / "tmp"
        self.logs = self.root / "logs"
        for d in (self.data_home, self.config_home, self.cache_home, self.tmpdir, self.logs):
            d.mkdir(parents=True)
        self.runtime_dir.mkdir(mode=0o700)
        self.marker = uuid.uuid4().hex
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_CACHE_HOME": str(self.cache_home),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "TMPDIR": str(self.tmpdir),
            "LANG": "C.UTF-8",
            MARKER_VAR: self.marker,
        }

    def close(self):
        if self.root is None:
            return
        artifacts = os.environ.get("E2E_ARTIFACTS_DIR")
        self._before_stop(bool(artifacts))
        for proc in reversed(self.procs):
            with contextlib.suppress(Exception):
                proc.stop(timeout=3)
        for pid in _marked_pids(self.marker):
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.kill(pid, signal.SIGKILL)
        if artifacts:
            self._keep_artifacts(Path(artifacts) / self.name)
        shutil.rmtree(self.root, ignore_errors=True)
        self.root = None

    def _before_stop(self, keeping_artifacts):
        pass

    def _keep_artifacts(self, dest):
        try:
            shutil.rmtree(dest, ignore_errors=True)
            dest.mkdir(parents=True)
            shutil.copytree(self.logs, dest / "logs", dirs_exist_ok=True)
            for src, sub in ((self.data_home, "data"), (self.tmpdir, "tmp")):
                for f in src.rglob("*"):
                    if f.is_file() and f.stat().st_size < 4 << 20 and f.suffix in (
                        ".log", ".txt", ".json", ".jsonl", ".png"
                    ):
                        target = dest / sub / f.relative_to(src)
                        target.parent.mkdir(parents=True, exist_ok=True)
                        shutil.copy2(f, target)
        except Exception as e:
            print(f"artifacts not kept in {dest}: {e!r}", file=sys.stderr)

    def install_url_recorder(self):
        """Makes a recording stand-in the desktop's default handler of web
        and mail links, so that no real browser ever starts: each URL it is
        given becomes a line of the file returned."""
        record = self.root / "opened-urls.txt"
        recorder = self.root / "record-url.sh"
        recorder.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{record}'\n")
        recorder.chmod(0o755)
        applications = self.data_home / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / "vq-test-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\n"
            "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n")
        (self.config_home / "mimeapps.list").write_text(
            "[Default Applications]\n"
            + "".join(f"x-scheme-handler/{s}=vq-test-recorder.desktop\n" for s in ("http", "https", "mailto")))
        return record

    def spawn(self, argv, name, env=None, pass_fds=(), capture=True, stdout=None):
        """Starts a child with the workspace's environment (plus `env`)."""
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        if capture:
            proc = Proc(argv, full_env, name, self.logs, pass_fds=pass_fds)
        else:
            proc = _PipedProc(argv, full_env, name, stdout)
        self.procs.append(proc)
        return proc

    def run(self, argv, timeout=30, env=None):
        """Runs a command to its end: (exit code, stdout, stderr). Raises
        TimeoutError, after killing its process group, when it outlasts
        `timeout`."""
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        p = subprocess.Popen(
            ["setpriv", "--pdeathsig", "KILL", "--", *argv],
            env=full_env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            start_new_session=True,
        )
        try:
            out, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(p.pid, signal.SIGKILL)
            out, err = p.communicate()
            raise TimeoutError(
                f"{' '.join(argv)} still running after {timeout:g} s; stderr: "
                f"{err.decode(errors='replace')[-2000:]}"
            ) from None
        return p.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def start_bus(self):
        """A private session bus, its socket in the runtime folder."""
        read_fd, write_fd = os.pipe()
        try:
            self.spawn(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={self.root / BUS_SOCKET}", f"--print-address={write_fd}"],
                name="dbus",
                pass_fds=(write_fd,),
            )
            os.close(write_fd)
            write_fd = None
            address = _read_line_from_fd(read_fd, 30, "dbus-daemon to print its address")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def gdbus(self, *args, timeout=10):
        """gdbus on the private session bus: (exit code, stdout, stderr)."""
        return self.run(["gdbus", *args], timeout=timeout)


class Desktop(Workspace):
    """A Workspace with its own Xvfb display, openbox and session bus."""

    def __init__(self, name="e2e", size=(1920, 1080), window_manager=True, session_bus=True, accessibility=False):
        super().__init__(name)
        self.size = size
        self.with_wm = window_manager
        self.with_bus = session_bus
        # GTK puts its programs on the accessibility bus (started on demand
        # through the session bus) unless told not to.
        self.with_accessibility = accessibility
        self.display = None

    def start(self):
        super().start()
        self.env.update({"GDK_BACKEND": "x11", "GSETTINGS_BACKEND": "memory"})
        if not self.with_accessibility:
            self.env["NO_AT_BRIDGE"] = "1"
        self._start_xvfb()
        if self.with_bus:
            self.start_bus()
        if self.with_wm:
            self._start_wm()

    def _before_stop(self, keeping_artifacts):
        if keeping_artifacts and self.display:
            with contextlib.suppress(Exception):
                self.screenshot(self.logs / "last-screen.png")

    def _start_xvfb(self):
        # Servers starting together now and then fail to compile their keymap
        # and end at once; a server that ended before it chose a display is
        # started again, a few times.
        attempts = 3
        for attempt in range(1, attempts + 1):
            proc, number = self._spawn_xvfb(f"xvfb-{attempt}" if attempt > 1 else "xvfb")
            if number is not None:
                break
        else:
            raise HarnessError(f"Xvfb ended {attempts} times at start: {proc.stderr()[-2000:]}")
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display
        wait_until(lambda: self.x(["xdpyinfo"], check=False, quiet=True), 30, "the X display to answer")

    def _spawn_xvfb(self, name):
        """A new Xvfb and the display it chose, or None when it ended first."""
        read_fd, write_fd = os.pipe()
        try:
            w, h = self.size
            proc = self.spawn(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24",
                 "-nolisten", "tcp", "-noreset"],
                name=name,
                pass_fds=(write_fd,),
            )
            os.close(write_fd)
            write_fd = None
            try:
                number = _read_line_from_fd(read_fd, 20, "Xvfb to choose a display")
            except HarnessError:
                proc.wait(5)
                return proc, None
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        if not proc.running:
            return proc, None
        return proc, number

    def _start_wm(self):
        rc = self.config_home / "openbox" / "rc.xml"
        rc.parent.mkdir(parents=True)
        rc.write_text(OPENBOX_RC)
        wm = self.spawn(["openbox", "--sm-disable", "--config-file", str(rc)], name="openbox")

        def wm_ready():
            if not wm.running:
                raise HarnessError(f"openbox ended: {wm.stderr()[-2000:]}")
            out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id" in out

        wait_until(wm_ready, 30, "openbox to manage the screen")

    def x(self, argv, check=True, quiet=False, timeout=10):
        """Runs an X client tool on this display; its stdout."""
        p = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        if check and p.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
        if quiet:
            return p.returncode == 0
        return p.stdout.decode(errors="replace")

    # windows --------------------------------------------------------------

    def client_list(self):
        """Windows the window manager manages (mapped, minimized included)."""
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        return [Window(self, int(v, 16)) for v in re.findall(r"0x[0-9a-fA-F]+", out.partition("#")[2])]

    def stacking(self):
        """The managed windows from the bottom of the stack to its top."""
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [Window(self, int(v, 16)) for v in re.findall(r"0x[0-9a-fA-F]+", out.partition("#")[2])]

    def active_window(self):
        out = self.x(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        ids = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out.partition("#")[2])]
        return Window(self, ids[0]) if ids and ids[0] else None

    def search(self, title=None, wm_class=None, pid=None, only_visible=False):
        """Windows matching all given criteria (title and class as regular
        expressions), unmapped ones included unless `only_visible`."""
        argv = ["xdotool", "search"]
        if only_visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--pid", str(pid)]
        criteria = []
        if title is not None:
            criteria += ["--name", title]
        if wm_class is not None:
            criteria += ["--class", wm_class]
        if len(criteria) > 2:
            argv.append("--all")
        if not criteria and pid is None:
            criteria = ["--name", ""]
        out = self.x(argv + criteria, check=False)
        return [Window(self, int(v)) for v in out.split()]

    def managed_windows(self, pid=None):
        """Managed windows, of process `pid` when given; windows destroyed
        meanwhile left out."""
        return [w for w, _ in self.managed_with_props(pid)]

    def managed_with_props(self, pid=None):
        """[(window, its properties read in one go)] of the managed windows."""
        found = []
        for w in self.client_list():
            with contextlib.suppress(WindowGone):
                props = w.props()
                if pid is None or _pid_of(props) == pid:
                    found.append((w, props))
        return found

    def wait_for_window(self, predicate, timeout=20, what="a window", pid=None):
        """The first managed window for which predicate(window) holds."""
        def find():
            for w in self.managed_windows(pid):
                with contextlib.suppress(WindowGone):
                    if predicate(w):
                        return w
            return None

        return wait_until(find, timeout, what)

    def watch_windows(self):
        return WindowWatcher(self)

    # input and output ---------------------------------------------------

    def screenshot(self, path):
        path = Path(path)
        self.x(["import", "-window", "root", str(path)], timeout=20)
        return path

    def pixel(self, x, y, image=None):
        """(r, g, b) at a point of the screen, or of a screenshot file."""
        source = ["convert", str(image)] if image else ["import", "-window", "root"]
        out = self.x([*source, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], timeout=20)
        m = re.search(r"#([0-9A-Fa-f]{6})", out.splitlines()[-1])
        if not m:
            raise HarnessError(f"no pixel at {x},{y}: {out!r}")
        return tuple(int(m.group(1)[i : i + 2], 16) for i in (0, 2, 4))

    def colour_counts(self, rect):
        """{(r, g, b): number of pixels} of the screen inside `rect`."""
        out = self.x(["import", "-window", "root", "-crop", f"{rect.width}x{rect.height}+{rect.x}+{rect.y}",
                      "-depth", "8", "txt:-"], timeout=20)
        return collections.Counter(
            tuple(int(c[i : i + 2], 16) for i in (0, 2, 4)) for c in re.findall(r"#([0-9A-Fa-f]{6})", out))

    def colours(self, rect):
        """The set of (r, g, b) colours that the screen shows inside `rect`."""
        return set(self.colour_counts(rect))

    def wait_for_pixel(self, x, y, colour, timeout=10):
        """Waits until the screen shows `colour` at x, y (painting lags behind
        the events that tests wait for)."""
        seen = []

        def matches():
            seen.append(self.pixel(x, y))
            return seen[-1] == tuple(colour)

        try:
            wait_until(matches, timeout, f"colour {colour} at {x},{y}", interval=0.1)
        except TimeoutError as e:
            raise TimeoutError(f"{e}; last seen {seen[-1] if seen else None}") from None

    def move_pointer_away(self):
        """Parks the pointer in the screen's top left corner, off the centred
        windows, so that no hover effect changes what a test looks at."""
        self.x(["xdotool", "mousemove", "0", "0"])

    def key(self, *keys, delay_ms=30):
        """Key presses (xdotool names, "ctrl+q") to the focused window, through XTEST."""
        self.x(["xdotool", "key", "--delay", str(delay_ms), *keys])

    def type_text(self, text, delay_ms=20):
        self.x(["xdotool", "type", "--delay", str(delay_ms), text])

    def click(self, x, y, button=1):
        # No --sync: it waits for ever when the pointer is already there. The
        # server handles the XTEST move and click in order anyway.
        self.x(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    def activate(self, window):
        self.x(["xdotool", "windowactivate", "--sync", str(window.id)], timeout=10)

    def focus(self, window, timeout=30, what="the window to take the focus"):
        """Activates `window` and waits until it has the focus. A window that
        maps meanwhile takes the focus away: the ask is then made again."""

        def focused():
            if self.active_window() == window:
                return True
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.x(["xdotool", "windowactivate", str(window.id)], check=False, timeout=5)
            return False

        wait_until(focused, timeout, what, interval=0.2)

    def set_geometry(self, window, x=None, y=None, width=None, height=None):
        """Moves and resizes a client window as a user would through the WM."""
        if width is not None and height is not None:
            self.x(["xdotool", "windowsize", "--sync", str(window.id), str(width), str(height)])
        if x is not None and y is not None:
            self.x(["xdotool", "windowmove", "--sync", str(window.id), str(x), str(y)])

    def set_state(self, window, add=(), remove=()):
        """Asks the window manager to add or remove _NET_WM_STATE atoms
        (without prefix), as a pager or a keyboard shortcut would."""
        for action, atoms in ((1, add), (0, remove)):
            for atom in atoms:
                _send_wm_state(self.display, window.id, action, atom)

    def accessibles(self, pid):
        """What the accessibility bus shows of process `pid`, web content
        included: [{"window", "role", "name", "states"}], empty while it shows
        nothing (or the look took too long on a busy machine)."""
        try:
            rc, out, _ = self.run([PYTHON, str(A11Y_PROBE), str(pid)], timeout=30)
        except TimeoutError:
            return []
        return [json.loads(line) for line in out.splitlines() if line] if rc == 0 else []


class WaylandDesktop(Workspace):
    """A Workspace with its own headless weston compositor and session bus:
    GTK programs in it speak Wayland, with no X server to fall back on.
    Nothing here reads or drives windows (Wayland lets no other client see
    them): tests watch logs, requests, second launches and the bus."""

    def __init__(self, name="e2e", size=(1920, 1080)):
        super().__init__(name)
        self.size = size
        self.wayland_display = None

    def start(self):
        super().start()
        self.env.update({"GDK_BACKEND": "wayland", "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
        self._start_weston()
        self.start_bus()

    def _start_weston(self):
        # The socket lies in this workspace's own runtime folder; its name
        # is unique all the same, so that no client could reach another's.
        self.wayland_display = f"wayland-{self.marker[:8]}"
        w, h = self.size
        weston = self.spawn(
            ["weston", "--backend=headless-backend.so", "--no-config", "--idle-time=0",
             f"--socket={self.wayland_display}", f"--width={w}", f"--height={h}"],
            name="weston",
        )
        self.env["WAYLAND_DISPLAY"] = self.wayland_display
        path = str(self.runtime_dir / self.wayland_display)

        def listening():
            if not weston.running:
                raise HarnessError(f"weston ended: {weston.stderr()[-2000:]}")
            with contextlib.closing(socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)) as probe:
                try:
                    probe.connect(path)
                except OSError:
                    return False
                return True

        wait_until(listening, 30, "weston to listen")


class _PipedProc(Proc):
    """A child whose stdout the harness reads itself."""

    def __init__(self, argv, env, name, stdout):
        self.name = name
        self.argv = list(argv)
        self.stdout_path = self.stderr_path = None
        self.popen = subprocess.Popen(
            ["setpriv", "--pdeathsig", "KILL", "--", *self.argv],
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=stdout,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        self.pid = self.popen.pid


# --- the sample web application ---------------------------------------------


class SampleServer:
    """tests/fixtures/sample_server.py in a workspace, with its control port."""

    def __init__(self, workspace, port=0, mode="normal", delay_ms=0, name="server"):
        """`name` keeps the request logs of two servers of one test apart."""
        self.log_path = workspace.logs / f"{name}-requests.jsonl"
        ready = workspace.root / f"server-{uuid.uuid4().hex[:6]}.ready"
        self.proc = workspace.spawn(
            [PYTHON, str(SAMPLE_SERVER), "--port", str(port), "--control-port", "0",
             "--log", str(self.log_path), "--ready-file", str(ready), "--mode", mode,
             "--delay-ms", str(delay_ms)],
            name="sample-server",
        )

        def is_ready():
            if not self.proc.running:
                raise HarnessError(f"sample server ended: {self.proc.stderr()[-2000:]}")
            return ready.exists()

        wait_until(is_ready, 15, "the sample server to listen")
        status = json.loads(ready.read_text())
        self.port = status["port"]
        self.control = f"http://127.0.0.1:{status['control_port']}"
        self.base_url = f"http://localhost:{self.port}"
        self._opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def _call(self, method, path, body=None):
        req = urllib.request.Request(self.control + path, data=body, method=method)
        with self._opener.open(req, timeout=10) as resp:
            return resp.read()

    def status(self):
        return json.loads(self._call("GET", "/status"))

    def set_mode(self, mode=None, delay_ms=None):
        body = {k: v for k, v in (("mode", mode), ("delay_ms", delay_ms)) if v is not None}
        return json.loads(self._call("POST", "/mode", json.dumps(body).encode()))

    def requests(self):
        text = self._call("GET", "/log").decode()
        return [json.loads(line) for line in text.splitlines() if line.strip()]

    def events(self, name):
        """The queries (parsed) of the /__event beacons named `name` that the
        sample pages sent, in order."""
        found = []
        for r in self.requests():
            url = urllib.parse.urlsplit(r["path"])
            query = urllib.parse.parse_qs(url.query)
            if url.path == "/__event" and query.get("name") == [name]:
                found.append(query)
        return found

    def clear_log(self):
        self._call("POST", "/log/clear", b"")

    def wait_for_request(self, predicate, timeout=20, what="a request"):
        return wait_until(lambda: next((r for r in self.requests() if predicate(r)), None),
                          timeout, what, interval=0.1)

    def stop(self):
        return self.proc.stop()


# --- the shell --------------------------------------------------------------

APP_TITLE = "Quorvanta E-Invoice"


class Shell:
    """The shell binary (or any application with the same habits: single
    instance under `app_id`, its log in the data folder) on a desktop."""

    def __init__(self, desktop, binary, args=(), name="shell", env=None, app_id=IDENTIFIER):
        self.desktop = desktop
        self.binary = [str(b) for b in binary] if isinstance(binary, (list, tuple)) else [str(binary)]
        self.app_id = app_id
        self.bus_path = "/" + app_id.replace(".", "/").replace("-", "_")
        self.data_dir = desktop.data_home / app_id
        self.log_path = self.data_dir / "vq-desktop.log"
        self.session_file = self.data_dir / "last-session.txt"
        self.panic_log = desktop.tmpdir / "quorvanta-einvoice-desktop-panic.log"
        self.proc = desktop.spawn([*self.binary, *args], name=name, env=env)
        self.pid = self.proc.pid

    @property
    def running(self):
        return self.proc.running

    def log_lines(self):
        try:
            text = self.log_path.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return []
        return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n") if text else []

    def _check_alive(self):
        if not self.running:
            raise HarnessError(
                f"the shell ended with exit code {self.proc.poll()}; stderr:\n{self.proc.stderr()[-3000:]}"
            )

    def wait_for_log(self, line=None, pattern=None, timeout=30, start=0):
        """Index of the first log line (from `start`) equal to `line` or
        matching the regular expression `pattern`."""
        regex = re.compile(pattern) if pattern else None

        def found():
            for i, text in enumerate(self.log_lines()[start:], start):
                if (line is not None and text == line) or (regex and regex.search(text)):
                    return i + 1  # truthy also for index 0
            self._check_alive()
            return None

        try:
            return wait_until(found, timeout, f"log line {line or pattern!r}") - 1
        except TimeoutError as e:
            raise TimeoutError(f"{e}; the log holds:\n" + "\n".join(self.log_lines()[-30:])) from None

    def windows(self):
        """The shell's managed (mapped) windows."""
        return self.desktop.managed_windows(pid=self.pid)

    def all_windows(self):
        """Every toplevel X window of the shell, mapped or not (GDK's hidden
        client-leader window, which has no window type, left out)."""
        found = []
        for w in self.desktop.search(pid=self.pid):
            with contextlib.suppress(WindowGone):
                if "_NET_WM_WINDOW_TYPE" in w.props():
                    found.append(w)
        return found

    def _classified(self):
        """[(window, decorated)] of the shell's managed windows, each window's
        properties read in one go (a window destroyed between two reads
        would look decorated)."""
        return [(w, _decorated_of(p)) for w, p in self.desktop.managed_with_props(self.pid)]

    def popup_menus(self):
        """The shell's pop-up menus that show (the web view's own context
        menu among them)."""
        found = []
        for w in self.all_windows():
            with contextlib.suppress(WindowGone):
                kind = w.props().get("_NET_WM_WINDOW_TYPE", ("", ""))[1]
                if "POPUP_MENU" in kind and w.viewable():
                    found.append(w)
        return found

    def splash(self):
        """The mapped frameless window, or None."""
        return next((w for w, decorated in self._classified() if not decorated), None)

    def main_window(self):
        """The mapped decorated window, or None."""
        return next((w for w, decorated in self._classified() if decorated), None)

    def wait_for_main(self, timeout=30):
        def shown():
            self._check_alive()
            return self.main_window()

        return wait_until(shown, timeout, "the main window to show")

    def wait_for_swap(self, timeout=30):
        """Waits until the splash is gone and the main window shows."""
        def swapped():
            self._check_alive()
            windows = self._classified()
            if any(not decorated for _, decorated in windows):
                return None
            return next((w for w, decorated in windows if decorated), None)

        return wait_until(swapped, timeout, "the splash to give way to the main window")

    def second_launch(self, args=(), timeout=40):
        """Runs the binary again in the same session: (exit code, stdout, stderr)."""
        return self.desktop.run([*self.binary, *args], timeout=timeout)

    def quit(self, timeout=15):
        """Ends the shell the gentlest way it offers; returns how.

        Tries the application's exported quit action on the session bus, then
        SIGTERM, then SIGKILL.
        """
        if not self.running:
            return "already ended"
        action = self._quit_action()
        if action:
            self.desktop.gdbus("call", "--session", "--dest", self.app_id, "--object-path",
                               self.bus_path, "--method", "org.gtk.Actions.Activate", action, "[]", "{}")
            with contextlib.suppress(TimeoutError):
                self.proc.wait(timeout)
                return f"action {action}"
        self.proc.signal(signal.SIGTERM)
        with contextlib.suppress(TimeoutError):
            self.proc.wait(timeout)
            return "SIGTERM"
        self.proc.stop(timeout=2)
        return "SIGKILL"

    def _quit_action(self):
        rc, out, _ = self.desktop.gdbus("call", "--session", "--dest", self.app_id, "--object-path",
                                        self.bus_path, "--method", "org.gtk.Actions.List")
        if rc != 0:
            return None
        names = re.findall(r"'([^']*)'", out)
        if "quit" in names:
            return "quit"
        return next((n for n in names if n.endswith("quit")), None)


# --- test scripts -------------------------------------------------------------

SCREEN = Rect(0, 0, 1920, 1080)


def _take_option(name):
    """Removes `name VALUE` from sys.argv; the value or None."""
    if name not in sys.argv[1:]:
        return None
    i = sys.argv.index(name)
    value = sys.argv[i + 1] if i + 1 < len(sys.argv) else None
    del sys.argv[i : i + 2]
    return value


def shell_binary_or_skip():
    """The shell binary from --bin PATH or QUORVANTA_BIN; exits with the skip
    code (77) and says why when it is missing or built for another web URL."""
    binary = _take_option("--bin") or os.environ.get("QUORVANTA_BIN")
    script = Path(sys.argv[0]).name
    if not binary:
        print(f"SKIP {script}: no shell binary (the quorvanta-einvoice-desktop target is not "
              "built in this tree; set QUORVANTA_BIN or pass --bin)", flush=True)
        sys.exit(SKIP)
    if not os.access(binary, os.X_OK):
        print(f"SKIP {script}: shell binary {binary} does not exist yet (build the "
              "quorvanta-einvoice-desktop target first)", flush=True)
        sys.exit(SKIP)
    url = urllib.parse.urlsplit(WEB_URL)
    if url.scheme != "http" or url.hostname not in ("localhost", "127.0.0.1") or url.path not in ("", "/"):
        print(f"SKIP {script}: the shell is built for {WEB_URL}; these tests serve the sample "
              "application on loopback: configure with -DQUORVANTA_WEB_URL=http://localhost:5173",
              flush=True)
        sys.exit(SKIP)
    return binary


def web_port():
    return urllib.parse.urlsplit(WEB_URL).port or 80


class ShellTest(unittest.TestCase):
    """A desktop and the sample application on the shell's web URL per test."""

    binary = None  # set by shell_main()
    accessibility = False  # the desktop's programs on the accessibility bus
    base = WEB_URL.rstrip("/")
    sign_in = WEB_URL.rstrip("/") + "/en/sign-in"

    def make_desktop(self, name):
        return Desktop(name, accessibility=self.accessibility)

    def setUp(self):
        self.desktop = self.make_desktop(self.id().rsplit(".", 1)[-1])
        self.desktop.__enter__()
        self.addCleanup(self.desktop.close)
        self.server = SampleServer(self.desktop, port=web_port())

    def start_shell(self, name="shell", **kwargs):
        return Shell(self.desktop, self.binary, name=name, **kwargs)

    def page_requests(self, path=None):
        """Requests of the web view (documents and sub-resources), not of the
        shell's own health check: those carry a browser user agent."""
        return [
            r for r in self.server.requests()
            if (r.get("user_agent") or "").startswith("Mozilla/") and (path is None or r["path"] == path)
        ]

    def start_on(self, path, wait_for_page=True):
        """The shell started on `path` of the sample app (as its last page),
        once its main window is shown and, unless told not to, the page has
        loaded."""
        session = self.desktop.data_home / IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True, exist_ok=True)
        session.write_text(self.base + path)
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        if wait_for_page:
            self.wait_for_page(shell, self.base + path)
        return shell, main

    def wait_for_page(self, shell, url, start=0, timeout=30):
        """Index of the "Finished" page-load line of `url` in the shell log."""
        return shell.wait_for_log(f"[vq-desktop] Page load event: Finished, url: {url}", start=start,
                                  timeout=timeout)

    def start_notification_service(self):
        """python3-dbusmock's notification daemon on the test's own bus; it
        says it reads body markup, as most desktops' services do. Returns
        the path of its log of calls."""
        log = self.desktop.tmpdir / "notifications.log"
        self.desktop.spawn(["/usr/bin/python3", "-m", "dbusmock", "--session", "-t",
                            "notification_daemon", "-l", str(log)], name="notifications")

        def owned():
            code, out, _ = self.desktop.gdbus(
                "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                "org.freedesktop.Notifications")
            return code == 0 and "true" in out

        wait_until(owned, 30, "the notification service on the bus")
        return log

    def links(self, path, server=None):
        """Where the page at `path` (with its query) of the sample application
        (or of `server`) shows its links and its elements with an id, in the
        main window's client area: {href or #id: (x, y, w, h)}."""
        server = server or self.server

        def reported():
            found = [q for q in server.events("layout") if q["path"] == [path]]
            return found[-1] if found else None

        query = wait_until(reported, 30, f"the layout of {path}")
        # The page fills the window below its menu bar.
        _, inner_height, _, outer_height = json.loads(query["viewport"][0])
        top = outer_height - inner_height
        return {key: (x, y + top, width, height)
                for key, (x, y, width, height) in json.loads(query["links"][0]).items()}

    def click(self, main, box, button=1):
        """A click in the middle of `box` of the main window's client area."""
        x, y, width, height = box
        inner = main.inner()
        self.desktop.click(int(inner.x + x + width / 2), int(inner.y + y + height / 2), button=button)

    def press_in_page(self, shell, main, key):
        """A key press into the main window's page (the sample application's
        single-key shortcuts)."""
        inner = main.inner()
        # A click on the blank foot of the page puts the keyboard focus into
        # the web view, as a user's would.
        self.desktop.click(inner.x + 10, inner.y + inner.height - 10)
        self.desktop.key(key)


class WaylandShellTest(ShellTest):
    """ShellTest on a WaylandDesktop: only what needs no X server applies."""

    def make_desktop(self, name):
        return WaylandDesktop(name)


def shell_main():
    """main() of a script that runs the shell: skips without a binary."""
    ShellTest.binary = shell_binary_or_skip()
    main()


def main():
    """unittest's main, for the test scripts; exits with the skip code when
    every test skipped, so that ctest reports them as not run."""
    program = unittest.main(module="__main__", verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        for test, reason in result.skipped:
            print(f"SKIP {test.id()}: {reason}", flush=True)
        sys.exit(SKIP)
    sys.exit(0)
