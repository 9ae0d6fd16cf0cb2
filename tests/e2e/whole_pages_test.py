"""A show being rewritten is whole at every moment: each slide page is the
old one or the new one, never missing, empty or cut. Checked with kadrun
killed (SIGKILL) at random moments of a rewrite, and with a reader that
opens the pages while the show is made again and again."""

import datetime
import os
import random
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import native_posix  # noqa: E402
from expected import slide_page, slide_page_name as page_name  # noqa: E402

KADRUN = harness.KADRUN
PICTURES = ["p%02d.jpg" % i for i in range(40)]


class WholePagesTest(harness.TempDirTest):

    def setUp(self):
        super().setUp()
        for name in PICTURES:
            self.write(name)
        self.today = datetime.date.today()

    def answers(self, delay):
        """A file with the two answers of a run whose pages refresh after
        `delay` seconds: runs with other delays make other pages."""
        path = self.path(".answers%d" % delay)
        with open(path, "wb") as f:
            f.write(b"i.htm\n%d\n" % delay)
        return path

    def pages(self, delay):
        """Every page of the show as a run with `delay` writes it (today's)."""
        n = len(PICTURES)
        return [slide_page(b"%d" % delay, page_name((i + 1) % n).encode(),
                           name.encode(), name.encode(), b"i.htm", b"%d" % (i + 1),
                           b"%d" % n, self.today) for i, name in enumerate(PICTURES)]

    def start(self, answers):
        stdin = open(answers, "rb")
        self.addCleanup(stdin.close)
        return subprocess.Popen(harness.RUNNER + [KADRUN, "x.jpg"], cwd=self.dir,
                                stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)

    def regenerate(self, delay):
        process = self.start(self.answers(delay))
        _, err = process.communicate(timeout=60)
        self.assertEqual((process.returncode, err), (0, b""))

    def versions(self, pages):
        """Which show each page belongs to: its delay, or what is wrong with
        it. `pages` holds every page of each show by its delay."""
        found = []
        for i in range(len(PICTURES)):
            try:
                with open(self.path(page_name(i)), "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                found.append("missing")
                continue
            found.append(next((delay for delay, show in pages.items() if data == show[i]),
                              "cut or empty: %r" % data[-40:]))
        return found

    @native_posix
    def test_every_kill_leaves_a_whole_loop(self):
        # Each run rewrites the show that the one before left, with the other
        # delay; the kill falls anywhere from its start to a while after its
        # end.
        if harness.SHARED_FAKETIME:
            harness.skip_for_missing_means(
                self, "a kill while a start holds libfaketime's shared semaphore "
                "hangs every later start (FAKETIME_SHARED is set)", "kill-under-faketime")
        pages = {2: self.pages(2), 3: self.pages(3)}
        answers = {2: self.answers(2), 3: self.answers(3)}
        started = time.monotonic()
        self.regenerate(2)
        whole_run = time.monotonic() - started
        state = [2] * len(PICTURES)
        kills, mid_write = 300, 0
        drafts = set()
        for kill in range(kills):
            delay = 3 if kill % 2 == 0 else 2
            process = self.start(answers[delay])
            time.sleep(random.uniform(0, whole_run * 1.2))
            process.send_signal(signal.SIGKILL)
            process.communicate(timeout=60)
            if datetime.date.today() != self.today:
                self.skipTest("the date changed during the run")
            after = self.versions(pages)
            bad = [(page_name(i), v) for i, v in enumerate(after) if v not in pages]
            self.assertEqual(bad, [], "after kill %d" % kill)
            # A kill while drafts are written leaves one behind (and the old
            # show); one while they take the pages' places, a mixed show.
            left = {n for n in os.listdir(self.dir) if n.endswith("~")}
            mid_write += bool(left - drafts) or (
                after != state and after != [delay] * len(PICTURES))
            state, drafts = after, left
        # Enough kills fell while pages were written, not before or after.
        self.assertGreater(mid_write, kills // 20, "the kills missed the page writes")
        # A whole run clears every draft that a kill left behind, and the
        # drafts were never listed as pictures.
        self.regenerate(2)
        self.assertEqual(self.versions(pages), [2] * len(PICTURES))
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(
            PICTURES + [page_name(i) for i in range(len(PICTURES))] +
            [".answers2", ".answers3"]))

    def test_a_reader_never_finds_a_page_missing_or_cut(self):
        # The show is made again and again, each time with the other delay,
        # while a reader opens its pages one after another.
        rounds = 30 if harness.NATIVE_POSIX else 12
        pages = {2: self.pages(2), 3: self.pages(3)}
        self.regenerate(2)
        stop, opens, wrong = threading.Event(), [0], []

        def read_pages():
            while not stop.is_set():
                for i in range(len(PICTURES)):
                    opens[0] += 1
                    try:
                        with open(self.path(page_name(i)), "rb") as f:
                            data = f.read()
                    except FileNotFoundError:
                        data = None
                    if data not in (pages[2][i], pages[3][i]):
                        wrong.append((page_name(i), data if data is None else data[-40:]))

        reader = threading.Thread(target=read_pages)
        reader.start()
        try:
            for run in range(rounds):
                self.regenerate(3 if run % 2 == 0 else 2)
        finally:
            stop.set()
            reader.join()
        self.assertEqual(wrong[:5], [], "%d of %d opens" % (len(wrong), opens[0]))
        self.assertGreater(opens[0], rounds * len(PICTURES))


if __name__ == "__main__":
    harness.main()
