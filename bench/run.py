#!/usr/bin/python3
"""What the shell costs over the web view it wraps.

    bench/run.py [--build DIR] [--no-build] [--rounds N] [--quick]

Builds the shell (for the development origin) and a bare GTK + WebKitGTK
window program of ours (bench/bare_webview.cpp), starts its own Xvfb and
session bus, serves one generated page of about 300 KB (HTML, CSS and a JS
bundle that renders a table) on loopback at the development origin, and runs
both side by side, interleaved, after warm-up runs:

  start      process start to the page's load beacon, to the page becoming
             visible (its window mapped) and to its first frame on screen
  PSS        summed over the UI process and its WebKit processes, a settle
             time after the window showed
  idle CPU   over 60 s after that (the shell probes its server every 15 s)
  probes     connections and bytes the server saw in that minute from
             anything but the page
  round trip 2,000 awaited page-to-native calls, p50 and p99 of the mean
             call in blocks of 20 (the page's clock ticks in whole
             milliseconds): the shell's commands vs the bare program's
             script message handler

and prints one table of medians (min-max) and ratios to bare. Standard
library only. --quick runs one short round of everything (what CI runs, so
that the script cannot rot); its figures mean nothing.
"""

import argparse
import contextlib
import http.server
import json
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
DEV_ORIGIN = "http://localhost:5173"
PORT = 5173
IDENTIFIER = "example.quorvanta.einvoice.desktop"
SHELL_COMMANDS = ("deep-link.get_current", "vq_take_pending_deep_link")

# --- the page -----------------------------------------------------------------


def generate_page():
    """(html, css, js): about 300 KB in all, the same bytes every run."""
    rng = random.Random(15)
    customers = [f"Customer {i:03d} L.L.C." for i in range(120)]
    invoices = [{
        "id": f"INV-{2026_00000 + i}",
        "customer": rng.choice(customers),
        "issued": f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
        "net": round(rng.uniform(50, 90000), 2),
        "vat": 0.05,
        "status": rng.choice(["draft", "sent", "accepted", "rejected", "paid"]),
        "lines": [{"sku": f"SKU-{rng.randint(1000, 9999)}", "qty": rng.randint(1, 40),
                   "price": round(rng.uniform(1, 900), 2)} for _ in range(3)],
    } for i in range(900)]
    css = "\n".join(
        [":root{--bg:#f6f8fc;--fg:#0f172a;--accent:#4f7cff}",
         "body{margin:0;font:14px system-ui,sans-serif;background:var(--bg);color:var(--fg)}",
         "table{border-collapse:collapse;width:100%}td,th{padding:4px 8px;border-bottom:1px solid #dde}",
         "th{text-align:left;position:sticky;top:0;background:#fff}"]
        + [f".u{i}{{margin:{i % 7}px {i % 5}px;padding:{i % 3}px;color:#{(i * 2654435761) % 0xFFFFFF:06x};"
           f"border-radius:{i % 9}px}} .u{i}:hover{{opacity:.{i % 9 + 1}}}" for i in range(420)]
    )
    script = """
(function () {
  'use strict';
  var DATA = %s;
  var params = new URLSearchParams(location.search);
  document.documentElement.setAttribute('data-quorvanta-shell', '1');
  function beacon(kind, extra) {
    var q = new URLSearchParams(extra || {});
    q.set('kind', kind);
    fetch('/beacon?' + q.toString(), { method: 'POST', keepalive: true }).catch(function () {});
  }
  function money(n) { return n.toFixed(2).replace(/\\B(?=(\\d{3})+(?!\\d))/g, ','); }
  function render() {
    var table = document.createElement('table');
    var head = table.createTHead().insertRow();
    ['Invoice', 'Customer', 'Issued', 'Net', 'VAT', 'Total', 'Status', 'Lines'].forEach(function (t) {
      var th = document.createElement('th'); th.textContent = t; head.appendChild(th);
    });
    var body = table.createTBody();
    DATA.slice(0, 400).forEach(function (inv, i) {
      var row = body.insertRow();
      row.className = 'u' + (i %% 420);
      var total = inv.net * (1 + inv.vat);
      [inv.id, inv.customer, inv.issued, money(inv.net), money(inv.net * inv.vat), money(total),
       inv.status, inv.lines.map(function (l) { return l.sku + ' x' + l.qty; }).join(', ')
      ].forEach(function (v) { row.insertCell().textContent = v; });
    });
    document.getElementById('app').appendChild(table);
  }
  function call(command) {
    var api = window.__DESKTOP__;
    if (api && api.core) return api.core.invoke(command);
    return window.webkit.messageHandlers.bench.postMessage('ping');
  }
  // WebKit's clock ticks in whole milliseconds, a call takes less: each
  // sample is the mean of a block of calls.
  function roundTrips(count, command) {
    var block = 20, samples = [], done = 0, start = performance.now();
    function next() {
      if (done && done %% block === 0) {
        var now = performance.now();
        samples.push((now - start) / block);
        start = now;
      }
      if (done === count) {
        samples.sort(function (a, b) { return a - b; });
        var at = function (q) { return samples[Math.min(samples.length - 1, Math.floor(q * samples.length))]; };
        return beacon('rt', { p50: at(0.5), p99: at(0.99), count: count });
      }
      done++;
      call(command).then(next, function (e) { beacon('rt-error', { error: String(e) }); });
    }
    next();
  }
  var shown = false;
  function whenVisible() {
    if (shown || document.visibilityState !== 'visible') return;
    shown = true;
    beacon('visible');
    requestAnimationFrame(function () { requestAnimationFrame(function () { beacon('frame'); }); });
    var count = Number(params.get('rt') || 0);
    if (count) setTimeout(function () { roundTrips(count, params.get('cmd') || ''); }, 500);
  }
  // The round trip runs on an empty page: painting the table takes cores of
  // its own and would be timed with the calls.
  if (!params.get('rt')) render();
  window.addEventListener('load', function () {
    beacon('load');
    whenVisible();
    document.addEventListener('visibilitychange', whenVisible);
  });
})();
""" % json.dumps(invoices, separators=(",", ":"))
    rows = "".join(
        f'<li class="u{i}"><a href="/en/invoices/{i}">Saved view {i}</a> — {rng.choice(customers)}</li>'
        for i in range(220))
    html = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Invoices — Quorvanta E-Invoice</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/assets/app.css"><script defer src="/assets/app.js"></script></head>
