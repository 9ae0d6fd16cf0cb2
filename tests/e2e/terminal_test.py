"""Both programs on a terminal (a pseudo-terminal): every prompt shows before
the program waits for its answer, and the lines of a running slideshow show
as they are written, not when the program ends."""

import os
import select
import signal
import subprocess
import sys
import time
import tty
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from expected import (  # noqa: E402
    shown_folder, kadrun_silent_end, kadrun_delay_prompt,
    kadrun_show_start, kadrun_show, kadrun_progress, kadrun_error_end,
    rubrik_usage, rubrik_refusal, rubrik_page_failure)

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

# How long to wait for text that should already be on its way: a bound for a
# hung program, not a measure of speed.
WAIT_SECONDS = 30


def wait_until_stopped(pid):
    """Whether the child `pid` stops (SIGSTOP) within WAIT_SECONDS; it is
    never reaped here."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        got, status = os.waitpid(pid, os.WNOHANG | os.WUNTRACED)
        if got == pid:
            return os.WIFSTOPPED(status)
        time.sleep(0.01)
    return False


class Terminal:
    """A program whose standard input and output are a pseudo-terminal. The
    terminal is raw, so the bytes pass both ways as they are: no echo of the
    answers, no CR added before the programs' own CR LF."""

    def __init__(self, test, program, args, cwd, extra_env=None):
        self.test = test
        master, slave = os.openpty()
        tty.setraw(slave)
        self.process = subprocess.Popen(
            harness.RUNNER + [program] + list(args), stdin=slave, stdout=slave,
            stderr=subprocess.PIPE, cwd=cwd, start_new_session=True,
            env=dict(os.environ, **(extra_env or {})))
        os.close(slave)
        self.master = master
        self.shown = b""
        test.addCleanup(self.close)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()
        os.close(self.master)

    def read(self):
        """Takes what the terminal has to show, waiting for some; False at
        its end or when nothing came in time."""
        ready, _, _ = select.select([self.master], [], [], WAIT_SECONDS)
        if not ready:
            return False
        try:
            got = os.read(self.master, 65536)
        except OSError:  # every holder of the terminal's other end is gone
            return False
        self.shown += got
        return bool(got)

    def expect(self, transcript):
        """Reads until the terminal shows as much as `transcript`, then
        checks that it shows exactly that."""
        while len(self.shown) < len(transcript) and self.read():
            pass
        self.test.assertEqual(self.shown, transcript)

    def expect_prompt(self, transcript):
        """The terminal shows `transcript`, and the program waits for an
        answer."""
        self.expect(transcript)
        self.test.assertIsNone(self.process.poll(), "the program did not wait")

    def answer(self, line):
        os.write(self.master, line)

    def expect_end(self, transcript, status):
        """The program ends, having shown `transcript` and nothing on
        standard error."""
        while self.read():
            pass
        self.test.assertEqual(self.shown, transcript)
        self.test.assertEqual(self.process.wait(WAIT_SECONDS), status)
        self.test.assertEqual(self.process.stderr.read(), b"")


@unittest.skipIf(harness.TARGET == "windows", "the Windows console is another test's")
class TerminalTest(harness.TempDirTest):

    def start(self, program, *args, extra_env=None):
        return Terminal(self, program, args, self.dir, extra_env)

    def test_kadrun_prompts_show_before_each_answer(self):
        for name in ("a.jpg", "b.jpg"):
            self.write(name)
        folder = shown_folder(os.path.realpath(self.dir))
        term = self.start(harness.KADRUN, "a.jpg")
        term.expect_prompt(kadrun_silent_end(folder, b".jpg"))
        term.answer(b"index.html\r\n")
        term.expect_prompt(kadrun_silent_end(folder, b".jpg") + kadrun_delay_prompt())
        term.answer(b"5\r\n")
        term.expect_end(kadrun_show(folder, b".jpg", [b"a.jpg", b"b.jpg"]), 0)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["a.jpg", "ani0000.htm", "ani0001.htm", "b.jpg"])

    @harness.needs_interposer
    def test_kadrun_progress_shows_while_a_page_is_written(self):
        # kadrun stops itself as it opens the page's draft (the interposer
        # raises SIGSTOP there). By then its line for the picture must be on
        # the terminal; let go, it finishes the page.
        self.write("a.jpg")
        folder = shown_folder(os.path.realpath(self.dir))
        term = self.start(harness.KADRUN, "a.jpg", extra_env=harness.interposer_env(
            {"FAULT_PATH": "ani0000_htm_*", "FAULT_OPEN_STOP": "1"}))
        term.expect_prompt(kadrun_silent_end(folder, b".jpg"))
        term.answer(b"i.htm\r\n")
        term.expect_prompt(kadrun_silent_end(folder, b".jpg") + kadrun_delay_prompt())
        term.answer(b"7\r\n")
        term.expect(kadrun_show_start(folder, b".jpg", 1) +
                    kadrun_progress(folder, b"a.jpg", done=False))
        self.assertTrue(wait_until_stopped(term.process.pid),
                        "kadrun did not stop at the page")
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.jpg"])
        os.kill(term.process.pid, signal.SIGCONT)
        term.expect_end(kadrun_show(folder, b".jpg", [b"a.jpg"]), 0)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.jpg", "ani0000.htm"])

    def test_pauses_show_their_prompt_and_wait_for_enter(self):
        self.write("dane.htm", b"a;b\r\n")  # a page that would be its own input
        self.write("tabela.txt", b"a;b\r\n")
        os.mkdir(self.path("tabela.htm"))  # no page can be written there
        start = shown_folder(os.path.realpath(self.dir))
        cases = [
            ("kadrun, no extension", harness.KADRUN, (), kadrun_error_end(start), 0),
            ("rubrik, no file", harness.RUBRIK, (), rubrik_usage(), 0),
            ("rubrik, page is the input", harness.RUBRIK, ("dane.htm",),
             rubrik_refusal(start, b"dane.htm", b";", 2, b"dane.htm"), 0),
            ("rubrik, page not written", harness.RUBRIK, ("tabela.txt",),
             rubrik_page_failure(start, b"tabela.txt", b";", 2, b"tabela.htm", 1), 1),
        ]
        for name, program, args, transcript, status in cases:
            with self.subTest(name):
                term = self.start(program, *args)
                term.expect_prompt(transcript)
                term.answer(b"\r\n")
                term.expect_end(transcript, status)


if __name__ == "__main__":
    harness.main()
