"""The splash page in real WebKitGTK, with a stand-in for the desktop page API
and a virtual clock for the page's timers."""

import json
import unittest

import harness

CONNECTING = "Connecting…"
WAITING = "Waiting for connection…"
GAVE_UP = "Can’t reach the app. Check your connection, or click Retry to reset and reload."

# Ends every entrance and transition, so computed styles show the look at rest.
SETTLE = """
document.getAnimations().forEach(function (a) {
  if (a.effect.getComputedTiming().endTime !== Infinity) a.finish();
});
"""

STATE = """
var status = document.getElementById("status");
var retry = document.getElementById("retry");
return {
  text: status.textContent,
  updating: status.classList.contains("updating"),
  retryShown: !retry.hidden && getComputedStyle(retry).display !== "none",
  retryDisabled: retry.disabled,
  error: document.body.classList.contains("vq-error"),
  timers: window.__clock ? __clock.pending() : null,
};
"""


class SplashCase(unittest.TestCase):
    page_options = {}

    def setUp(self):
        self.page = harness.Page("index.html", harness.SPLASH, **self.page_options)

    def tearDown(self):
        problems = self.page.problems()
        self.page.close()
        self.assertEqual(problems, [], "the page hit its security policy or threw")

    def state(self):
        return self.page.js(STATE)

    def emit(self, name, payload=None):
        self.page.js(f"__stub.emit({json.dumps(name)}, {json.dumps(payload)})")

    def progress(self, payload):
        self.emit("vq://splash-progress", payload)

    def advance(self, ms):
        self.page.js(f"__clock.advance({ms})")

    def style(self, selector, prop):
        return self.page.js(
            f"return getComputedStyle(document.querySelector({json.dumps(selector)}))"
            f".getPropertyValue({json.dumps(prop)})"
        )


class StatusLine(SplashCase):
    def test_starts_waiting_with_its_listeners(self):
        state = self.state()
        self.assertEqual(state["text"], "Starting…")
        self.assertFalse(state["retryShown"])
        self.assertFalse(state["error"])
        self.assertEqual(
            self.page.js("return __stub.listened()"),
            ["vq://network-offline", "vq://splash-progress"],
        )

    def test_plain_string_payload_is_shown_after_the_fade(self):
        self.progress("Still loading…")
        state = self.state()
        self.assertTrue(state["updating"])
        self.assertEqual(state["text"], "Starting…")
        self.advance(179)
        self.assertEqual(self.state()["text"], "Starting…")
        self.advance(1)
        state = self.state()
        self.assertEqual(state["text"], "Still loading…")
        self.assertFalse(state["updating"])
        self.assertFalse(state["retryShown"])

    def test_timed_stages_change_the_text_only(self):
        for stage, message in [
            ("connecting", CONNECTING),
            ("loading", "Still loading…"),
            ("slow", "Slow response — hang tight."),
        ]:
            with self.subTest(stage=stage):
                self.progress({"stage": stage, "message": message})
                self.advance(180)
                state = self.state()
                self.assertEqual(state["text"], message)
                self.assertFalse(state["retryShown"])
                self.assertFalse(state["error"])

    def test_same_text_causes_no_fade(self):
        self.progress({"stage": "connecting", "message": CONNECTING})
        self.advance(180)
        self.progress({"stage": "connecting", "message": CONNECTING})
        state = self.state()
        self.assertFalse(state["updating"])
        self.assertEqual(state["timers"], 0)

    def test_payloads_without_a_message_change_nothing(self):
        for payload in [None, "", {}, {"stage": "loading", "message": ""}, {"message": 42}, 7]:
            with self.subTest(payload=payload):
                self.progress(payload)
                state = self.state()
                self.assertEqual(state["text"], "Starting…")
                self.assertFalse(state["updating"])
                self.assertEqual(state["timers"], 0)
                self.assertFalse(state["retryShown"])

    def test_quick_updates_land_in_order(self):
        self.progress({"stage": "connecting", "message": CONNECTING})
        self.advance(100)
        self.progress({"stage": "loading", "message": "Still loading…"})
        self.advance(80)
        self.assertEqual(self.state()["text"], CONNECTING)
        self.advance(100)
        self.assertEqual(self.state()["text"], "Still loading…")

    def test_dims_while_swapping(self):
        self.page.js(SETTLE)
        self.assertEqual(self.style("#status", "opacity"), "1")
        self.progress(CONNECTING)
        self.page.js(SETTLE)
        self.assertEqual(self.style("#status", "opacity"), "0.15")
        self.advance(180)
        self.page.js(SETTLE)
        self.assertEqual(self.style("#status", "opacity"), "1")


