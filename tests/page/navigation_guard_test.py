"""The main page script's navigation guard and asset-cache worker in real
WebKitGTK: the window stays on the application's own pages, links elsewhere
go to the desktop, and the worker's registration never gets in the way."""

import json
import urllib.parse

import harness
from main_page_support import LINKS, ORIGIN, REGISTER_SPY, SERVER, PageCase, start_sample_server

# One case per pattern, and its nearest paths that pass.
DENIED_CASES = [
    ("/en", True), ("/en/", True), ("/ar", True), ("/ar/", True), ("/en/pricing?plan=x", True),
    ("/en/marketing", True), ("/ar/marketing/launch", True), ("/en/marketingx", False),
    ("/en/e-invoicing-anything/more", True), ("/en/e-invoicing", False),
    ("/ar/uae-e-invoicing-x", True), ("/ar/uae-e-invoicing", False),
    ("/en/pint-ae-guide", True), ("/en/accredited-asp-partners/list", True),
    ("/en/free-zone-e-invoicing-uae", True), ("/en/white-label-e-invoicing-uae/", True),
    ("/en/consultancies", True), ("/en/download/linux", True), ("/en/blog/post-1", True),
    ("/en/blogger", False), ("/en/contact#form", True), ("/ar/pricing", True), ("/en/pricingx", False),
    ("/en/vs/", True), ("/en/vs", False), ("/en/vs/x", False),
    ("/en/tools/", True), ("/en/tools", False), ("/en/tools/vat-calculator", False),
    ("/en/integrations/", True), ("/ar/integrations", False), ("/en/integrations/sap", False),
    ("/en/erp", True), ("/en/documentation/api", True), ("/en/privacy", True), ("/en/terms", True),
    ("/en/support/tickets", True),
    ("/", False), ("/fr", False), ("/fr/pricing", False), ("/en/sign-in", False), ("/EN/pricing", False),
    ("/en/invoices", False), ("/de/blog", False), ("pricing", False), ("/en/Pricing", False),
]

LOG = "[vq-shell-guard]"


