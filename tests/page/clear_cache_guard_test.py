"""The clear-cache guard in real WebKitGTK: what it asks before the cache is
cleared, and that only the user's refusal stops the clearing."""

import json
import pathlib
import unittest

import harness

GUARD = (pathlib.Path(__file__).resolve().parents[2] / "scripts" / "clear_cache_guard.js").read_text()

# window.confirm as the main page script makes it, the native confirmation
# answering with a promise; this one records each question.
CONFIRM_STUB = r"""
window.__asked = [];
window.__answer = function () { return Promise.resolve(true); };
window.confirm = function (question) {
  __asked.push(question);
  return __answer();
};
"""

SINGULAR = ("There is 1 unsynced offline sale that have not been uploaded to the server yet. "
            "Clearing the cache will permanently delete it. Continue anyway?")
PLURAL = ("There are 2 unsynced offline sales that have not been uploaded to the server yet. "
          "Clearing the cache will permanently delete them. Continue anyway?")
CLEAR = [{"command": "vq_clear_cache", "argc": 1}]


class ClearCacheGuard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = harness.Page("shortcuts.html", (200, 200), clock=False, scripts=[CONFIRM_STUB])

    @classmethod
    def tearDownClass(cls):
        problems = cls.page.problems()
        cls.page.close()
        assert problems == [], problems

    def guard(self, offline_pos=None, answer="Promise.resolve(true)"):
        """Runs the guard, unchanged, with `offline_pos` as the page's object
        (none when None) and `answer` as what the confirmation returns.
        Returns the questions asked and the commands called. Every step of
        the guard is a promise that settles at once, so all of them have run
        by the time the next script is evaluated."""
        pos = "delete window.__VQ_OFFLINE_POS__;" if offline_pos is None else \
            f"window.__VQ_OFFLINE_POS__ = {offline_pos};"
        self.page.js(f"__asked = []; __answer = function () {{ return {answer}; }}; {pos}")
        before = len(self.page.js("return __stub.calls()"))
        self.page.js(GUARD + "\nreturn true")
        return self.page.js("return __asked"), self.page.js("return __stub.calls()")[before:]

    def test_nothing_at_risk_clears_at_once(self):
        for pos in [None, "{}", "{ pending: 3 }",
                    "{ pending: function () { return 0; }, listFailed: function () { return []; } }",
                    "{ pending: function () { return Promise.resolve(0); } }"]:
            with self.subTest(pos=pos):
                self.assertEqual(self.guard(pos), ([], CLEAR))

    def test_one_pending_sale_asks_in_the_singular(self):
        self.assertEqual(self.guard("{ pending: function () { return 1; } }"), ([SINGULAR], CLEAR))

    def test_one_pending_and_one_failed_ask_about_two(self):
        pos = ("{ pending: function () { return Promise.resolve(1); },"
               "  listFailed: function () { return Promise.resolve([{ id: 'S-7' }]); } }")
        self.assertEqual(self.guard(pos), ([PLURAL], CLEAR))

    def test_anything_but_yes_clears_nothing(self):
        for answer in ["Promise.resolve(false)", "Promise.resolve(undefined)", "Promise.resolve('yes')",
                       "Promise.resolve(1)", "false"]:
            with self.subTest(answer=answer):
                asked, calls = self.guard("{ pending: function () { return 4; } }", answer)
                self.assertEqual(len(asked), 1)
                self.assertTrue(asked[0].startswith("There are 4 unsynced offline sales "), asked[0])
                self.assertEqual(calls, [])

    def test_every_failure_counts_as_nothing_at_risk(self):
        cases = [
            ("{ pending: function () { return Promise.reject(new Error('db')); } }", None, 0),
            ("{ pending: function () { throw new Error('db'); } }", None, 0),
            ("{ pending: function () { return 1; }, listFailed: function () { throw new Error('db'); } }",
             None, 0),
            ("{ pending: function () { return 1; }, listFailed: function () { return null; } }", None, 0),
            ("{ pending: function () { return 2; } }", "Promise.reject(new Error('no dialog'))", 1),
        ]
        for pos, answer, questions in cases:
            with self.subTest(pos=pos, answer=answer):
                asked, calls = self.guard(pos, answer or "Promise.resolve(true)")
                self.assertEqual(len(asked), questions)
                self.assertEqual(calls, CLEAR)

    def test_an_object_that_throws_when_read_counts_as_none(self):
        self.page.js("Object.defineProperty(window, '__VQ_OFFLINE_POS__', { configurable: true,"
                     " get: function () { throw new Error('gone'); } })")
        before = len(self.page.js("return __stub.calls()"))
        self.page.js("__asked = []; " + GUARD + "\nreturn true")
        self.assertEqual(self.page.js("return __stub.calls()")[before:], CLEAR)
        self.page.js("delete window.__VQ_OFFLINE_POS__")

    def test_a_refused_command_and_a_missing_api_are_swallowed(self):
        self.page.js("__problems = []")
        self.guard()
        last = len(self.page.js("return __stub.calls()")) - 1
        self.page.js(f"__stub.settle({last}, false, {json.dumps('main window not available')})")
        self.page.js("window.__kept = window.__DESKTOP__; delete window.__DESKTOP__")
        self.assertEqual(self.guard("{ pending: function () { return 0; } }"), ([], []))
        self.page.js("window.__DESKTOP__ = __kept")
        self.assertEqual(self.page.problems(), [])


if __name__ == "__main__":
    harness.main()