class Offline(SplashCase):
    def test_waiting_stage_shows_message_and_retry(self):
        self.progress({"stage": "waiting_offline", "message": WAITING})
        self.assertTrue(self.state()["retryShown"])
        self.advance(180)
        state = self.state()
        self.assertEqual(state["text"], WAITING)
        self.assertFalse(state["error"])
        self.assertNotEqual(self.style(".progress", "display"), "none")

    def test_network_offline_shows_retry_at_once(self):
        self.emit("vq://network-offline")
        state = self.state()
        self.assertTrue(state["retryShown"])
        self.assertEqual(state["text"], "Starting…")
        self.assertEqual(state["timers"], 0)

    def test_retry_stays_shown_on_later_stages(self):
        self.emit("vq://network-offline")
        self.progress({"stage": "loading", "message": "Still loading…"})
        self.advance(180)
        self.assertTrue(self.state()["retryShown"])


class ErrorState(SplashCase):
    def test_error_stage_shows_the_message_in_the_error_look(self):
        self.progress({"stage": "error", "message": GAVE_UP})
        self.advance(180)
        self.page.js(SETTLE)
        state = self.state()
        self.assertEqual(state["text"], GAVE_UP)
        self.assertTrue(state["error"])
        self.assertTrue(state["retryShown"])
        self.assertEqual(self.style("#status", "color"), "rgb(255, 145, 153)")
        self.assertEqual(self.style("#status", "max-width"), "320px")
        self.assertEqual(self.style(".progress", "display"), "none")
        self.assertEqual(self.style(".mark", "filter"), "grayscale(1) opacity(0.85)")
        self.assertEqual(self.style("#retry", "background-color"), "rgb(255, 92, 114)")
        # The long message wraps inside the window.
        width = self.page.js("return document.getElementById('status').getBoundingClientRect().width")
        self.assertLessEqual(width, 320)

    def test_empty_message_keeps_the_text_and_enters_the_error_state(self):
        self.progress({"stage": "connecting", "message": CONNECTING})
        self.advance(180)
        self.progress({"stage": "error", "message": ""})
        state = self.state()
        self.assertEqual(state["text"], CONNECTING)
        self.assertFalse(state["updating"])
        self.assertTrue(state["error"])
        self.assertTrue(state["retryShown"])

    def test_error_status_does_not_dim(self):
        self.progress({"stage": "error", "message": GAVE_UP})
        self.advance(180)
        self.progress({"stage": "waiting_offline", "message": WAITING})
        self.page.js(SETTLE)
        self.assertTrue(self.state()["updating"])
        self.assertEqual(self.style("#status", "opacity"), "1")
        self.advance(180)
        state = self.state()
        self.assertEqual(state["text"], WAITING)
        self.assertTrue(state["error"], "the error state stays")