<body><header><h1>Invoices</h1><nav><ul>{rows}</ul></nav></header><main id="app"></main></body></html>
"""
    return html.encode(), css.encode(), script.encode()


# --- the server ---------------------------------------------------------------


class Counted:
    """A socket file that counts the bytes through it."""

    def __init__(self, raw, connection, field):
        self._raw, self._connection, self._field = raw, connection, field

    def _count(self, data):
        self._connection[self._field] += len(data)
        return data

    def read(self, *a):
        return self._count(self._raw.read(*a))

    def readline(self, *a):
        return self._count(self._raw.readline(*a))

    def write(self, data):
        self._connection[self._field] += len(data)
        return self._raw.write(data)

    def __getattr__(self, name):
        return getattr(self._raw, name)


class Site:
    """The page, its beacons and every connection the server saw."""

    def __init__(self):
        self.html, self.css, self.js = generate_page()
        self.lock = threading.Condition()
        self.beacons = []  # (monotonic time, query dict)
        self.connections = []  # dicts: start, bytes_in, bytes_out, requests [(path, user agent)]
        self.servers = []

    def size(self):
        return len(self.html) + len(self.css) + len(self.js)

    def start(self):
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def setup(self):
                super().setup()
                self.record = {"start": time.monotonic(), "bytes_in": 0, "bytes_out": 0, "requests": []}
                with site.lock:
                    site.connections.append(self.record)
                self.rfile = Counted(self.rfile, self.record, "bytes_in")
                self.wfile = Counted(self.wfile, self.record, "bytes_out")

            def log_message(self, *a):
                pass

            def do_POST(self):
                self.do_GET()

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                with site.lock:
                    self.record["requests"].append((url.path, self.headers.get("User-Agent", "")))
                    site.lock.notify_all()
                length = int(self.headers.get("Content-Length") or 0)
                if length:
                    self.rfile.read(length)
                if url.path == "/beacon":
                    query = dict(urllib.parse.parse_qsl(url.query))
                    with site.lock:
                        site.beacons.append((time.monotonic(), query))
                        site.lock.notify_all()
                    return self.reply(204, b"", "text/plain")
                if url.path == "/assets/app.css":
                    return self.reply(200, site.css, "text/css")
                if url.path == "/assets/app.js":
                    return self.reply(200, site.js, "text/javascript")
                if url.path == "/favicon.ico":
                    return self.reply(404, b"", "text/plain")
                return self.reply(200, site.html, "text/html; charset=utf-8")

            def reply(self, status, body, kind):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            class Server(http.server.ThreadingHTTPServer):
                address_family = family
                daemon_threads = True
                allow_reuse_address = True

                def handle_error(self, request, client_address):
                    if not isinstance(sys.exc_info()[1], ConnectionError):
                        super().handle_error(request, client_address)
            try:
                server = Server((host, PORT), Handler)
            except OSError as e:
                if family == socket.AF_INET6:
                    continue
                raise SystemExit(f"bench: port {PORT} on loopback is taken ({e})")
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.servers.append(server)

    def stop(self):
        for server in self.servers:
            server.shutdown()

    def clear(self):
        with self.lock:
            self.beacons.clear()
            self.connections.clear()

    def wait_for(self, kind, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for at, query in self.beacons:
                    if query.get("kind") == kind:
                        return at, query
                    if query.get("kind") == "rt-error":
                        raise RuntimeError(f"a page call failed: {query.get('error')}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no {kind!r} beacon within {timeout:g} s")
                self.lock.wait(left)

    def wait_for_request(self, timeout):
        """Whether a request of the page came within `timeout` s."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while not any(ua.startswith("Mozilla/") for c in self.connections for _, ua in c["requests"]):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.lock.wait(left)
            return True

    def other_traffic(self, since, until):
        """Connections opened in [since, until) that carried no page request:
        the shell's probes and health checks."""
        with self.lock:
            found = [c for c in self.connections if since <= c["start"] < until
                     and not any(ua.startswith("Mozilla/") for _, ua in c["requests"])]
        return (len(found), sum(c["bytes_in"] for c in found), sum(c["bytes_out"] for c in found),
                sum(len(c["requests"]) for c in found))


