"""Shows the built-in pages in a real WebKitGTK view, for the page tests and
the screenshots.

The pages are served from the source dist/ folder through a custom URI scheme
with the content security policy that the shell sends for built-in pages, and
the preconnect placeholder replaced the way the build replaces it. A start-up
script records every policy violation and uncaught error, can stand in for the
desktop page API, and can replace the page's timers with a virtual clock. Each
view records the navigations its top frame asks for and can hold them, so that
a test sees where a page tried to go while the page stays.

Run with /usr/bin/python3 (the Debian one, with python3-gi) and a display.
"""

import json
import os
import pathlib
import subprocess
import time
import urllib.parse

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("Soup", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, Gio, GLib, Gtk, Soup, WebKit2  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
DIST = pathlib.Path(os.environ.get("VQ_DIST_DIR", ROOT / "dist"))
WEB_URL = os.environ.get("VQ_WEB_URL", "http://localhost:5173")

SCHEME = "vqpage"
BASE = f"{SCHEME}://localhost/"
SPLASH = (560, 360)
SHORTCUTS = (520, 620)

CONTENT_TYPES = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".svg": "image/svg+xml",
}


def web_origin(url):
    parts = urllib.parse.urlsplit(url)
    return f"{parts.scheme}://{parts.netloc}"


# Pages that tests serve beside the built-in ones, by file name.
EXTRA = {}


def read_asset(name):
    """A file of dist/ as the build puts it into the asset table."""
    data = EXTRA[name] if name in EXTRA else (DIST / name).read_bytes()
    if name.endswith(".html"):
        data = data.replace(b"@QUORVANTA_WEB_ORIGIN@", web_origin(WEB_URL).encode())
    return data


def _served_policies():
    """{page name: policy} as the shell serves them ("*" for other pages),
    from the build's page-policy tool."""
    tool = os.environ.get("VQ_PAGE_POLICY")
    if not tool:
        raise RuntimeError("VQ_PAGE_POLICY must name a build's tests/page/page-policy")
    lines = subprocess.run([tool], check=True, capture_output=True, text=True).stdout.splitlines()
    return dict(line.split("\t", 1) for line in lines)


def content_security_policy(name):
    global _POLICIES
    if _POLICIES is None:
        _POLICIES = _served_policies()
    return _POLICIES.get("/" + name, _POLICIES["*"])


_POLICIES = None


# Recorded before any script of the page runs. The page's own timer stays
# reachable when the virtual clock replaces it.
WATCH_SCRIPT = r"""
window.__problems = [];
window.__realSetTimeout = window.setTimeout.bind(window);
document.addEventListener("securitypolicyviolation", function (e) {
  __problems.push("CSP " + e.violatedDirective + " blocked " + (e.blockedURI || "inline"));
});
window.addEventListener("error", function (e) {
  __problems.push("error " + (e.message || (e.target && e.target.outerHTML)));
}, true);
window.addEventListener("unhandledrejection", function (e) {
  __problems.push("unhandled rejection " + e.reason);
});
"""

# The desktop page API as the splash page sees it: listeners by event name,
# and command calls that stay pending until the test settles them.
API_SCRIPT = r"""
(function () {
  var listeners = {};
  var calls = [];
  var api = {
    event: {
      listen: function (name, handler) {
        (listeners[name] = listeners[name] || []).push(handler);
        return Promise.resolve(function () {});
      },
    },
  };
  if (__WITH_CORE__) {
    api.core = {
      invoke: function (command, args) {
        var argc = arguments.length;
        return new Promise(function (resolve, reject) {
          calls.push({ command: command, args: args, argc: argc, resolve: resolve, reject: reject });
        });
      },
    };
  }
  window.__DESKTOP__ = api;
  window.__stub = {
    listened: function () { return Object.keys(listeners).sort(); },
    emit: function (name, payload) {
      (listeners[name] || []).forEach(function (h) { h({ event: name, payload: payload }); });
    },
    calls: function () {
      return calls.map(function (c) { return { command: c.command, args: c.args, argc: c.argc }; });
    },
    settle: function (index, ok, value) {
      if (ok) calls[index].resolve(value); else calls[index].reject(value);
    },
  };
})();
"""

