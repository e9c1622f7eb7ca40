#!/usr/bin/python3
"""Attacks on the main window by pages of other origins, on the real binary:
whatever a page does, the window ends on the web application's own pages or
the foreign address ends in the (recording) system browser. A second sample
server on another port stands for a foreign site; 127.0.0.1 on that port is a
third origin."""

import urllib.parse

import harness as h

FINISHED = "[vq-desktop] Page load event: Finished, url: "


def go(to, **params):
    return "/en/go?" + urllib.parse.urlencode({"to": to, **params})


def path_of(url):
    """The path and query of `url`, as a page reports its own."""
    parts = urllib.parse.urlsplit(url)
    return parts.path + ("?" + parts.query if parts.query else "")


class ForeignPagesTest(h.ShellTest):
    def setUp(self):
        super().setUp()
        self.foreign = h.SampleServer(self.desktop, name="foreign-server")
        self.elsewhere = self.foreign.base_url
        self.third = f"http://127.0.0.1:{self.foreign.port}"
        self.opened = self.desktop.install_url_recorder()

    def session(self):
        return self.desktop.data_home / h.IDENTIFIER / "last-session.txt"

    def browser(self):
        return self.opened.read_text().splitlines() if self.opened.exists() else []

    def shown(self, shell):
        return [line[len(FINISHED):] for line in shell.log_lines() if line.startswith(FINISHED)]

    def foreign_documents(self):
        return [r["path"] for r in self.foreign.requests() if not r["path"].startswith("/__event")]

    def assert_stays_on_the_app(self, shell, main, path):
        """The window still shows the app's `path`: a click on its link to
        the invoices opens them from this very page."""
        self.click(main, self.links(path)["/en/invoices"])
        self.wait_for_page(shell, f"{self.base}/en/invoices")
        self.assertTrue(all(url.startswith(self.base + "/") for url in self.shown(shell)), self.shown(shell))

    def redirected_to_foreign(self, foreign_path):
        """The shell on an app page whose link goes through the app's own
        redirect to the foreign page `foreign_path`, clicked; returns the
        shell, the main window and the foreign page's URL once it shows."""
        foreign_url = self.elsewhere + foreign_path
        start = go("/__redirect?" + urllib.parse.urlencode({"to": foreign_url}))
        shell, main = self.start_on(start)
        [link] = [href for href in self.links(start) if href.startswith("/__redirect")]
        self.click(main, self.links(start)[link])
        self.wait_for_page(shell, foreign_url)
        return shell, main, foreign_url

    def test_an_app_script_sending_the_window_elsewhere_on_its_own_opens_nothing(self):
        target = self.elsewhere + "/en/invoices"
        path = go(target, how="href", auto="1")
        shell, main = self.start_on(path)
        self.foreign.wait_for_request(lambda r: r["path"] == "/en/invoices", what="the foreign page asked for")
        self.assert_stays_on_the_app(shell, main, path)
        self.assertEqual(self.browser(), [])

    def test_an_app_script_sending_the_window_elsewhere_from_a_click_opens_the_browser(self):
        target = self.elsewhere + "/en/invoices"
        path = go(target)
        shell, main = self.start_on(path)
        self.click(main, self.links(path)["#go"])
        h.wait_until(self.browser, 20, "the system browser")
        self.assertEqual(self.browser(), [target])
        self.assert_stays_on_the_app(shell, main, path)

    def test_a_foreign_page_after_a_redirect_keeps_nothing_of_the_app_and_its_link_back_works(self):
        back = self.base + "/en/invoices"
        shell, main, foreign_url = self.redirected_to_foreign(go(self.third + "/x", back=back))
        # The app's last page is not replaced by the foreign one.
        self.assertEqual(self.session().read_text(), self.base + go(
            "/__redirect?" + urllib.parse.urlencode({"to": foreign_url})))
        # A real click on its link back to the application is followed.
        links = self.links(path_of(foreign_url), server=self.foreign)
        self.click(main, links[back])
        self.wait_for_page(shell, back)
        self.assertEqual(self.session().read_text(), back)
        # The page script registered no worker of the foreign origin.
        self.assertNotIn("/desktop-sw.js", self.foreign_documents())
        self.assertEqual(self.browser(), [])

    def test_location_assign_from_a_foreign_page_goes_to_the_browser(self):
        target = self.third + "/en/invoices"
        shell, main, foreign_url = self.redirected_to_foreign(go(target))
        links = self.links(path_of(foreign_url), server=self.foreign)
        self.click(main, links["#go"])
        h.wait_until(self.browser, 20, "the system browser")
        self.assertEqual(self.browser(), [target])
        self.assertEqual(self.shown(shell)[-1], foreign_url)

    def test_home_from_a_foreign_page_goes_to_the_app(self):
        shell, main, foreign_url = self.redirected_to_foreign(go(self.third + "/x"))
        self.desktop.focus(main)
        mark = len(shell.log_lines())
        self.desktop.key("alt+Home")
        # The app's root sends the signed-out user to its sign-in page.
        self.wait_for_page(shell, self.sign_in, start=mark)
        self.assertFalse([r for r in self.foreign.requests() if r["path"] == "/"])

    def test_window_open_of_the_shells_own_scheme_or_a_share_opens_no_window(self):
        for target in ("app://localhost/index.html", "smb://127.0.0.1/share/x"):
            with self.subTest(target=target):
                path = go(target, how="open")
                shell, main = self.start_on(path)
                self.click(main, self.links(path)["#go"])
                h.wait_until(lambda: self.server.events("go"), 20, "the page's window.open")
                self.assertEqual(self.server.events("go")[-1]["opened"], ["null"])
                self.assertEqual(shell.windows(), [main])
                self.assertEqual(self.browser(), [])
                shell.quit()
                self.server.clear_log()


if __name__ == "__main__":
    h.shell_main()