# --- processes ----------------------------------------------------------------


def descendants(pid):
    """pid and every live process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            with contextlib.suppress(OSError):
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
                ppid = int(stat[stat.rindex(")") + 2:].split()[1])
                children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def pss_kib(pids):
    total = 0
    for pid in pids:
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
    return total


def cpu_ticks(pids):
    """{pid: user and system clock ticks so far}"""
    ticks = {}
    for pid in pids:
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
            fields = stat[stat.rindex(")") + 2:].split()
            ticks[pid] = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks


class Session:
    """An Xvfb of the benchmark's own; a session bus per run."""

    def __init__(self, root):
        self.root = root
        self.procs = []
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(xvfb)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()

    def start_bus(self):
        """A session bus of its own for one run: what one run's programs
        started on it (activated services) cannot hold up the next."""
        read, write = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write}"],
                               pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        os.close(write)
        with os.fdopen(read) as f:
            return bus, f.readline().strip()

    def env(self, home, bus):
        for d in ("data", "config", "cache", "runtime", "tmp"):
            (home / d).mkdir(parents=True, exist_ok=True)
        (home / "runtime").chmod(0o700)
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_DATA_HOME": str(home / "data"),
            "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_CACHE_HOME": str(home / "cache"),
            "XDG_RUNTIME_DIR": str(home / "runtime"),
            "TMPDIR": str(home / "tmp"),
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": bus,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "GSETTINGS_BACKEND": "memory",
            "LANG": "C.UTF-8",
        }

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            with contextlib.suppress(subprocess.TimeoutExpired):
                p.wait(5)
            p.kill()


def stop_tree(proc):
    tree = descendants(proc.pid)
    with contextlib.suppress(ProcessLookupError):
        os.killpg(proc.pid, signal.SIGTERM)
    with contextlib.suppress(subprocess.TimeoutExpired):
        proc.wait(5)
    for pid in descendants(proc.pid) + tree:
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.kill(pid, signal.SIGKILL)
    with contextlib.suppress(subprocess.TimeoutExpired):
        proc.wait(5)
    bus = getattr(proc, "bus", None)
    if bus:
        tree += descendants(bus.pid)
        for pid in descendants(bus.pid):
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.kill(pid, signal.SIGKILL)
        bus.wait()
    # WebKit's helpers may outlive their parent by a moment.
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and any(os.path.exists(f"/proc/{p}") for p in tree):
        time.sleep(0.05)


# --- runs ---------------------------------------------------------------------


