#!/usr/bin/python3
"""State files planted in the data folder before a start: a folder, a FIFO,
a link to /dev/zero or an oversized file in the place of last-session.txt,
zoom-level.txt or window-state.json. Each counts as no file: the shell starts
as on a first start, the main window on the sign-in page, and the log stays
one line per entry."""

import contextlib
import os
import time

import harness as h

STATE_FILES = ("last-session.txt", "zoom-level.txt", "window-state.json")


def plant(path, kind, base):
    if kind == "folder":
        path.mkdir()
        (path / "inside").write_text("x")
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "link to /dev/zero":
        path.symlink_to("/dev/zero")
    elif kind == "oversized":
        if path.name == "last-session.txt":
            path.write_bytes(f"{base}/en/invoices?q=".encode() + b"a" * (10 << 20))
        elif path.name == "zoom-level.txt":
            path.write_bytes(b"1" + b"0" * (10 << 20))
        else:
            path.write_bytes(b'{"main": {"width": 700, "height": 500}}' + b" " * (2 << 20))
    else:
        raise ValueError(kind)


def remove(path):
    if path.is_dir() and not path.is_symlink():
        for child in path.iterdir():
            child.unlink()
        path.rmdir()
    elif path.exists() or path.is_symlink():
        path.unlink()


class HostileFilesTest(h.ShellTest):
    def start_on_sign_in(self, name):
        """Starts a shell, checks it reaches the sign-in page in its main
        window, and ends it."""
        log = self.desktop.data_home / h.IDENTIFIER / "vq-desktop.log"
        start = len(log.read_text(errors="replace").splitlines()) if log.exists() else 0
        started = time.monotonic()
        shell = self.start_shell(name=name)
        try:
            shell.wait_for_log(pattern=r"^\[vq-desktop\] Initial URL resolved: ", timeout=30, start=start)
            resolved = [l for l in shell.log_lines()[start:]
                        if l.startswith("[vq-desktop] Initial URL resolved: ")]
            self.assertEqual(resolved, [f"[vq-desktop] Initial URL resolved: {self.sign_in}"])
            self.wait_for_page(shell, self.sign_in, start=start)
            shell.wait_for_swap(timeout=40)
            self.assertTrue(shell.running, "the shell ended")
        finally:
            with contextlib.suppress(Exception):
                shell.quit()
        return time.monotonic() - started

    def test_each_hostile_state_file_counts_as_none(self):
        data = self.desktop.data_home / h.IDENTIFIER
        data.mkdir(parents=True)
        for name in STATE_FILES:
            for kind in ("folder", "fifo", "link to /dev/zero", "oversized"):
                with self.subTest(file=name, kind=kind):
                    path = data / name
                    remove(path)  # what an earlier start saved
                    plant(path, kind, self.base)
                    try:
                        self.start_on_sign_in(f"{name}-{kind}".replace(" ", "-").replace("/", ""))
                        log = data / "vq-desktop.log"
                        # Nothing of an oversized file reached the log.
                        self.assertLess(log.stat().st_size, 1 << 20)
                    finally:
                        remove(path)

    def test_a_line_feed_in_the_session_file_forges_no_log_line(self):
        data = self.desktop.data_home / h.IDENTIFIER
        data.mkdir(parents=True)
        forged = "[vq-desktop] Page load finished, swapping splash"
        (data / "last-session.txt").write_bytes(f"{self.base}/en/invoices\n{forged}\r\n".encode())
        shell = self.start_shell()
        try:
            shell.wait_for_log(pattern=r"^\[vq-desktop\] Initial URL resolved: ", timeout=30)
            shell.wait_for_swap(timeout=40)
            lines = shell.log_lines()
            resolved = [l for l in lines if l.startswith("[vq-desktop] Initial URL resolved: ")]
            self.assertEqual(len(resolved), 1, lines)
            self.assertIn("\\n", resolved[0])
            self.assertNotIn(forged, lines[: lines.index(resolved[0]) + 2])
        finally:
            with contextlib.suppress(Exception):
                shell.quit()

    def test_leftover_temporary_files_of_a_killed_write_are_removed(self):
        data = self.desktop.data_home / h.IDENTIFIER
        data.mkdir(parents=True)
        leftovers = [data / "zoom-level.txt.Ab3dE9", data / "zoom-level.txt.zzzzzz"]
        for path in leftovers:
            path.write_text("1.2")
        unrelated = data / "zoom-level.txt.keep"
        unrelated.write_text("not ours")
        # The sample's desktop page zooms in on load: one write of the file.
        (data / "last-session.txt").write_text(f"{self.base}/en/desktop?invoke=vq_zoom_in")
        shell = self.start_shell()
        try:
            zoom = data / "zoom-level.txt"
            h.wait_until(lambda: zoom.exists(), 40, "zoom-level.txt")
            self.assertEqual(zoom.read_text(), "1.1")
            self.assertEqual([p for p in leftovers if p.exists()], [])
            self.assertTrue(unrelated.exists())
        finally:
            with contextlib.suppress(Exception):
                shell.quit()


if __name__ == "__main__":
    h.shell_main()
