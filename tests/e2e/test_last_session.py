#!/usr/bin/python3
"""The last app page comes back at the next start; public pages, the sign-in
page and pages of another origin do not."""

import contextlib

import harness as h


class LastSessionTest(h.ShellTest):
    def restart(self, shell):
        """Ends `shell` and starts the next one on the same folders; the next
        one's first log line index."""
        shell.quit()
        start = len(shell.log_lines())
        return self.start_shell(name=f"shell-{start}"), start

    def test_app_page_reached_opens_again_at_next_start(self):
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        self.press_in_page(shell, main, "i")
        self.wait_for_page(shell, f"{self.base}/en/invoices")
        h.wait_until(lambda: shell.session_file.exists(), 30, "last-session.txt")
        self.assertEqual(shell.session_file.read_bytes(), f"{self.base}/en/invoices".encode())

        self.server.clear_log()
        shell, start = self.restart(shell)
        shell.wait_for_log(f"[vq-desktop] Initial URL resolved: {self.base}/en/invoices", start=start)
        self.wait_for_page(shell, f"{self.base}/en/invoices", start=start)
        shell.wait_for_swap(timeout=40)
        documents = [r["path"] for r in self.page_requests() if r["path"].startswith("/en/")]
        self.assertEqual(documents[0], "/en/invoices")
        self.assertNotIn("/en/sign-in", documents)

    def test_saved_page_keeps_its_query_and_fragment(self):
        url = f"{self.base}/en/invoices/42?tab=lines#top"
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        session.write_text(f"  {url}\n")  # surrounding blanks are trimmed
        shell = self.start_shell()
        self.assertEqual(shell.wait_for_log(f"[vq-desktop] Initial URL resolved: {url}"), 0)
        self.wait_for_page(shell, url)
        shell.wait_for_swap(timeout=40)
        self.assertEqual(self.page_requests()[0]["path"], "/en/invoices/42?tab=lines")
        # Saved again after it finished loading, exactly as the URL serialises.
        h.wait_until(lambda: session.read_bytes() == url.encode(), 30, "the page to be saved again")

    def test_public_and_sign_in_pages_are_not_remembered(self):
        saved = f"{self.base}/en/invoices/7"
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        session.write_text(saved)
        shell = self.start_shell()
        main = shell.wait_for_swap(timeout=40)
        self.wait_for_page(shell, saved)
        # The public pages come through the server's redirect: the window
        # follows no script of a page there.
        for key, path in (("shift+p", "/en/pricing"), ("s", "/en/sign-in"), ("shift+h", "/en")):
            with self.subTest(page=path):
                start = len(shell.log_lines())
                self.press_in_page(shell, main, key)
                self.wait_for_page(shell, f"{self.base}{path}", start=start)
                shell.wait_for_log("[vq-desktop] Page load finished, swapping splash", start=start)
                self.assertEqual(session.read_text(), saved)
        # An app page in the same run is remembered, so the above is no accident.
        self.press_in_page(shell, main, "i")
        self.wait_for_page(shell, f"{self.base}/en/invoices", start=start)
        h.wait_until(lambda: session.read_text() == f"{self.base}/en/invoices", 30, "the invoices page to be saved")

    def test_rejected_files_open_the_sign_in_page(self):
        session = self.desktop.data_home / h.IDENTIFIER / "last-session.txt"
        session.parent.mkdir(parents=True)
        cases = [
            ("another host", b"http://127.0.0.1:%d/en/invoices" % h.web_port()),
            ("another scheme", b"https://localhost:%d/en/invoices" % h.web_port()),
            ("another port", b"http://localhost:%d/en/invoices" % (h.web_port() + 1)),
            ("a public page", f"{self.base}/en/pricing".encode()),
            ("not UTF-8", b"\xff\xfe" + f"{self.base}/en/invoices".encode()),
        ]
        shell = None
        for name, content in cases:
            with self.subTest(case=name):
                session.write_bytes(content)
                start = 0
                if shell is not None:
                    shell, start = self.restart(shell)
                else:
                    shell = self.start_shell()
                shell.wait_for_log(pattern=r"^\[vq-desktop\] Initial URL resolved: ", start=start)
                self.assertEqual(shell.log_lines()[start], f"[vq-desktop] Initial URL resolved: {self.sign_in}")
                self.wait_for_page(shell, self.sign_in, start=start)
                shell.wait_for_log("[vq-desktop] Page load finished, swapping splash", start=start)
                # A rejected file stays as it was until a page is saved.
                self.assertEqual(session.read_bytes(), content)
        with contextlib.suppress(Exception):
            shell.quit()


if __name__ == "__main__":
    h.shell_main()
