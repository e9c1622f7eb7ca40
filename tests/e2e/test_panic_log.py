#!/usr/bin/python3
"""Panic records in quorvanta-einvoice-desktop-panic.log in TMPDIR.

Two sources of a panic: a helper binary that installs the shell's panic log
as the shell's start does and then panics with the text it is given
(--panic-helper PATH; the quorvanta-einvoice-panic-helper target), and the
shell itself when it cannot start for want of a display (--bin PATH).
"""

import os
import re
import time
import unittest

import harness as h

PANIC_LOG = "quorvanta-einvoice-desktop-panic.log"
# "[epoch <secs>] PANIC: panicked at <file>:<line>:<col>", then ":\n<text>" when
# the panic carries text, then "\n".
RECORD = re.compile(r"\[epoch (\d+)\] PANIC: panicked at ([^\n]+?):(\d+):(\d+)(?::\n(.*?))?\n", re.S)

HELPER = h._take_option("--panic-helper") or os.environ.get("QUORVANTA_PANIC_HELPER")
BINARY = h._take_option("--bin") or os.environ.get("QUORVANTA_BIN")


def records(text):
    """The records of a panic log; fails on anything that is not one."""
    found, pos = [], 0
    while pos < len(text):
        m = RECORD.match(text, pos)
        if not m:
            raise AssertionError(f"malformed panic log from offset {pos}: {text[pos:pos + 200]!r}")
        found.append(m)
        pos = m.end()
    return found


class PanicLogTest(unittest.TestCase):
    def workspace(self):
        ws = h.Workspace(self.id().rsplit(".", 1)[-1])
        ws.__enter__()
        self.addCleanup(ws.close)
        return ws

    @unittest.skipUnless(HELPER and os.access(HELPER, os.X_OK),
                         "no panic helper: wire the quorvanta-einvoice-panic-helper target (--panic-helper)")
    def test_panic_helper_appends_one_record_per_panic(self):
        ws = self.workspace()
        log = ws.tmpdir / PANIC_LOG
        messages = ["first panic", "second panic: ünïcode — “quoted”"]
        for i, message in enumerate(messages, 1):
            with self.subTest(message=message):
                before = int(time.time())
                rc, out, err = ws.run([HELPER, message], timeout=30)
                after = int(time.time())
                self.assertEqual(rc, 101, f"stdout {out!r} stderr {err!r}")
                found = records(log.read_text(encoding="utf-8"))
                self.assertEqual(len(found), i)
                record = found[-1]
                self.assertTrue(before <= int(record.group(1)) <= after, record.group(0))
                self.assertEqual(record.group(5), message)
                self.assertGreater(int(record.group(3)), 0)
                # The previous handler still ran: the report reached stderr.
                self.assertIn(f"panicked at {record.group(2)}:{record.group(3)}:{record.group(4)}", err)
                self.assertIn(message, err)

    @unittest.skipUnless(HELPER and os.access(HELPER, os.X_OK),
                         "no panic helper: wire the quorvanta-einvoice-panic-helper target (--panic-helper)")
    def test_unwritable_panic_log_still_ends_the_process(self):
        ws = self.workspace()
        (ws.tmpdir / PANIC_LOG).mkdir()  # a folder where the file should be
        rc, _, err = ws.run([HELPER, "cannot be recorded"], timeout=30)
        self.assertEqual(rc, 101)
        self.assertIn("cannot be recorded", err)

    @unittest.skipUnless(HELPER and os.access(HELPER, os.X_OK),
                         "no panic helper: wire the quorvanta-einvoice-panic-helper target (--panic-helper)")
    def test_what_others_planted_at_the_panic_log_gets_no_record(self):
        """The temporary folder is shared: a FIFO there must not hang the
        panicking process, and neither a link nor a file of another user
        receives the record."""
        ws = self.workspace()
        log = ws.tmpdir / PANIC_LOG
        target = ws.tmpdir / "elsewhere.txt"
        cases = [("fifo", lambda: os.mkfifo(log)), ("fifo with a reader", lambda: os.mkfifo(log))]
        cases.append(("link", lambda: (target.write_text("kept"), log.symlink_to(target))))
        if os.geteuid() == 0:
            def foreign_file():
                log.write_text("theirs\n")
                os.chown(log, 65534, 65534)
            cases.append(("another user's file", foreign_file))
        for name, plant in cases:
            with self.subTest(planted=name):
                for path in (log, target):
                    if path.is_symlink() or path.exists():
                        path.unlink()
                plant()
                # A reader that holds the FIFO open would receive the record.
                reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK) if name == "fifo with a reader" else None
                try:
                    rc, _, err = ws.run([HELPER, "not for them"], timeout=30)
                    self.assertEqual(rc, 101)
                    self.assertIn("not for them", err)
                    if reader is not None:
                        try:
                            self.assertEqual(os.read(reader, 4096), b"")
                        except BlockingIOError:
                            pass  # nothing written
                finally:
                    if reader is not None:
                        os.close(reader)
                if name == "link":
                    self.assertEqual(target.read_text(), "kept")
                if name == "another user's file":
                    self.assertEqual(log.read_text(), "theirs\n")
        if os.geteuid() != 0:
            self.skipTest("the case of another user's file needs root to chown")

    @unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK),
                         "no shell binary: build the quorvanta-einvoice-desktop target (--bin)")
    def test_shell_without_a_display_ends_and_records_what_it_panics(self):
        ws = self.workspace()
        rc, out, err = ws.run([BINARY], timeout=60, env={"DISPLAY": ":65000", "GDK_BACKEND": "x11"})
        message = "error while running Quorvanta E-Invoice desktop shell: cannot open display: :65000"
        self.assertEqual(rc, 101, f"not the panic exit: stdout {out!r} stderr {err!r}")
        log = ws.tmpdir / PANIC_LOG
        self.assertTrue(log.exists(), f"no panic record; stderr {err!r}")
        found = records(log.read_text(encoding="utf-8"))
        self.assertEqual(len(found), 1, f"stderr {err!r}")
        self.assertEqual(found[0].group(5), message)
        # The previous handler ran too: the same report on stderr.
        self.assertIn(message, err)
        # Nothing reached the shell log: the setup hook never ran.
        data = ws.data_home / h.IDENTIFIER / "vq-desktop.log"
        self.assertFalse(data.exists() and "Shell starting up" in data.read_text())

if __name__ == "__main__":
    h.main()
