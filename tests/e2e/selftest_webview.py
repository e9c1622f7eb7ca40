#!/usr/bin/python3
"""The sample application in a bare WebKitGTK view under the harness: what
the shell's tests rely on (requests logged with their user agent, the
application's keyboard shortcuts, a painted screen)."""

import unittest
from pathlib import Path

import harness as h

PROBE = Path(__file__).with_name("webview_probe.py")
USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) WebViewProbe/1.0"


class WebViewTest(unittest.TestCase):
    def test_sample_application_in_webkit(self):
        d = h.Desktop("webview")
        d.__enter__()
        self.addCleanup(d.close)
        server = h.SampleServer(d)
        view = d.spawn([h.PYTHON, str(PROBE), f"{server.base_url}/en/sign-in", USER_AGENT], name="webview")

        def loaded(url):
            return lambda: f"load finished {url}\n" in view.stdout()

        h.wait_until(loaded(f"{server.base_url}/en/sign-in"), 60, "the sign-in page to load")
        first = server.requests()[0]
        self.assertEqual((first["method"], first["path"], first["user_agent"]),
                         ("GET", "/en/sign-in", USER_AGENT))
        # "localhost" may reach either loopback address; both are served.
        self.assertIn(first["client"], ("127.0.0.1", "::1"))

        window = d.wait_for_window(lambda w: w.title() == "Web View Probe", pid=view.pid)
        d.activate(window)
        for key, path in (("i", "/en/invoices"), ("p", "/en/pricing"), ("s", "/en/sign-in")):
            with self.subTest(key=key):
                server.clear_log()
                d.key(key)
                h.wait_until(lambda: any(r["path"] == path for r in server.requests()), 10,
                             f"key {key} to open {path}")
                self.assertTrue(all(r["user_agent"] == USER_AGENT for r in server.requests()))
        h.wait_until(loaded(f"{server.base_url}/en/sign-in"), 30, "the sign-in page again")

        # Outside the shell nothing registers the application's worker.
        self.assertFalse(any(r["path"] == "/desktop-sw.js" for r in server.requests()))

        inner = window.inner()
        # The header bar is white, the page background the application's own.
        d.wait_for_pixel(inner.x + inner.width - 5, inner.y + 5, (255, 255, 255))
        d.wait_for_pixel(inner.x + 5, inner.y + inner.height - 5, (252, 252, 253))
        d.screenshot(d.logs / "webview.png")


if __name__ == "__main__":
    h.main()
