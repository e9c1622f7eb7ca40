"""The framework's page API texts in real WebKitGTK: each is a script, and run
in their order over a stand-in for the object the web process makes, each adds
its frozen part whose functions call their component's commands."""

import json
import os
import subprocess
import unittest

import harness


def injected_texts():
    """The texts in the order the shell adds them, from the build's page-api-texts tool."""
    tool = os.environ.get("VQ_PAGE_API_TEXTS")
    if not tool:
        raise RuntimeError("VQ_PAGE_API_TEXTS must name a build's tests/page/page-api-texts")
    return json.loads(subprocess.run([tool], check=True, capture_output=True, text=True).stdout)


TEXTS = injected_texts()

PARTS = ["autostart", "deepLink", "dialog", "fs", "globalShortcut", "notification", "opener",
         "windowState"]

# A call of the API, the command it makes and the arguments it passes (None: none).
CALLS = [
    ("autostart.enable()", "autostart.enable", None),
    ("autostart.disable()", "autostart.disable", None),
    ("autostart.isEnabled()", "autostart.is_enabled", None),
    ("deepLink.getCurrent()", "deep-link.get_current", None),
    ("dialog.message('Saved', { title: 7 })", "dialog.message",
     {"message": "Saved", "title": "7", "kind": None, "buttons": "ok"}),
    ("dialog.ask('Sure?', { kind: 'warning' })", "dialog.message",
     {"message": "Sure?", "title": None, "kind": "warning", "buttons": "yes_no"}),
    ("dialog.confirm(42)", "dialog.message",
     {"message": "42", "title": None, "kind": None, "buttons": "ok_cancel"}),
    ("dialog.open()", "dialog.open", {}),
    ("dialog.save({ defaultPath: 'a.pdf' })", "dialog.save", {"defaultPath": "a.pdf"}),
    ("fs.mkdir('/x')", "fs.mkdir", {"path": "/x", "options": None}),
    ("fs.readDir('/x', { baseDir: 1 })", "fs.read_dir", {"path": "/x", "options": {"baseDir": 1}}),
    ("fs.readFile('/x')", "fs.read_file", {"path": "/x", "options": None}),
    ("fs.readTextFile('/x')", "fs.read_text_file", {"path": "/x", "options": None}),
    ("fs.exists(5)", "fs.exists", {"path": "5", "options": None}),
    ("globalShortcut.isRegistered('Ctrl+B')", "global-shortcut.is_registered",
     {"shortcut": "Ctrl+B"}),
    ("notification.isPermissionGranted()", "notification.is_permission_granted", None),
    ("notification.requestPermission()", "notification.request_permission", None),
    ("notification.notify({ title: 't' })", "notification.notify", {"options": {"title": "t"}}),
    ("opener.openUrl('https://example.com/')", "opener.open_url",
     {"url": "https://example.com/", "with": None}),
    ("windowState.saveWindowState()", "window-state.save_window_state", None),
]


class PageApiScripts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = harness.Page("shortcuts.html", (200, 200), clock=False, scripts=TEXTS)

    @classmethod
    def tearDownClass(cls):
        problems = cls.page.problems()
        cls.page.close()
        assert problems == [], problems

    def test_each_text_is_a_script(self):
        # Compiled as a function's body, not run: a syntax error fails the
        # call, and the page's policy (no eval) has no say in it.
        for index, text in enumerate(TEXTS):
            with self.subTest(index=index, text=text[:60]):
                self.assertEqual(self.page.js("var f = function () {\n" + text + "\n};\nreturn typeof f"),
                                 "function")

    def test_every_part_is_there_and_frozen(self):
        frozen = self.page.js(
            "var api = window.__DESKTOP__; var out = {};"
            "['core', 'event'].concat(" + json.dumps(PARTS) + ").forEach(function (k) {"
            "  out[k] = typeof api[k] === 'object' && Object.isFrozen(api[k]); });"
            "return out")
        self.assertEqual(frozen, {part: True for part in ["core", "event"] + PARTS})

    def test_each_function_calls_its_command(self):
        for call, command, args in CALLS:
            with self.subTest(call=call):
                before = len(self.page.js("return __stub.calls()"))
                self.page.js("__DESKTOP__." + call + "; return null")
                made = self.page.js("return __stub.calls()")[before:]
                self.assertEqual(len(made), 1, made)
                self.assertEqual(made[0]["command"], command)
                self.assertEqual(made[0].get("args"), args)


class WithoutTheCore(unittest.TestCase):
    def test_no_part_is_added(self):
        page = harness.Page("shortcuts.html", (200, 200), clock=False, core=False, scripts=TEXTS)
        try:
            self.assertEqual(page.js("return Object.keys(window.__DESKTOP__).sort()"), ["event"])
            self.assertEqual(page.problems(), [])
        finally:
            page.close()


if __name__ == "__main__":
    harness.main()