class NavigationGuard(PageCase):
    def open_guarded(self, path="/en/invoices", **kwargs):
        self.open(path, **kwargs)
        self.page.hold = True
        self.js(LINKS)

    def click(self, href):
        self.js("__pageSaw = []")
        return self.js(f"return clickLink({json.dumps(href)})")

    def test_the_denied_paths_of_the_public_site_stay_out_of_the_window(self):
        self.open_guarded("/en/invoices/42")
        for href, blocked in DENIED_CASES:
            lines = len(self.console())
            self.assertEqual(self.click(href), blocked, href)
            path = urllib.parse.urlsplit(urllib.parse.urljoin(ORIGIN + "/en/invoices/42", href)).path
            expected = [["warn", LOG, "blocked desktop navigation to", path]] if blocked else []
            self.assertEqual(self.console()[lines:], expected, href)
            self.assertEqual(self.js("return __pageSaw"), [] if blocked else [
                "document capture", "body capture", "link", "body bubble", "document bubble"], href)
        self.assertEqual(self.js("return __opened"), [])
        self.assert_no_problems()

    def test_a_blocked_link_to_the_page_shown_goes_to_the_sign_in_page(self):
        for path, link, language, fallback in (
            ("/en/pricing", "/en/pricing?plan=pro", "", "/en/sign-in"),
            ("/ar/pricing?lang=ar", "#plans", "ar", "/ar/sign-in"),
            ("/en/blog/x?lang=en-GB", "/en/blog/x", "en-GB", "/en-GB/sign-in"),
        ):
            with self.subTest(path=path):
                self.open_guarded(path)
                self.assertEqual(self.js("return document.documentElement.lang"), language)
                self.assertTrue(self.click(link))
                self.assertEqual(self.requests_settled(), [ORIGIN + fallback])
        # A blocked link to another page leaves the window where it is.
        self.assertTrue(self.click("/en/blog/y"))
        self.assertEqual(self.requests_settled(), [])

    def test_links_to_other_origins_go_to_the_system_and_no_page_listener_sees_them(self):
        self.open_guarded()
        other = "http://localhost:%d/en/invoices" % SERVER.server_address[1]
        links = [other, "https://pay.example/checkout?order=7#top", "mailto:billing@example.com?subject=INV-7",
                 "javascript:void(0)"]
        for href in links:
            self.assertTrue(self.click(href), href)
            self.assertEqual(self.js("return __pageSaw"), [], href)
        self.assertEqual(self.js("return __opened"), [[href, None] for href in links])
        self.assertEqual(self.requests_settled(), [])
        self.assertEqual(self.console(), [])

    def test_open_external_falls_back_to_the_page_opener_then_to_a_new_window(self):
        self.open_guarded(opener=False)
        # No opener when the guard was installed: the page API's, when it has one by now.
        self.js("__DESKTOP__.opener = { openUrl: function (u, w) { __late = [u, w]; "
                "return Promise.reject('refused'); } }")
        self.assertTrue(self.click("https://pay.example/a"))
        self.assertEqual(self.js("return __late"), ["https://pay.example/a", None])
        self.js("delete __DESKTOP__.opener;"
                "window.__windows = []; window.open = function () { __windows.push(Array.from(arguments)); };")
        self.assertTrue(self.click("https://pay.example/b"))
        self.assertEqual(self.js("return __windows"),
                         [["https://pay.example/b", "_blank", "noopener,noreferrer"]])
        # An opener that throws leaves the click blocked, and nothing else.
        self.js("__DESKTOP__.opener = { openUrl: function () { throw new Error('no handler'); } }")
        self.assertTrue(self.click("https://pay.example/c"))
        self.assertEqual(self.js("return __windows.length"), 1)
        self.assertEqual(self.requests_settled(), [])
        self.assert_no_problems()

    def test_the_history_functions_keep_out_what_the_links_keep_out(self):
        self.open_guarded("/en/invoices")
        state = "return [history.length, location.pathname, history.state]"
        self.assertEqual(self.js(state), [1, "/en/invoices", None])

        self.js("history.pushState({ n: 1 }, '', null)")
        self.assertEqual(self.js(state), [2, "/en/invoices", {"n": 1}])
        self.js("history.pushState({ n: 2 }, '')")
        self.assertEqual(self.js(state), [3, "/en/invoices", {"n": 2}])
        self.js("history.pushState({ n: 3 }, '', '/en/pricing?plan=x')")
        self.assertEqual(self.js(state), [3, "/en/invoices", {"n": 2}])
        self.assertEqual(self.console(), [["warn", LOG, "blocked desktop history.pushState to", "/en/pricing"]])
        self.js("history.pushState({ n: 4 }, '', 'https://pay.example/x')")
        self.assertEqual(self.js(state), [3, "/en/invoices", {"n": 2}])
        self.js("history.pushState({ n: 5 }, '', 'invoices/7')")
        self.assertEqual(self.js(state), [4, "/en/invoices/7", {"n": 5}])

        self.js("history.replaceState({ n: 6 }, '', '/en/blog/post')")
        self.js("history.replaceState({ n: 7 }, '', 'https://pay.example/y')")
        self.assertEqual(self.js(state), [4, "/en/invoices/7", {"n": 5}])
        self.js("history.replaceState({ n: 8 }, '', '/en/invoices/8')")
        self.assertEqual(self.js(state), [4, "/en/invoices/8", {"n": 8}])
        self.assertEqual(len(self.console()), 1)
        self.assertEqual(self.js("return __opened"), [["https://pay.example/x", None], ["https://pay.example/y", None]])
        # An address that does not resolve is the native function's to refuse.
        self.assertEqual(self.js("try { history.pushState(null, '', 'http://[') } catch (e) { return e.name }"),
                         "SecurityError")
        self.assertEqual(self.requests_settled(), [])

    def test_which_location_functions_webkitgtk_lets_the_script_replace(self):
        # What this engine does today: like the HTML standard, it keeps
        # location.assign and location.replace read-only and href off the
        # location prototype, so those three stay native and the click gate
        # and the history functions are what guards navigation. Should a
        # later WebKitGTK let the script replace them, this record fails and
        # the guarded behaviour needs its own test here.
        self.open_guarded()
        replaced = self.js("""
            function native(f) { return /\\[native code\\]/.test(Function.prototype.toString.call(f)); }
            var href = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(location), 'href');
            return { assign: !native(location.assign), replace: !native(location.replace),
                     href: !!href && !native(href.set),
                     pushState: !native(history.pushState), replaceState: !native(history.replaceState) };
        """)
        self.assertEqual(replaced, {"assign": False, "replace": False, "href": False,
                                    "pushState": True, "replaceState": True})
        # Kept native, a script's call navigates natively, to another origin too.
        start = len(self.page.requested)
        self.js("location.assign('https://pay.example/checkout')")
        self.page.wait_for(lambda: "https://pay.example/checkout" in self.page.requested[start:], "the navigation")
        self.assertEqual(self.js("return __opened"), [])

    def test_an_href_setter_on_the_location_prototype_is_guarded(self):
        # An engine that puts href on the prototype, simulated: the native
        # accessor records what reaches it.
        self.open_guarded(before="""
            window.__hrefSet = [];
            Object.defineProperty(Location.prototype, 'href', {
              configurable: true, enumerable: true,
              get: function () { return 'native:' + this.pathname; },
              set: function (value) { __hrefSet.push(value); },
            });
        """)
        self.assertEqual(self.js("""
            var d = Object.getOwnPropertyDescriptor(Location.prototype, 'href');
            return [d.configurable, d.enumerable, d.get.call(location)];
        """), [True, True, "native:/en/invoices"])
        setter = "Object.getOwnPropertyDescriptor(Location.prototype, 'href').set.call(location, %s)"
        for value in ("https://pay.example/hosted", "/en/pricing", "invoices/9", "http://["):
            self.js(setter % json.dumps(value))
        self.assertEqual(self.js("return __hrefSet"), ["invoices/9", "http://["])
        self.assertEqual(self.js("return __opened"), [["https://pay.example/hosted", None]])
        self.assertEqual(self.console(), [["warn", LOG, "blocked desktop location.href assignment to", "/en/pricing"]])

    def test_on_a_foreign_page_the_guard_acts_for_the_web_application(self):
        # The page of another origin that a redirect showed: the web
        # application is at APP, not at this page's origin.
        app = "http://localhost:%d" % SERVER.server_address[1]
        self.open_guarded("/en/welcome", web_app=app)
        # Links back to the application pass, its public pages stay out.
        self.assertFalse(self.click(app + "/en/invoices/42"))
        self.assertTrue(self.click(app + "/en/pricing"))
        self.assertEqual(self.console(), [["warn", LOG, "blocked desktop navigation to", "/en/pricing"]])
        # This page's own links and others' are the shell's native check's to
        # send: the guard neither blocks them nor calls the opener, which
        # such a page may not call.
        for href in ("/en/pricing", "/en/welcome", "https://third.example/x"):
            self.assertFalse(self.click(href), href)
        self.assertEqual(self.js("return __opened"), [])
        # Its history stays its own.
        self.js("history.pushState(null, '', '/en/step-2')")
        self.assertEqual(self.js("return location.pathname"), "/en/step-2")
        self.assertEqual(self.js("return __opened"), [])
        self.assertEqual(self.requests_settled(), [app + "/en/invoices/42", ORIGIN + "/en/pricing",
                                                   ORIGIN + "/en/welcome", "https://third.example/x"])


