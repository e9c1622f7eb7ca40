"""The shell's script for the main window's pages, in real WebKitGTK, on a
page served over http (cookies need one), with stand-ins for the dialogs and
the URL opener: its frame, dialogs, consent default, banners and bridges, and
each install step on its own."""

import json
import urllib.parse
import unittest

import harness
from main_page_support import (CONTEXT_MENU_PAGE, LINKS, MAIN_PAGE_SCRIPT, ORIGIN, REGISTER_SPY, TITLE,
                               PageCase)

class MainPageScript(PageCase):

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
        self.assertEqual(self.js("return __console"), [[
            "warn", "[quorvanta-einvoice] window.prompt() is not supported inside the desktop shell — "
            "build an in-page input instead."]])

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


TAKE = "vq_take_pending_deep_link"


class DeepLinkBridge(PageCase):
    def open_polling(self, path="/app/invoices/42?tab=1"):
        self.open(path, clock=True)
        self.page.hold = True

    def answer_poll(self, ok, value):
        """Settles the latest call of the poll."""
        calls = self.calls()
        index = max(i for i, c in enumerate(calls) if c["command"] == TAKE)
        self.js(f"__stub.settle({index}, {json.dumps(ok)}, {json.dumps(value)})")

    def test_without_a_pending_link_a_document_asks_twelve_times_each_50_ms_after_an_answer(self):
        self.open_polling()
        for n in range(1, 13):
            calls = self.calls(TAKE)
            self.assertEqual(len(calls), n)
            # Without arguments, and never while one is unanswered.
            self.assertEqual(calls[-1]["argc"], 1)
            self.advance(1000)
            self.assertEqual(len(self.calls(TAKE)), n)
            self.answer_poll(True, None)
            self.advance(49)
            self.assertEqual(len(self.calls(TAKE)), n)
            self.advance(1)
        self.assertEqual(len(self.calls(TAKE)), 12)
        self.answer_poll(True, None)
        self.advance(10_000)
        self.assertEqual(len(self.calls(TAKE)), 12)
        self.assertEqual(self.requests_settled(), [])

    def test_refused_paths_keep_the_poll_going_and_an_accepted_one_ends_it(self):
        self.open_polling()
        refused = [0, 5, "", "//evil.example/x", "/\\evil.example/x"]
        for n, value in enumerate(refused, 1):
            self.answer_poll(True, value)
            self.advance(50)
            self.assertEqual(len(self.calls(TAKE)), n + 1, value)
        # The page's origin, not its URL: no /app/invoices/ before it.
        self.answer_poll(True, "en/invoices")
        self.page.wait_for(lambda: ORIGIN + "/en/invoices" in self.page.requested, "the deep link")
        self.advance(10_000)
        self.assertEqual(len(self.calls(TAKE)), len(refused) + 1)
        self.assert_no_problems()

    def test_a_rejection_ends_the_poll_at_once(self):
        self.open_polling()
        self.answer_poll(True, None)
        self.advance(50)
        self.answer_poll(False, "not allowed")
        self.advance(10_000)
        self.assertEqual(len(self.calls(TAKE)), 2)
        self.assert_no_problems()

    def test_a_live_link_moves_the_page_also_while_the_poll_waits(self):
        self.open_polling()
        self.answer_poll(True, None)
        for payload in (None, 7, "", "//evil.example/x"):
            self.emit("vq://deep-link", payload)
        self.assertEqual(self.requests_settled(), [])
        self.emit("vq://deep-link", "ar/reports?q=1#totals")
        self.page.wait_for(lambda: ORIGIN + "/ar/reports?q=1#totals" in self.page.requested, "the live link")
        self.assert_no_problems()


class BackBridge(PageCase):
    def test_with_one_entry_the_app_ends_with_more_the_page_goes_back(self):
        self.open("/en/invoices")
        self.assertEqual(self.js("return history.length"), 1)
        self.emit("vq://android-back")
        exits = [i for i, c in enumerate(self.calls()) if c["command"] == "vq_request_exit"]
        self.assertEqual(len(exits), 1)
        self.assertEqual(self.calls()[exits[0]]["argc"], 1)
        # Nobody waits for the answer, a refusal included.
        self.js(f"__stub.settle({exits[0]}, false, 'refused')")
        self.assert_no_problems()

        self.js("history.pushState(null, '', '/en/invoices/7')")
        self.emit("vq://android-back")
        self.page.wait_for(lambda: self.js("return location.pathname") == "/en/invoices", "the step back")
        self.assertEqual(len(self.calls("vq_request_exit")), 1)


