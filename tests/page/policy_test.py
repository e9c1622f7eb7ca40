"""The page tests' policy watch sees what the built-in pages' policy blocks,
so that their empty violation lists mean something."""

import unittest

import harness

harness.EXTRA["probe.html"] = b"""<!DOCTYPE html>
<html><head><link rel="stylesheet" href="splash.css"><style>p { color: red }</style></head>
<body><p style="margin: 0">inline styles are allowed</p>
<script>document.title = "inline ran"</script>
<img src="https://cdn.example.net/pixel.png">
<script src="splash.js"></script>
</body></html>
"""


class PolicyWatch(unittest.TestCase):
    def test_blocked_loads_are_reported_and_allowed_ones_are_not(self):
        page = harness.Page("probe.html", harness.SPLASH)
        try:
            problems = page.js("return __problems")
            title = page.js("return document.title")
            listened = page.js("return __stub.listened()")
        finally:
            page.close()
        # WebKit may report one blocked load more than once.
        self.assertEqual(
            {p for p in problems if p.startswith("CSP")},
            {
                "CSP img-src blocked https://cdn.example.net/pixel.png",
                "CSP script-src-elem blocked inline",
            },
        )
        self.assertIn('error <img src="https://cdn.example.net/pixel.png">', problems)
        self.assertEqual(title, "", "the inline script must not run")
        # splash.js itself runs: its hash and 'self' both allow it.
        self.assertEqual(listened, ["vq://network-offline", "vq://splash-progress"])


if __name__ == "__main__":
    harness.main()
