#!/usr/bin/python3
"""The sample web application and its switches, without the shell."""

import errno
import http.client
import json
import signal
import socket
import time
import unittest

import harness as h


def get(port, path, host="127.0.0.1", method="GET", body=None, timeout=5, headers=None):
    """(status, headers, body) of one request."""
    conn = http.client.HTTPConnection(host, port, timeout=timeout)
    try:
        conn.request(method, path, body=body, headers={"User-Agent": "selftest/1", **(headers or {})})
        resp = conn.getresponse()
        return resp.status, dict(resp.getheaders()), resp.read().decode()
    finally:
        conn.close()


def connect_error(port, host):
    """The errno of a plain TCP connect, or 0 when it connects."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as s:
        s.settimeout(3)
        return s.connect_ex((host, port))


class SampleServerTest(unittest.TestCase):
    def setUp(self):
        self.ws = h.Workspace(self.id().rsplit(".", 1)[-1])
        self.ws.__enter__()
        self.addCleanup(self.ws.close)
        self.server = h.SampleServer(self.ws)
        self.port = self.server.port

    def test_pages(self):
        cases = [
            # path, status, text in body or Location header
            ("/", 302, "/en/sign-in"),
            ("/en/sign-in", 200, "<h1>Sign in</h1>"),
            ("/en/invoices", 200, "INV-1001"),
            ("/en/invoices/42?tab=lines#top", 200, "Invoice INV-42"),
            ("/en/invoices/7/", 200, "Invoice INV-7"),
            ("/en/pricing", 200, "<h1>Pricing</h1>"),
            ("/en", 200, "E-invoicing without the paperwork"),
            ("/desktop-sw.js", 200, "self.clients.claim()"),
            ("/en/no-such-page", 404, "Page not found"),
        ]
        for path, status, text in cases:
            with self.subTest(path=path):
                got, headers, body = get(self.port, path)
                self.assertEqual(got, status)
                self.assertIn(text, headers.get("Location", "") + body)
                self.assertEqual(headers.get("Connection"), "close")
        # A worker script served as a page would never register.
        _, headers, _ = get(self.port, "/desktop-sw.js")
        self.assertEqual(headers.get("Content-Type"), "text/javascript; charset=utf-8")
        # The pages link to each other so that a person can click around.
        _, _, body = get(self.port, "/en/invoices")
        for link in ('href="/en/invoices/1001"', 'href="/en/pricing"', 'href="/en/sign-in"'):
            self.assertIn(link, body)

    def test_sign_in_form_leads_to_the_invoices(self):
        status, headers, _ = get(self.port, "/en/sign-in", method="POST", body="email=a%40b.example",
                                 headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual((status, headers.get("Location")), (303, "/en/invoices"))

    def test_head_has_no_body(self):
        status, headers, body = get(self.port, "/en/pricing", method="HEAD")
        self.assertEqual(status, 200)
        self.assertGreater(int(headers["Content-Length"]), 0)
        self.assertEqual(body, "")

    def test_both_loopback_addresses_serve_when_the_host_has_ipv6(self):
        addresses = self.server.status()["addresses"]
        self.assertIn(f"127.0.0.1:{self.port}", addresses)
        with socket.socket(socket.AF_INET6) as probe:
            try:
                probe.bind(("::1", 0))
                has_v6 = True
            except OSError:
                has_v6 = False
        if has_v6:
            self.assertIn(f"[::1]:{self.port}", addresses)
            self.assertEqual(get(self.port, "/en/sign-in", host="::1")[0], 200)
        self.assertEqual(get(self.port, "/en/sign-in", host="localhost")[0], 200)

    def test_slow_page_waits_for_its_delay(self):
        start = time.monotonic()
        status, _, body = get(self.port, "/en/slow?ms=400")
        elapsed = time.monotonic() - start
        self.assertEqual(status, 200)
        self.assertIn("400 ms", body)
        self.assertGreaterEqual(elapsed, 0.4)
        self.assertLess(elapsed, 3)

    def test_delay_holds_every_answer_back(self):
        # Wide apart, so that a busy machine cannot blur the two cases.
        self.server.set_mode(delay_ms=1500)
        start = time.monotonic()
        self.assertEqual(get(self.port, "/en/pricing")[0], 200)
        self.assertGreaterEqual(time.monotonic() - start, 1.5)
        self.server.set_mode(delay_ms=0)
        start = time.monotonic()
        get(self.port, "/en/pricing")
        self.assertLess(time.monotonic() - start, 1.0)

    def test_503_mode_answers_every_page_with_503(self):
        self.assertEqual(self.server.set_mode("503")["mode"], "503")
        for path in ("/", "/en/sign-in", "/en/invoices/42", "/desktop-sw.js"):
            with self.subTest(path=path):
                self.assertEqual(get(self.port, path)[0], 503)
        self.server.set_mode("normal")
        self.assertEqual(get(self.port, "/en/sign-in")[0], 200)

    def test_hang_mode_accepts_and_never_answers(self):
        self.server.set_mode("hang")
        held = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        held.sendall(b"GET /en/invoices HTTP/1.1\r\nHost: localhost\r\nUser-Agent: held/1\r\n\r\n")
        with self.assertRaises((TimeoutError, socket.timeout)):
            get(self.port, "/en/sign-in", timeout=1)
        self.server.wait_for_request(lambda r: r["user_agent"] == "held/1", 30, "the held request")
        held_record = next(r for r in self.server.requests() if r["user_agent"] == "held/1")
        self.assertIsNone(held_record["status"])
        # Back to normal: new requests are served, the held one is dropped
        # unanswered.
        self.server.set_mode("normal")
        self.assertEqual(get(self.port, "/en/sign-in")[0], 200)
        held.settimeout(5)
        self.assertEqual(held.recv(100), b"")
        held.close()

    def test_refuse_mode_stops_listening_until_normal(self):
        hosts = [a.rpartition(":")[0].strip("[]") for a in self.server.status()["addresses"]]
        self.assertFalse(self.server.set_mode("refuse")["listening"])
        for host in hosts:
            with self.subTest(host=host):
                self.assertEqual(connect_error(self.port, host), errno.ECONNREFUSED)
        self.assertTrue(self.server.set_mode("normal")["listening"])
        for host in hosts:
            with self.subTest(host=host):
                self.assertEqual(get(self.port, "/en/sign-in", host=host)[0], 200)

    def test_request_log_records_method_path_and_user_agent(self):
        get(self.port, "/en/invoices/42?tab=lines")
        get(self.port, "/en/sign-in", method="POST", body="x=1", headers={"User-Agent": "Form/2"})
        self.server.set_mode("503")
        get(self.port, "/en/pricing")
        records = self.server.requests()
        self.assertEqual(
            [(r["method"], r["path"], r["user_agent"], r["status"]) for r in records],
            [
                ("GET", "/en/invoices/42?tab=lines", "selftest/1", 200),
                ("POST", "/en/sign-in", "Form/2", 303),
                ("GET", "/en/pricing", "selftest/1", 503),
            ],
        )
        # The file on disk holds the same JSON lines.
        on_disk = [json.loads(line) for line in self.server.log_path.read_text().splitlines()]
        self.assertEqual(on_disk, records)
        self.server.clear_log()
        self.assertEqual(self.server.requests(), [])

    def test_control_rejects_unknown_modes(self):
        with self.assertRaises(h.urllib.error.HTTPError) as raised:
            self.server.set_mode("sideways")
        self.assertEqual(raised.exception.code, 400)
        self.assertEqual(self.server.status()["mode"], "normal")

    def test_sigterm_stops_it_promptly_even_with_a_held_request(self):
        self.server.set_mode("hang")
        held = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        held.sendall(b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")
        self.server.wait_for_request(lambda r: r["path"] == "/", 30, "the held request")
        start = time.monotonic()
        self.server.proc.popen.send_signal(signal.SIGTERM)
        self.assertEqual(self.server.proc.wait(5), 0)
        self.assertLess(time.monotonic() - start, 3)
        self.assertEqual(connect_error(self.port, "127.0.0.1"), errno.ECONNREFUSED)
        held.close()

    def test_a_taken_port_is_an_error(self):
        rc, _, err = self.ws.run(
            [h.PYTHON, str(h.SAMPLE_SERVER), "--port", str(self.port), "--log", str(self.ws.logs / "second.jsonl")],
            timeout=15,
        )
        self.assertEqual(rc, 2)
        self.assertIn(f"cannot listen on port {self.port}", err)


if __name__ == "__main__":
    h.main()