# setTimeout and clearTimeout on a clock that only moves when told.
CLOCK_SCRIPT = r"""
(function () {
  var timers = [];
  var now = 0;
  var next = 1;
  window.setTimeout = function (fn, delay) {
    var id = next++;
    timers.push({ id: id, due: now + Math.max(0, Number(delay) || 0), fn: fn });
    return id;
  };
  window.clearTimeout = function (id) {
    timers = timers.filter(function (t) { return t.id !== id; });
  };
  window.__clock = {
    pending: function () { return timers.length; },
    advance: function (ms) {
      var end = now + ms;
      for (var i = 0; i < 10000; i++) {
        timers.sort(function (a, b) { return a.due - b.due || a.id - b.id; });
        if (!timers.length || timers[0].due > end) break;
        var t = timers.shift();
        now = t.due;
        t.fn();
      }
      now = end;
    },
  };
})();
"""

_scheme_ready = False


def _serve(request):
    name = request.get_path().lstrip("/")
    try:
        if "/" in name or name.startswith("."):
            raise FileNotFoundError(name)
        data = read_asset(name)
    except OSError:
        request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), name, Gio.IOErrorEnum.NOT_FOUND))
        return
    response = WebKit2.URISchemeResponse.new(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), len(data))
    response.set_content_type(CONTENT_TYPES.get(pathlib.Path(name).suffix, "application/octet-stream"))
    if name.endswith(".html"):
        headers = Soup.MessageHeaders.new(Soup.MessageHeadersType.RESPONSE)
        headers.append("Content-Security-Policy", content_security_policy(name))
        response.set_http_headers(headers)
    request.finish_with_response(response)


def _register_scheme():
    global _scheme_ready
    if _scheme_ready:
        return
    context = WebKit2.WebContext.get_default()
    context.get_security_manager().register_uri_scheme_as_secure(SCHEME)
    context.register_uri_scheme(SCHEME, _serve)
    _scheme_ready = True


def wait_for(condition, what, timeout=60.0):
    """Runs the main loop until `condition()` holds."""
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while not condition():
        if time.monotonic() > end:
            raise TimeoutError(f"timed out waiting for {what}")
        context.iteration(False)
        time.sleep(0.002)