class Retry(SplashCase):
    def click_retry(self):
        self.emit("vq://network-offline")
        self.page.js("document.getElementById('retry').click()")

    def check_cycle(self, ok):
        self.click_retry()
        state = self.state()
        self.assertTrue(state["retryDisabled"])
        self.assertEqual(self.page.js("return __stub.calls()"), [{"command": "vq_reload_main", "argc": 1}])
        self.advance(180)
        self.assertEqual(self.state()["text"], "Retrying…")
        # The 1.5 s count starts when the call has answered, not at the click.
        self.advance(5000)
        self.assertTrue(self.state()["retryDisabled"])
        self.page.js("__stub.settle(0, true, null)" if ok else "__stub.settle(0, false, 'refused')")
        self.advance(1499)
        self.assertTrue(self.state()["retryDisabled"])
        self.advance(1)
        state = self.state()
        self.assertFalse(state["retryDisabled"])
        self.assertTrue(state["retryShown"])
        self.assertEqual(state["text"], "Retrying…")

    def test_retry_after_success(self):
        self.check_cycle(ok=True)

    def test_retry_after_failure(self):
        self.check_cycle(ok=False)

    def test_disabled_retry_ignores_clicks_and_can_be_used_again(self):
        self.click_retry()
        self.page.js("document.getElementById('retry').click()")
        self.assertEqual(len(self.page.js("return __stub.calls()")), 1)
        self.page.js("__stub.settle(0, false, 'refused')")
        self.advance(1500)
        self.page.js("document.getElementById('retry').click()")
        self.assertEqual(len(self.page.js("return __stub.calls()")), 2)
        self.assertTrue(self.state()["retryDisabled"])

    def test_disabled_look(self):
        self.click_retry()
        self.page.js(SETTLE)
        self.assertEqual(self.style("#retry", "opacity"), "0.5")
        self.assertEqual(self.style("#retry", "cursor"), "default")


class RetryWithoutCommands(SplashCase):
    page_options = {"core": False}

    def test_retry_shows_but_does_nothing(self):
        self.emit("vq://network-offline")
        self.page.js("document.getElementById('retry').click()")
        state = self.state()
        self.assertTrue(state["retryShown"])
        self.assertFalse(state["retryDisabled"])
        self.assertEqual(state["text"], "Starting…")


class WithoutPageApi(SplashCase):
    page_options = {"api": False}

    def test_page_stays_as_written(self):
        self.page.js(SETTLE)
        state = self.state()
        self.assertEqual(state["text"], "Starting…")
        self.assertFalse(state["retryShown"])
        self.assertEqual(state["timers"], 0)


class ColourSchemes(unittest.TestCase):
    def check(self, dark, logo, background, text):
        page = harness.Page("index.html", harness.SPLASH, dark=dark)
        try:
            page.js(SETTLE)
            image = page.js(
                "var img = document.querySelector('.mark img');"
                "return {src: img.currentSrc, loaded: img.complete && img.naturalWidth > 0,"
                " width: img.getBoundingClientRect().width}"
            )
            self.assertTrue(image["src"].endswith(logo), image["src"])
            self.assertTrue(image["loaded"])
            self.assertEqual(image["width"], 200)
            self.assertIn(background, page.js("return getComputedStyle(document.body).backgroundImage"))
            self.assertEqual(page.js("return getComputedStyle(document.body).color"), text)
            self.assertEqual(page.problems(), [])
        finally:
            page.close()

    def test_dark_scheme(self):
        self.check(True, "/quorvanta-logo-dark.svg", "rgb(19, 26, 45)", "rgb(245, 247, 251)")

    def test_light_scheme(self):
        self.check(False, "/quorvanta-logo-light.svg", "rgb(238, 242, 249)", "rgb(15, 23, 42)")


class ReducedMotion(SplashCase):
    page_options = {"reduced_motion": True}

    def test_nothing_moves_or_dims(self):
        self.assertEqual(self.page.js("return document.getAnimations().length"), 0)
        for selector in [".mark", "h1", ".progress", "#status"]:
            with self.subTest(selector=selector):
                self.assertEqual(self.style(selector, "opacity"), "1")
                self.assertEqual(self.style(selector, "transform"), "none")
        self.assertEqual(self.style(".progress", "animation-name"), "none")
        self.emit("vq://network-offline")
        self.page.js("document.getElementById('retry').click()")
        self.assertTrue(self.state()["updating"])
        self.assertEqual(self.style("#status", "opacity"), "1")
        self.assertEqual(self.style("#retry", "opacity"), "1")


class Entrances(SplashCase):
    def test_each_entrance_ends_at_rest(self):
        self.page.js(SETTLE)
        for selector in [".mark", "h1", ".progress", "#status"]:
            with self.subTest(selector=selector):
                self.assertEqual(self.style(selector, "opacity"), "1")
                self.assertIn(self.style(selector, "transform"), ["none", "matrix(1, 0, 0, 1, 0, 0)"])


if __name__ == "__main__":
    harness.main()
