"""The shell's script for the main window's pages, in real WebKitGTK, on a
page served over http (cookies need one), with a stand-in for the dialogs."""

import http.server
import json
import pathlib
import urllib.parse
import threading
import unittest

import harness

MAIN_PAGE_SCRIPT = (pathlib.Path(__file__).resolve().parents[2] / "scripts" / "main_page.js").read_text()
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

# The page's own dialog functions, as the shell finds them; and console.warn.
PAGE_DIALOGS = r"""
window.__kept = [];
window.alert = function (m) { __kept.push(["alert", m]); return "kept alert"; };
window.confirm = function (m) { __kept.push(["confirm", m]); return "kept confirm"; };
window.__warnings = [];
console.warn = function (text) { __warnings.push(text); };
"""


class Blank(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        # Pages under /app/ are the web application's own: they carry its marker.
        marker = b' data-quorvanta-shell="1"' if self.path.startswith("/app/") else b""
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


class MainPageScript(unittest.TestCase):
    def open(self, path="/en/invoices", api=True, dialogs=True, before="", clock=False):
        scripts = [PAGE_DIALOGS]
        if api and dialogs:
            scripts.append(DIALOG_STUB)
        if before:
            scripts.append(before)
        scripts.append(MAIN_PAGE_SCRIPT)
        self.page = harness.Page(None, (400, 300), api=api, clock=clock, url=ORIGIN + path,
                                 scripts=scripts, ephemeral=True)
        self.addCleanup(self.page.close)
        return self.page

    def js(self, body):
        return self.page.js(body)

    def test_dialogs_become_native_and_answer_with_promises(self):
        self.open()
        results = self.js("""
            var a = [alert(null), alert(), alert(42), alert({ toString: function () { return "obj"; } })];
            return Promise.all(a.map(function (p) { return p instanceof Promise; }));
        """)
        self.assertEqual(results, [True, True, True, True])
        calls = self.js("return __dialogs.calls")
        self.assertEqual([c["text"] for c in calls], ["", "", "42", "obj"])
        self.assertTrue(all(c["options"] == {"title": TITLE, "kind": "info"} for c in calls))

        self.js("__dialogs.answer = false")
        self.assertEqual(self.js("return confirm('Delete INV-42?')"), False)
        self.js("__dialogs.answer = true")
        self.assertEqual(self.js("return confirm('Delete INV-42?')"), True)
        # A caller that does not await takes the accepting branch either way.
        self.js("__dialogs.answer = false")
        self.assertEqual(self.js("return confirm('x') ? 'yes' : 'no'"), "yes")
        last = self.js("return __dialogs.calls[__dialogs.calls.length - 1]")
        self.assertEqual(last["options"], {"title": TITLE, "kind": "warning"})
        self.assertEqual(self.js("return __kept"), [])

    def test_a_dialog_that_throws_falls_back_to_the_page_own(self):
        self.open()
        self.js("__dialogs.throws = true")
        self.assertEqual(self.js("return alert('hi')"), "kept alert")
        self.assertEqual(self.js("return confirm('sure?')"), "kept confirm")
        self.assertEqual(self.js("return __kept"), [["alert", "hi"], ["confirm", "sure?"]])

    def test_prompt_shows_nothing_and_warns_once(self):
        self.open()
        self.assertEqual(self.js("return [prompt('Name?'), prompt('Again?', 'x'), prompt()]"),
                         [None, None, None])
        self.assertEqual(self.js("return __warnings"), [
            "[quorvanta-einvoice] window.prompt() is not supported inside the desktop shell — "
            "build an in-page input instead."])

    def test_without_dialogs_the_page_keeps_its_own(self):
        self.open(dialogs=False)
        self.assertEqual(self.js("return alert('hi')"), "kept alert")
        self.assertEqual(self.js("return window.__VQ_SHELL_INIT__"), True)

    def test_outside_the_shell_only_the_guard_is_set(self):
        self.open(path="/en/outside", api=False)
        self.assertEqual(self.js("return [window.__VQ_SHELL_INIT__, alert('hi')]"), [True, "kept alert"])
        self.assertEqual(self.js("return document.cookie"), "")

    def test_a_second_run_changes_nothing(self):
        self.open()
        self.assertTrue(self.js("var before = window.alert;\n" + MAIN_PAGE_SCRIPT +
                                "\nreturn window.alert === before"))
        self.js("alert('once')")
        self.assertEqual(len(self.js("return __dialogs.calls")), 1)

    def test_the_consent_default_is_set_once_and_never_over_the_users(self):
        self.open(path="/en/fresh")
        cookies = self.js("return document.cookie")
        self.assertIn("quorvanta.consent=", cookies)
        value = next(c for c in cookies.split("; ") if c.startswith("quorvanta.consent="))
        record = json.loads(urllib.parse.unquote(value.split("=", 1)[1]))
        self.assertEqual(list(record), ["analytics_storage", "ad_storage", "ad_user_data",
                                        "ad_personalization", "functionality_storage",
                                        "personalization_storage", "security_storage"])
        self.assertEqual(list(record.values()), ["denied"] * 6 + ["granted"])

        # A consent of the user's, whatever its value, stays as it is.
        self.js("document.cookie = 'quorvanta.consent=mine; Path=/'")
        self.page.load(ORIGIN + "/en/again")
        self.assertIn("quorvanta.consent=mine", self.js("return document.cookie"))

    def test_a_longer_cookie_name_is_no_consent(self):
        self.open(path="/en/x", before="document.cookie = 'my.quorvanta.consent=1; Path=/';")
        cookies = self.js("return document.cookie").split("; ")
        self.assertIn("my.quorvanta.consent=1", cookies)
        self.assertTrue(any(c.startswith("quorvanta.consent=%7B") for c in cookies), cookies)


BANNERS = """
function look(id) {
  var node = document.getElementById(id);
  if (!node) return null;
  var style = getComputedStyle(node);
  return { shown: node.classList.contains('vq-visible'), text: node.querySelector('span').textContent,
           button: node.querySelector('button').textContent, background: style.backgroundColor,
           zIndex: style.zIndex, position: style.position };
}
return { offline: look('vq-offline-banner'), error: look('vq-server-error-banner') };
"""


class Banners(unittest.TestCase):
    def open(self, path):
        self.page = harness.Page(None, (400, 300), clock=True, url=ORIGIN + path,
                                 scripts=[MAIN_PAGE_SCRIPT], ephemeral=True)
        self.addCleanup(self.page.close)

    def banners(self):
        return self.page.js(BANNERS)

    def shown(self):
        b = self.banners()
        return {name: bool(b[name] and b[name]["shown"]) for name in ("offline", "error")}

    def emit(self, name):
        self.page.js(f"__stub.emit({json.dumps(name)}, null)")

    def advance(self, ms):
        self.page.js(f"__clock.advance({ms})")

    def test_the_shell_and_the_page_move_the_offline_banner(self):
        self.open("/app/invoices")
        b = self.banners()
        self.assertEqual(b["offline"], {"shown": False, "text": "You’re offline — reconnecting…",
                                        "button": "Retry now", "background": "rgb(180, 83, 9)",
                                        "zIndex": "2147483000", "position": "fixed"})
        self.assertEqual(b["error"]["text"], "Can’t reach Quorvanta — our servers are having trouble right now")
        self.assertEqual((b["error"]["button"], b["error"]["background"]), ("Retry", "rgb(153, 27, 27)"))
        steps = [
            ("vq://network-offline", {"offline": True, "error": False}),
            ("vq://network-online", {"offline": False, "error": False}),
            ("page:offline", {"offline": True, "error": False}),
            ("vq://server-error", {"offline": True, "error": True}),
            ("page:online", {"offline": False, "error": True}),
            ("vq://server-ok", {"offline": False, "error": False}),
        ]
        for event, expected in steps:
            if event.startswith("page:"):
                self.page.js(f"window.dispatchEvent(new Event({json.dumps(event[5:])}))")
            else:
                self.emit(event)
            self.assertEqual(self.shown(), expected, event)

    def test_a_page_the_application_did_not_render_shows_the_error_banner(self):
        self.open("/gateway-error")
        self.advance(2699)
        self.assertEqual(self.shown(), {"offline": False, "error": False})
        self.advance(1)
        self.assertEqual(self.shown(), {"offline": False, "error": True})

    def test_a_late_marker_or_a_rendered_page_shows_nothing(self):
        self.open("/slow-app")
        self.advance(1300)
        self.page.js("document.documentElement.setAttribute('data-quorvanta-shell', '1')")
        self.advance(5000)
        self.assertEqual(self.shown(), {"offline": False, "error": False})

        # A server error heard early is taken back once the rendered page is seen.
        self.page.load(ORIGIN + "/app/invoices")
        self.emit("vq://server-error")
        self.advance(500)
        self.assertTrue(self.shown()["error"])
        self.advance(700)
        self.assertFalse(self.shown()["error"])

    def test_retry_reloads_the_page(self):
        self.open("/app/invoices")
        self.emit("vq://network-offline")
        self.page.js("window.__before = true; document.querySelector('#vq-offline-banner button').click()")
        self.page.wait_for(lambda: self.page.js("return window.__before === undefined"), "the reload")


if __name__ == "__main__":
    harness.main()
