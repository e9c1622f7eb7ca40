"""What the page tests of the main page script share: the script, stand-ins
for the dialogs and the URL opener, a test server for its pages, and the
test case that opens one page with them."""

import http.server
import json
import pathlib
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

import harness

MAIN_PAGE_SOURCE = (pathlib.Path(__file__).resolve().parents[2] / "scripts" / "main_page.js").read_text()
TITLE = "Quorvanta E-Invoice"

# The dialog component as the page API offers it, recording each call; the
# confirmation answers what __dialogs.answer says.
DIALOG_STUB = r"""
window.__dialogs = { calls: [], answer: true, throws: false };
window.__DESKTOP__.dialog = {
  message: function (text, options) {
    if (__dialogs.throws) throw new Error("no dialog");
    __dialogs.calls.push({ kind: "message", text: text, options: options });
    return Promise.resolve();
  },
  confirm: function (text, options) {
    if (__dialogs.throws) throw new Error("no dialog");
    __dialogs.calls.push({ kind: "confirm", text: text, options: options });
    return Promise.resolve(__dialogs.answer);
  },
};
"""

# The URL opener as the page API offers it, recording each call.
OPENER_STUB = r"""
window.__opened = [];
window.__DESKTOP__.opener = {
  openUrl: function (url, openWith) {
    __opened.push([url, openWith]);
    return Promise.resolve();
  },
};
"""

# The page's own dialog functions, as the shell finds them; and every console
# line, as [method, arguments...].
PAGE_DIALOGS = r"""
window.__kept = [];
window.alert = function (m) { __kept.push(["alert", m]); return "kept alert"; };
window.confirm = function (m) { __kept.push(["confirm", m]); return "kept confirm"; };
window.__console = [];
["log", "info", "warn", "error", "debug"].forEach(function (method) {
  console[method] = function () { __console.push([method].concat(Array.from(arguments))); };
});
"""


class Blank(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        # Pages under /app/ are the web application's own: they carry its marker.
        marker = b' data-quorvanta-shell="1"' if self.path.startswith("/app/") else b""
        # ?lang=xx gives the page that language.
        lang = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("lang")
        if lang:
            marker += b' lang="' + lang[0].encode() + b'"'
        body = b"<!doctype html><html" + marker + b"><title>app</title><p>app</html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


SERVER = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Blank)
threading.Thread(target=SERVER.serve_forever, daemon=True).start()
ORIGIN = f"http://127.0.0.1:{SERVER.server_address[1]}"


def main_page_script(web_app_origin):
    """The page script as the shell registers it for a web application at
    `web_app_origin`."""
    return MAIN_PAGE_SOURCE.replace('"__VQ_WEB_APP_ORIGIN__"', json.dumps(web_app_origin))


MAIN_PAGE_SCRIPT = main_page_script(ORIGIN)


class PageCase(unittest.TestCase):
    def open(self, path="/en/invoices", api=True, dialogs=True, opener=True, before="", clock=False,
             origin=ORIGIN, web_app=None):
        """The page at `path` of `origin`, with the page script acting for the
        web application at `web_app` (by default that same origin)."""
        scripts = [PAGE_DIALOGS]
        if api and dialogs:
            scripts.append(DIALOG_STUB)
        if api and opener:
            scripts.append(OPENER_STUB)
        if before:
            scripts.append(before)
        scripts.append(main_page_script(web_app or origin))
        self.page = harness.Page(None, (400, 300), api=api, clock=clock, url=origin + path,
                                 scripts=scripts, ephemeral=True)
        self.addCleanup(self.page.close)
        return self.page

    def js(self, body):
        return self.page.js(body)

    def calls(self, command=None):
        return [c for c in self.js("return __stub.calls()") if command is None or c["command"] == command]

    def advance(self, ms):
        self.js(f"__clock.advance({ms})")

    def emit(self, name, payload=None):
        self.js(f"__stub.emit({json.dumps(name)}, {json.dumps(payload)})")

    def requests_settled(self):
        return self.page.requests_settled(ORIGIN + "/__sentinel")

    def console(self):
        return self.js("return __console")

    def assert_no_problems(self):
        """No error and no unhandled rejection so far: a rejection made now
        is reported after every earlier one, so once it is seen, all are."""
        self.js("Promise.reject('canary'); return true")
        self.page.wait_for(lambda: "unhandled rejection canary" in self.page.problems(), "the canary")
        self.assertEqual(self.page.problems(), ["unhandled rejection canary"])


CONTEXT_MENU_PAGE = """
document.body.innerHTML =
  '<div id="plain"><span id="text">text</span></div>' +
  '<div data-vq-context-menu="off" id="off"><p><span id="inside">editor</span></p></div>' +
  '<div data-vq-context-menu="on" id="on">on</div>' +
  '<div data-vq-context-menu="OFF" id="upper">upper</div>';
window.__pageSaw = [];
window.addEventListener('contextmenu', function () {
  __pageSaw.push(__stub.calls().filter(function (c) { return c.command === 'vq_show_context_menu'; }).length);
}, true);
window.rightClick = function (id) {
  var e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
  return !document.getElementById(id).dispatchEvent(e);
};
"""


LINKS = """
window.__pageSaw = [];
['capture', 'bubble'].forEach(function (phase) {
  document.addEventListener('click', function (e) { __pageSaw.push('document ' + phase); }, phase === 'capture');
  document.body.addEventListener('click', function (e) { __pageSaw.push('body ' + phase); }, phase === 'capture');
});
window.clickLink = function (href) {
  var link = document.createElement('a');
  link.setAttribute('href', href);
  link.innerHTML = '<span>go</span>';
  link.addEventListener('click', function () { __pageSaw.push('link'); });
  document.body.appendChild(link);
  var e = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
  var passed = link.querySelector('span').dispatchEvent(e);
  link.remove();
  return !passed;
};
"""

# The service-worker container's register, recording its calls.
REGISTER_SPY = """
window.__registered = [];
var register = ServiceWorkerContainer.prototype.register;
ServiceWorkerContainer.prototype.register = function () {
  __registered.push(Array.from(arguments));
  if (window.__registerThrows) throw new Error('no workers here');
  return (window.__registering = register.apply(this, arguments));
};
"""


SAMPLE_SERVER = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "sample_server.py"


def start_sample_server(test):
    """The sample application on a free port; its base URL on localhost."""
    folder = tempfile.TemporaryDirectory()
    test.addCleanup(folder.cleanup)
    ready = pathlib.Path(folder.name) / "ready"
    server = subprocess.Popen([sys.executable, str(SAMPLE_SERVER), "--port", "0", "--ready-file", str(ready),
                               "--log", str(pathlib.Path(folder.name) / "requests.jsonl")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(server.wait)
    test.addCleanup(server.terminate)
    harness.wait_for(lambda: ready.exists() or server.poll() is not None, "the sample server")
    test.assertIsNone(server.poll(), "the sample server ended")
    return "http://localhost:%d" % json.loads(ready.read_text())["port"]