def pump(seconds):
    """Runs the main loop for about this long."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        context.iteration(False)
        time.sleep(0.002)


class Page:
    """One built-in page in its own window and web view; or, with `url`, a
    page of the web, with `scripts` added after the stand-ins."""

    def __init__(self, name, size, *, api=True, core=True, clock=True, dark=False, reduced_motion=False,
                 url=None, scripts=(), ephemeral=False):
        _register_scheme()
        settings = Gtk.Settings.get_default()
        settings.set_property("gtk-application-prefer-dark-theme", dark)
        settings.set_property("gtk-enable-animations", not reduced_motion)

        content = WebKit2.UserContentManager()
        extra = list(scripts)
        scripts = [WATCH_SCRIPT]
        if clock:
            scripts.append(CLOCK_SCRIPT)
        if api:
            scripts.append(API_SCRIPT.replace("__WITH_CORE__", "true" if core else "false"))
        scripts.extend(extra)
        for source in scripts:
            content.add_script(
                WebKit2.UserScript.new(
                    source,
                    WebKit2.UserContentInjectedFrames.TOP_FRAME,
                    WebKit2.UserScriptInjectionTime.START,
                    None,
                    None,
                )
            )
        # An ephemeral view keeps its cookies and storage to itself.
        self.view = WebKit2.WebView(user_content_manager=content, is_ephemeral=ephemeral)
        self.window = Gtk.Window()
        self.window.set_decorated(False)
        self.window.set_default_size(*size)
        self.window.set_resizable(False)
        self.window.add(self.view)
        self.window.show_all()

        # The top frame's navigation requests, in order; while `hold` is set
        # each is refused, so the page stays where it is.
        self.requested = []
        self.hold = False
        self._loading = None
        self.view.connect("decide-policy", self._on_policy)
        self.view.connect("load-changed", self._on_load)
        self.load(url or BASE + name)

    def load(self, url):
        self._finished = False
        self._loading = url
        self.view.load_uri(url)
        self.wait_for(lambda: self._finished, "page load")
        self._loading = None
        self._settled = len(self.requested)
        self.wait_for(lambda: self.js("return document.readyState") == "complete", "document complete")

    def _on_policy(self, _view, decision, kind):
        if kind != WebKit2.PolicyDecisionType.NAVIGATION_ACTION:
            return False
        uri = decision.get_navigation_action().get_request().get_uri()
        self.requested.append(uri)
        if self.hold and uri != self._loading:
            decision.ignore()
            return True
        return False

    def requests_settled(self, sentinel):
        """The navigations the page asked for since the last load or call,
        once everything it scheduled so far has had its turn: the page itself
        then asks for `sentinel` (a URL of no interest), whose request comes
        after any earlier one."""
        assert self.hold, "the sentinel would take the page away"
        start = self._settled
        self.js(
            "return new Promise(function (done) {"
            "  __realSetTimeout(function () { __realSetTimeout(done, 0); }, 0);"
            "}).then(function () {"
            "  __realSetTimeout(function () { window.location.assign(" + json.dumps(sentinel) + "); }, 0);"
            "})"
        )
        self.wait_for(lambda: sentinel in self.requested[start:], "the sentinel navigation")
        seen = self.requested[start:]
        self._settled = len(self.requested)
        return seen[: seen.index(sentinel)]

    def _on_load(self, _view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            self._finished = True

    def wait_for(self, condition, what, timeout=60.0):
        wait_for(condition, what, timeout)

    def js(self, body):
        """Runs a function body in the page and returns its JSON result (of
        the promise, when the body returns one)."""
        source = (
            "return Promise.resolve((function () {" + body + "\n})())"
            ".then(function (v) { return JSON.stringify(v) ?? 'null'; });"
        )
        box = {}

        def done(view, result):
            try:
                box["value"] = view.call_async_javascript_function_finish(result).to_string()
            except GLib.Error as error:
                box["error"] = error.message

        self.view.call_async_javascript_function(source, -1, None, None, None, None, done)
        self.wait_for(lambda: box, "script result")
        if "error" in box:
            raise RuntimeError(f"page script failed: {box['error']}\n{body}")
        return json.loads(box["value"])

    def problems(self):
        return self.js("return window.__problems")

    def wait_until_drawn(self):
        """Waits for every entrance and fade to end and for two frames after."""
        self.js(
            "var ends = document.getAnimations().filter(function (a) {"
            "  return a.effect.getComputedTiming().endTime !== Infinity; })"
            ".map(function (a) { return a.finished; });"
            "function frame() { return new Promise(function (r) { requestAnimationFrame(r); }); }"
            "return Promise.all(ends).then(frame).then(frame).then(function () { return true; });"
        )
        # The window system shows a frame a little after the page drew it.
        pump(0.5)

    def screenshot(self, path):
        gdk_window = self.window.get_window()
        width, height = self.window.get_size()
        pixbuf = Gdk.pixbuf_get_from_window(gdk_window, 0, 0, width, height)
        pixbuf.savev(str(path), "png", [], [])

    def close(self):
        self.window.destroy()
        pump(0.05)


def main():
    """Runs the calling module's tests. The process leaves with os._exit:
    PyGObject's teardown of WebKit objects at interpreter exit can crash."""
    import sys
    import unittest

    program = unittest.main(module="__main__", exit=False, verbosity=2)
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(0 if program.result.wasSuccessful() else 1)