class Bench:
    def __init__(self, args, shell, bare):
        self.args, self.shell, self.bare = args, shell, bare
        self.root = Path(tempfile.mkdtemp(prefix="vq-bench-"))
        self.session = Session(self.root)
        self.site = Site()
        self.site.start()
        self.runs = 0

    def close(self):
        self.site.stop()
        self.session.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def launch(self, who, page, attempts=3):
        """`launch_once`, again when the program asked nothing of the server
        within a minute. Now and then, on a busy machine, a WebKit program
        here never starts its web process; that run tells nothing."""
        for attempt in range(attempts):
            proc, start = self.launch_once(who, page)
            if self.site.wait_for_request(60):
                return proc, start
            stop_tree(proc)
            print(f"  {who} asked nothing of the server within 60 s: launched again", flush=True)
        raise SystemExit(f"bench: {who} never asked for its page in {attempts} launches")

    def launch_once(self, who, page):
        """Starts `who` ("shell" or "bare") on a fresh home showing `page`."""
        self.runs += 1
        home = self.root / f"run{self.runs}"
        bus, address = self.session.start_bus()
        env = self.session.env(home, address)
        url = DEV_ORIGIN + page
        if who == "shell":
            if page != "/en/sign-in":  # the shell opens its last page
                session = home / "data" / IDENTIFIER / "last-session.txt"
                session.parent.mkdir(parents=True, exist_ok=True)
                session.write_text(url)
            argv = [str(self.shell)]
        else:
            argv = [str(self.bare), url]
        self.site.clear()
        start = time.monotonic()
        with open(home / "stderr", "wb") as err:
            proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err, start_new_session=True)
        proc.bus = bus
        proc.stderr_path = home / "stderr"
        proc.log_path = home / "data" / IDENTIFIER / "vq-desktop.log"
        return proc, start

    def wait_for(self, proc, kind, timeout):
        try:
            return self.site.wait_for(kind, timeout)
        except (TimeoutError, RuntimeError) as e:
            ended = proc.poll()
            with self.site.lock:
                heard = [q for _, q in self.site.beacons]
                heard += [c["requests"] for c in self.site.connections]
            for pid in descendants(proc.pid):
                with contextlib.suppress(OSError):
                    print(pid, Path(f"/proc/{pid}/cmdline").read_text().replace("\0", " "),
                          Path(f"/proc/{pid}/wchan").read_text(), file=sys.stderr)
            with contextlib.suppress(OSError):
                with socket.create_connection(("127.0.0.1", PORT), timeout=5) as probe:
                    probe.sendall(b"GET /x HTTP/1.0\r\n\r\n")
                    print("server answers:", probe.recv(100), file=sys.stderr)
            raise SystemExit(f"bench: {proc.args[0]}: {e}; beacons {heard}" +
                             (f" (it ended with {ended})" if ended is not None else "") +
                             "; its stderr:\n" + proc.stderr_path.read_text(errors="replace")[-3000:] +
                             ("\nits log:\n" + proc.log_path.read_text(errors="replace")[-3000:]
                              if proc.log_path.exists() else ""))

    def start_run(self, who):
        """Start, PSS, idle CPU and probe traffic of one launch."""
        a = self.args
        proc, start = self.launch(who, "/en/sign-in")
        try:
            figures = {}
            for kind in ("load", "visible", "frame"):
                at, _ = self.wait_for(proc, kind, 120)
                figures[f"start: {kind}"] = (at - start) * 1000
            time.sleep(a.settle)
            tree = descendants(proc.pid)
            figures["PSS"] = pss_kib(tree) / 1024
            idle_start, before = time.monotonic(), cpu_ticks(tree)
            time.sleep(a.idle)
            idle_end = time.monotonic()
            # New processes count from zero; one that ended took its ticks along.
            after = cpu_ticks(descendants(proc.pid))
            used = sum(t - before.get(pid, 0) for pid, t in after.items())
            figures["idle CPU"] = 100 * used / os.sysconf("SC_CLK_TCK") / (idle_end - idle_start)
            conns, bytes_in, bytes_out, requests = self.site.other_traffic(idle_start, idle_end)
            figures["probe connections"] = conns
            figures["probe bytes in"] = bytes_in
            figures["probe bytes out"] = bytes_out
            figures["probe requests"] = requests
            return figures
        finally:
            stop_tree(proc)

    def round_trip_run(self, who, command):
        page = f"/en/invoices?rt={self.args.calls}&cmd={urllib.parse.quote(command)}"
        proc, _ = self.launch(who, page)
        try:
            _, query = self.wait_for(proc, "rt", 120 + self.args.calls / 20)
            return float(query["p50"]), float(query["p99"])
        finally:
            stop_tree(proc)


def number(value):
    if float(value).is_integer() and abs(value) >= 10 or isinstance(value, int):
        return f"{value:.0f}"
    return f"{value:.3f}" if abs(value) < 10 else f"{value:.1f}"


def summarise(values):
    return statistics.median(values), min(values), max(values)


