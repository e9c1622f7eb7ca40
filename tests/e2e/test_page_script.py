#!/usr/bin/python3
"""The main window's page script on the real binary: deep links move the page,
a right click asks for the shell's menu, and the window stays on the
application's own pages while links elsewhere go to the desktop."""

import urllib.parse

import harness as h

SCHEME = "quorvanta-einvoice"


class PageScriptTest(h.ShellTest):
    def documents(self):
        """The pages of the app that the web view asked for."""
        return [r["path"] for r in self.page_requests() if r["path"].startswith("/en/")]

    def test_a_link_delivered_while_the_shell_runs_moves_the_main_page(self):
        shell, main = self.start_on("/en/invoices")
        mark = len(shell.log_lines())
        rc, out, err = shell.second_launch([f"{SCHEME}://invoices/1002?tab=lines#total"])
        self.assertEqual(rc, 0, f"second launch: stdout {out!r} stderr {err!r}")
        self.wait_for_page(shell, f"{self.base}/en/invoices/1002?tab=lines#total", start=mark)
        self.assertEqual(shell.windows(), [main])

    def right_clicks(self):
        return [q["prevented"] == ["true"] for q in self.server.events("contextmenu")]

    def test_a_right_click_asks_for_the_shells_menu(self):
        shell, main = self.start_on("/en/invoices")
        places = self.links("/en/invoices")
        # In the notes, marked to keep it, the web view's own menu.
        self.click(main, places["#notes"], button=3)
        h.wait_until(shell.popup_menus, 20, "the web view's own menu")
        h.wait_until(self.right_clicks, 20, "the page to hear the right click")
        self.assertEqual(self.right_clicks(), [False])
        self.desktop.key("Escape")
        h.wait_until(lambda: not shell.popup_menus(), 30, "the menu to close")

        # Anywhere else the web view's menu is suppressed before the page
        # hears of the click: the shell's menu is asked for instead.
        inner = main.inner()
        self.desktop.click(inner.x + 10, inner.y + inner.height - 10, button=3)
        h.wait_until(lambda: len(self.right_clicks()) == 2, 20, "the page to hear the right click")
        self.assertEqual(self.right_clicks(), [False, True])
        h.wait_until(shell.popup_menus, 20, "the shell's context menu")
        self.desktop.key("Escape")
        h.wait_until(lambda: not shell.popup_menus(), 30, "the menu to close")

    def test_a_click_on_a_public_page_leaves_the_window_where_it_was(self):
        shell, main = self.start_on("/en/invoices")
        links = self.links("/en/invoices")
        self.server.clear_log()
        self.click(main, links["/en/pricing"])
        # The next click shows that the first went nowhere: the invoice opens
        # from the very page both were made on.
        self.click(main, links["/en/invoices/42"])
        self.wait_for_page(shell, f"{self.base}/en/invoices/42")
        self.assertEqual(self.documents(), ["/en/invoices/42"])

    def test_a_foreign_link_goes_to_the_desktop_and_the_page_stays(self):
        opened = self.desktop.install_url_recorder()
        shell, main = self.start_on("/en/invoices")
        links = self.links("/en/invoices")
        [elsewhere] = [href for href in links if urllib.parse.urlsplit(href).netloc]
        self.server.clear_log()
        self.click(main, links[elsewhere])
        h.wait_until(lambda: opened.exists() and opened.read_text(), 20, "the desktop's URL handler")
        self.assertEqual(opened.read_text().splitlines(), [elsewhere])
        self.click(main, links["/en/invoices/42"])
        self.wait_for_page(shell, f"{self.base}/en/invoices/42")
        self.assertEqual(self.documents(), ["/en/invoices/42"])
        self.assertEqual(shell.windows(), [main])


if __name__ == "__main__":
    h.shell_main()