class ShellEventBridge(PageCase):
    def test_native_events_reach_the_page_as_its_own_events(self):
        self.open()
        self.js("""
            window.__heard = [];
            ['vq:theme', 'vq:file-drop', 'vq:network-online', 'vq:network-offline'].forEach(function (name) {
              window.addEventListener(name, function (e) {
                e.preventDefault();
                __heard.push({ type: e.type, detail: e.detail, custom: e instanceof CustomEvent,
                               onWindow: e.target === window, bubbles: e.bubbles,
                               cancelable: e.cancelable, prevented: e.defaultPrevented });
              });
            });
        """)
        paths = ["/home/amal/INV-1001.pdf", "/home/amal/Q1 VAT.xml"]
        for name, payload in (("vq://theme-change", "dark"), ("vq://file-drop", paths),
                              ("vq://network-online", None), ("vq://network-offline", None)):
            self.emit(name, payload)
        common = {"custom": True, "onWindow": True, "bubbles": False, "cancelable": False, "prevented": False}
        self.assertEqual(self.js("return __heard"), [
            dict(common, type="vq:theme", detail="dark"),
            dict(common, type="vq:file-drop", detail=paths),
            dict(common, type="vq:network-online", detail=None),
            dict(common, type="vq:network-offline", detail=None),
        ])


class ContextMenu(PageCase):
    def test_a_right_click_asks_for_the_native_menu_unless_the_page_keeps_its_own(self):
        self.open()
        self.js(CONTEXT_MENU_PAGE)
        cases = [("off", False), ("inside", False), ("text", True), ("plain", True), ("on", True),
                 ("upper", True)]
        for element, native in cases:
            before = len(self.calls("vq_show_context_menu"))
            prevented = self.js(f"return rightClick({json.dumps(element)})")
            self.assertEqual(prevented, native, element)
            after = self.calls("vq_show_context_menu")
            self.assertEqual(len(after) - before, 1 if native else 0, element)
            if native:
                self.assertEqual(after[-1]["argc"], 1)
        # The shell's listener ran before the page's own, which saw each call
        # already made.
        self.assertEqual(self.js("return __pageSaw"), [0, 0, 1, 2, 3, 4])
        # A refused menu leaves nothing behind.
        self.js("__stub.settle(__stub.calls().map(function (c) { return c.command; })"
                ".lastIndexOf('vq_show_context_menu'), false, 'refused')")
        self.assert_no_problems()


class Steps(PageCase):
    """Whatever one step meets, the others are installed."""

    def installed(self):
        self.page.hold = True
        found = {"banners": self.js("return !!document.getElementById('vq-offline-banner')")}
        self.js(LINKS + CONTEXT_MENU_PAGE)
        found.update({
            "dialogs": self.js("alert('x'); return __dialogs.calls.length === 1 && __kept.length === 0"),
            "consent": "quorvanta.consent=" in self.js("return document.cookie"),
            "poll": len(self.calls(TAKE)) == 1,
            "context menu": self.js("return rightClick('plain')"),
            "guard": self.click("/en/pricing"),
        })
        return found

    def click(self, href):
        return self.js(f"return clickLink({json.dumps(href)})")

    def test_a_step_that_fails_stops_no_other_and_leaves_no_unhandled_rejection(self):
        everything = {"dialogs": True, "consent": True, "poll": True, "context menu": True, "banners": True,
                      "guard": True}
        cases = [
            ("nothing broken", "", {}),
            ("listening refused, as for a page outside the access lists",
             "__DESKTOP__.event.listen = function () { return Promise.reject('event.listen not allowed'); };",
             {}),
            ("listening throws", "__DESKTOP__.event.listen = function () { throw new Error('no'); };", {}),
            ("the dialog part throws", "Object.defineProperty(__DESKTOP__, 'dialog', "
             "{ get: function () { throw new Error('broken'); } });", {"dialogs": False}),
            ("commands throw", "__DESKTOP__.core.invoke = function () { throw new Error('no'); };",
             {"poll": False}),
            ("no worker support", "Object.defineProperty(navigator, 'serviceWorker', { value: undefined });", {}),
            ("the worker's registration throws", REGISTER_SPY + "window.__registerThrows = true;", {}),
        ]
        for name, before, changed in cases:
            with self.subTest(name):
                self.open("/en/invoices", before=before)
                self.assertEqual(self.installed(), dict(everything, **changed))
                self.assert_no_problems()


if __name__ == "__main__":
    harness.main()