def print_table(results, budgets):
    """results: {metric: {"shell": [...], "bare": [...]}}"""
    rows = [("metric", "shell median (min-max)", "bare median (min-max)", "ratio", "budget")]
    for metric, sides in results.items():
        cells = [metric]
        medians = {}
        for who in ("shell", "bare"):
            values = sides.get(who)
            if not values:
                cells.append("-")
                continue
            med, lo, hi = summarise(values)
            medians[who] = med
            cells.append(f"{number(med)} ({number(lo)}-{number(hi)})")
        bare = medians.get("bare")
        cells.append(f"{medians['shell'] / bare:.2f}x" if bare else "-")
        cells.append(budgets.get(metric, ""))
        rows.append(cells)
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for i, r in enumerate(rows):
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


UNITS = {"start: load": "ms", "start: visible": "ms", "start: frame": "ms", "PSS": "MiB",
         "idle CPU": "% of a core"}
BUDGETS = {"start: visible": "<= 1.05x", "PSS": "<= 1.05x", "idle CPU": "near bare"}


def build(args):
    build_dir = Path(args.build)
    cache = build_dir / "CMakeCache.txt"
    if not args.no_build:
        if not cache.exists():
            subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                            f"-DQUORVANTA_WEB_URL={DEV_ORIGIN}"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build_dir), "-j", str(os.cpu_count() or 2), "--target",
                        "quorvanta-einvoice-desktop", "bench_bare_webview"], check=True)
    text = cache.read_text()
    if f"QUORVANTA_WEB_URL:STRING={DEV_ORIGIN}\n" not in text:
        raise SystemExit(f"bench: {build_dir} is not built for {DEV_ORIGIN}")
    return build_dir / "src" / "quorvanta-einvoice-desktop", build_dir / "bench" / "bench_bare_webview"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build-bench"), help="build folder (default build-bench)")
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    parser.add_argument("--rounds", type=int, default=5, help="counted rounds (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="rounds run first and not counted (default 1)")
    parser.add_argument("--settle", type=float, default=5, help="seconds from the window shown to PSS")
    parser.add_argument("--idle", type=float, default=60, help="seconds of idle CPU (default 60)")
    parser.add_argument("--calls", type=int, default=2000, help="page-to-native calls (default 2000)")
    parser.add_argument("--shell", help="another shell binary in place of the build's (built for the "
                        "development origin), to compare two versions")
    parser.add_argument("--quick", action="store_true", help="one short round: the script works")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.warmup, args.settle, args.idle, args.calls = 1, 0, 1, 3, 200

    shell, bare = build(args)
    if args.shell:
        shell = Path(args.shell)
    bench = Bench(args, shell, bare)
    print(f"bench: page {bench.site.size() / 1024:.0f} KB at {DEV_ORIGIN}, display {bench.session.display}, "
          f"{args.warmup} warm-up and {args.rounds} counted rounds, idle {args.idle:g} s, "
          f"{args.calls} calls", flush=True)
    results = {}

    def add(metric, who, value):
        results.setdefault(metric, {}).setdefault(who, []).append(value)

    try:
        for round_ in range(args.warmup + args.rounds):
            counted = round_ >= args.warmup
            # Alternate who goes first, so that drift of the machine falls on both.
            order = ("shell", "bare") if round_ % 2 == 0 else ("bare", "shell")
            for who in order:
                figures = bench.start_run(who)
                print(f"  round {round_ + 1}{'' if counted else ' (warm-up)'} {who}: " +
                      ", ".join(f"{k} {number(v)}" for k, v in figures.items()), flush=True)
                if counted:
                    for metric, value in figures.items():
                        unit = UNITS.get(metric)
                        add(f"{metric} ({unit})" if unit else metric, who, value)
            for who, command in [("bare", "bench")] + [("shell", c) for c in SHELL_COMMANDS]:
                p50, p99 = bench.round_trip_run(who, command)
                print(f"  round {round_ + 1}{'' if counted else ' (warm-up)'} {who} {command}: "
                      f"p50 {p50:.3f} ms, p99 {p99:.3f} ms", flush=True)
                if counted:
                    for q, v in (("p50", p50), ("p99", p99)):
                        if who == "bare":
                            for c in SHELL_COMMANDS:
                                add(f"round trip {c} {q} (ms)", "bare", v)
                        else:
                            add(f"round trip {command} {q} (ms)", "shell", v)
    finally:
        bench.close()

    budgets = {f"{m} ({UNITS[m]})": b for m, b in BUDGETS.items()}
    for c in SHELL_COMMANDS:
        budgets[f"round trip {c} p50 (ms)"] = "<= 1.3x"
    print()
    print_table(results, budgets)


if __name__ == "__main__":
    main()