class AssetCacheWorker(PageCase):
    def test_the_asset_cache_worker_is_registered_and_its_failure_ignored(self):
        # The test server answers every path with a page: no worker script.
        self.open("/en/invoices", before=REGISTER_SPY)
        self.assertEqual(self.js("return __registered"), [["/desktop-sw.js"]])
        self.assertEqual(self.js("return __registering.then(function () { return 'registered'; },"
                                 " function (e) { return e.name; })"), "SecurityError")
        self.assertEqual(self.js("return navigator.serviceWorker.getRegistration()"
                                 ".then(function (r) { return !!r; })"), False)
        self.assert_no_problems()

    def test_a_foreign_page_registers_no_worker(self):
        self.open("/en/invoices", before=REGISTER_SPY, web_app="https://app.quorvanta.example")
        self.assertEqual(self.js("return __registered"), [])
        self.assert_no_problems()

    def test_the_sample_application_worker_registers(self):
        # http://localhost counts as a secure context.
        base = start_sample_server(self)
        self.open("/en/invoices", origin=base)
        registration = self.js("""
            return navigator.serviceWorker.ready.then(function (r) {
              return { scope: r.scope, script: r.active && r.active.scriptURL };
            });
        """)
        self.assertEqual(registration, {"scope": base + "/", "script": base + "/desktop-sw.js"})
        self.assert_no_problems()


if __name__ == "__main__":
    harness.main()
