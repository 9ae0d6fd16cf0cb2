"""kadrun's drafts are its own: entries the run did not make are never
touched, two runs on one folder both end well with every page whole, drafts
that ended runs left go, a run killed at any moment leaves a whole loop
(also where the show gains or loses pictures), and a folder that takes no
new entry has its pages rewritten in place."""

import datetime
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import AS_NOBODY, NOBODY, TARGET, interposer_env, native_posix  # noqa: E402
from expected import slide_page, slide_page_name as page_name  # noqa: E402

KADRUN = harness.KADRUN
DRAFT = re.compile(r"ani\d{4,}_htm_\d+(_\d+)?~")
# No process has this number: pids are smaller on POSIX, and Windows hands
# out none so high.
ENDED = 4000000000
REFRESH = re.compile(rb'URL=([^"]*)">')


def draft_name(position, owner, attempt=0):
    return "ani%04d_htm_%d%s~" % (position, owner, "_%d" % attempt if attempt else "")


def wait_until_stopped(pid, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open("/proc/%d/stat" % pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "T":
                return True
        time.sleep(0.01)
    return False


class DraftsTest(harness.TempDirTest):

    def pictures(self, count):
        names = ["p%04d.jpg" % i for i in range(count)]
        for name in names:
            if not os.path.exists(self.path(name)):
                self.write(name)
        for name in os.listdir(self.dir):
            if name.endswith(".jpg") and name not in names:
                os.remove(self.path(name))
        return names

    def show(self, names, delay, date=None):
        """Every page of the show of `names` with `delay`, by page name."""
        n, date = len(names), date or datetime.date.today()
        return {page_name(i): slide_page(b"%d" % delay, page_name((i + 1) % n).encode(),
                                         name.encode(), name.encode(), b"i.htm",
                                         b"%d" % (i + 1), b"%d" % n, date)
                for i, name in enumerate(names)}

    def answers(self, delay):
        path = self.path(".answers%d" % delay)
        with open(path, "wb") as f:
            f.write(b"i.htm\n%d\n" % delay)
        return path

    def start(self, delay, env=None, prefix=()):
        stdin = open(self.answers(delay), "rb")
        self.addCleanup(stdin.close)
        return subprocess.Popen(harness.command(KADRUN, prefix) + ["x.jpg"],
                                cwd=self.dir, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE,
                                env=dict(os.environ, **(env or {})))

    def regenerate(self, delay, env=None, prefix=()):
        process = self.start(delay, env, prefix)
        _, err = process.communicate(timeout=300)
        return process.returncode, err

    def assertMade(self, delay, **options):
        self.assertEqual(self.regenerate(delay, **options), (0, b""))

    def entries(self):
        """Every name of the folder with its bytes (None for a folder), the
        tests' own answer files left out."""
        found = {}
        for name in os.listdir(self.dir):
            if name.startswith(".answers"):
                continue
            full = self.path(name)
            if os.path.isdir(full):
                found[name] = None
            else:
                with open(full, "rb") as f:
                    found[name] = f.read()
        return found

    def drafts(self):
        return sorted(n for n in os.listdir(self.dir) if DRAFT.fullmatch(n))

    def assertWholeLoop(self, shows, note=""):
        """Every page in the folder is whole, a page of one of `shows`
        (dicts of page bytes by name), and leads to a page that is whole."""
        found = {n: self.read(n) for n in os.listdir(self.dir)
                 if re.fullmatch(r"ani\d{4,}\.htm", n)}
        for name, data in sorted(found.items()):
            self.assertTrue(any(show.get(name) == data for show in shows),
                            "%s %s is cut or empty: %r" % (note, name, data[-60:]))
            target = REFRESH.search(data).group(1).decode()
            self.assertIn(target, found, "%s %s leads to a missing page" % (note, name))


class TwoRunsAndOthersEntriesTest(DraftsTest):

    def test_entries_at_draft_like_names_stay_and_stale_drafts_go(self):
        names = self.pictures(2)
        page = self.show(names, 2)["ani0000.htm"]
        # A user's, a backup tool's or an older build's entries.
        self.write("ani0001_htm~", b"my own notes")
        os.mkdir(self.path("ani0000_htm~"))
        self.write("ani0000.htm~", page)
        self.write(draft_name(1, ENDED, 1), b"not a page")
        os.mkdir(self.path(draft_name(0, ENDED)))
        kept = self.entries()
        # What killed runs left: whole, cut and empty drafts, some for
        # pages this show no longer has.
        for name, data in ((draft_name(0, ENDED, 2), page), (draft_name(3, ENDED), page[:70]),
                           (draft_name(9, ENDED, 1), b"")):
            self.write(name, data)
        self.assertMade(3)
        after = self.entries()
        for name in self.show(names, 3):
            after.pop(name)
        self.assertEqual(after, kept)
        self.assertWholeLoop([self.show(names, 3)])

    @native_posix
    def test_a_draft_of_a_run_still_going_is_kept(self):
        self.pictures(2)
        live = subprocess.Popen(["sleep", "60"])
        self.addCleanup(live.wait)
        self.addCleanup(live.kill)
        name = draft_name(5, live.pid)
        self.write(name, b"")
        self.assertMade(3)
        self.assertEqual(self.drafts(), [name])
        live.kill()
        live.wait()
        self.assertMade(3)
        self.assertEqual(self.drafts(), [])

    @native_posix
    @harness.needs_interposer
    def test_a_run_made_while_another_holds_an_empty_draft(self):
        # B stops right after it made its first draft, before writing it;
        # A makes the whole show meanwhile. Then B goes on.
        names = self.pictures(3)
        b = self.start(2, interposer_env({"FAULT_PATH": "ani0000_htm_*",
                                          "FAULT_OPEN_STOP": "2"}))
        self.assertTrue(wait_until_stopped(b.pid), "B did not stop at its draft")
        b_draft = self.drafts()
        self.assertEqual(len(b_draft), 1)
        self.assertMade(3)
        self.assertWholeLoop([self.show(names, 3)])
        self.assertEqual(self.drafts(), b_draft)  # B's, still being written
        os.kill(b.pid, signal.SIGCONT)
        _, err = b.communicate(timeout=60)
        self.assertEqual((b.returncode, err), (0, b""))
        # B's renames came last: its show stands, whole, and its drafts went.
        show = self.show(names, 2)
        self.assertEqual({n: self.read(n) for n in show}, show)
        self.assertEqual(self.drafts(), [])

    def test_free_running_pairs_end_well_and_keep_every_page_whole(self):
        count, pairs = (3000, 5) if harness.NATIVE_POSIX else (200, 2)
        names = self.pictures(count)
        shows = [self.show(names, 2), self.show(names, 3)]
        self.assertMade(2)
        stop, wrong, opens = threading.Event(), [], [0]

        def read_pages():
            while not stop.is_set():
                for i in range(0, count, 7):
                    name = page_name(i)
                    opens[0] += 1
                    try:
                        data = self.read(name)
                    except FileNotFoundError:
                        data = None
                    if data not in (shows[0][name], shows[1][name]):
                        wrong.append((name, data))

        reader = threading.Thread(target=read_pages)
        reader.start()
        try:
            for pair in range(pairs):
                runs = [self.start(2), self.start(3)]
                ends = [(p.communicate(timeout=600)[1], p.returncode)[::-1] for p in runs]
                self.assertEqual(ends, [(0, b""), (0, b"")], "pair %d" % pair)
                self.assertWholeLoop(shows, "pair %d" % pair)
                self.assertEqual(self.drafts(), [])
        finally:
            stop.set()
            reader.join()
        self.assertEqual(wrong[:3], [], "%d of %d opens" % (len(wrong), opens[0]))


@native_posix
class KillPointsTest(DraftsTest):
    """A run killed at the entry of each of its file system calls in turn
    leaves a whole loop, for a show that keeps, gains and loses pictures."""

    CALLS = "openat,read,write,close,rename,unlink,getdents64,newfstatat,fstat,kill,lseek"
    # A sanitized build's leak check stops the world with ptrace, which a
    # traced program cannot.
    ENV = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
               ":detect_leaks=0")

    def calls_of(self, delay):
        log = self.path(".trace")
        argv = ["strace", "-f", "-qq", "-o", log, "-e", "trace=" + self.CALLS,
                KADRUN, "x.jpg"]
        with open(self.answers(delay), "rb") as stdin:
            subprocess.run(argv, cwd=self.dir, stdin=stdin, stdout=subprocess.DEVNULL,
                           env=self.ENV, check=True)
        counts = {}
        with open(log) as f:
            for line in f:
                found = re.match(r"\d+\s+(\w+)\(", line)
                if found:
                    counts[found.group(1)] = counts.get(found.group(1), 0) + 1
        os.remove(log)
        return counts

    def restore(self, old):
        """The old show as it stands before each run, with a draft that an
        ended run left, for the cleanup's calls to be killed too."""
        for name in os.listdir(self.dir):
            if name.startswith("ani"):
                os.remove(self.path(name))
        for name, data in old.items():
            self.write(name, data)
        self.write(draft_name(7, ENDED), old["ani0000.htm"][:90])

    @harness.needs_means(shutil.which("strace"), "strace is not installed (Debian package strace)")
    def test_every_kill_point_leaves_a_whole_loop(self):
        for old_count, new_count in ((3, 3), (3, 4), (4, 3)):
            with self.subTest(old=old_count, new=new_count):
                old_names = self.pictures(old_count)
                old = self.show(old_names, 2)
                self.restore(old)
                new_names = self.pictures(new_count)
                new = self.show(new_names, 3)
                counts = self.calls_of(3)
                points = 0
                for call, total in sorted(counts.items()):
                    for n in range(1, total + 1):
                        self.restore(old)
                        argv = ["strace", "-f", "-qq", "-o", os.devnull,
                                "-e", "inject=%s:signal=KILL:when=%d" % (call, n),
                                KADRUN, "x.jpg"]
                        with open(self.answers(3), "rb") as stdin:
                            subprocess.run(argv, cwd=self.dir, stdin=stdin,
                                           stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, env=self.ENV,
                                           timeout=60)
                        self.assertWholeLoop([old, new], "killed at %s #%d:" % (call, n))
                        points += 1
                self.assertGreater(points, 40)
                # A whole run after the kills leaves no draft behind.
                self.assertMade(3)
                self.assertEqual(self.drafts(), [])
                self.assertEqual({n: self.read(n) for n in new}, new)

    def test_random_kills_while_the_show_gains_and_loses_a_picture(self):
        shows = {40: None, 41: None}
        for count in shows:
            shows[count] = self.show(self.pictures(count), 2 if count == 40 else 3)
        self.pictures(40)
        started = time.monotonic()
        self.assertMade(2)
        whole_run = time.monotonic() - started
        kills, mid_run, drafts = 150, 0, set()
        for kill in range(kills):
            count = 41 if kill % 2 == 0 else 40
            self.pictures(count)
            process = self.start(3 if count == 41 else 2)
            time.sleep((kill % 25) / 25 * whole_run * 1.2)
            process.send_signal(signal.SIGKILL)
            process.communicate(timeout=60)
            self.assertWholeLoop(list(shows.values()), "after kill %d:" % kill)
            # A kill mid-run leaves a draft behind, or pages of both shows.
            left = set(self.drafts())
            found = {n: self.read(n) for n in shows[40]}
            of_show = {c for c in shows for n in found if found[n] == shows[c][n]}
            mid_run += bool(left - drafts) or len(of_show) == 2
            drafts = left
        self.assertGreater(mid_run, kills // 10, "the kills missed the runs")
        self.pictures(40)
        self.assertMade(2)
        self.assertEqual(self.drafts(), [])


@native_posix
class InPlaceTest(DraftsTest):
    """A folder the user may not add to (root's, mode 0755), with pages
    that are theirs: rewritten in place, never through a link."""

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)

    def their_page(self, name, data, mode=0o644):
        self.write(name, data)
        os.chown(self.path(name), NOBODY, NOBODY)
        os.chmod(self.path(name), mode)

    @harness.needs_other_user
    def test_their_pages_are_rewritten_in_place(self):
        names = self.pictures(2)
        self.their_page("ani0000.htm", b"old page 0")
        self.their_page("ani0001.htm", b"old page 1, read-only", 0o444)
        inodes = [os.stat(self.path(page_name(i))).st_ino for i in (0, 1)]
        self.assertMade(3, prefix=AS_NOBODY)
        self.assertEqual([os.stat(self.path(page_name(i))).st_ino for i in (0, 1)], inodes)
        self.assertWholeLoop([self.show(names, 3)])
        self.assertEqual(self.drafts(), [])

    @harness.needs_other_user
    def test_what_they_may_not_write_ends_with_the_create_failure(self):
        outside = self.path("outside.txt")
        cases = (
            ("root's page", lambda: self.write("ani0001.htm", b"root's page")),
            ("no old page", lambda: None),
            ("a link to their file", lambda: os.symlink(outside, self.path("ani0001.htm"))),
        )
        for name, prepare in cases:
            with self.subTest(name):
                self.pictures(2)
                for page in ("ani0000.htm", "ani0001.htm"):
                    if os.path.lexists(self.path(page)):
                        os.remove(self.path(page))
                self.their_page("ani0000.htm", b"old page 0")
                self.their_page("outside.txt", b"their own text")
                prepare()
                before = self.entries()
                status, err = self.regenerate(3, prefix=AS_NOBODY)
                self.assertEqual(status, 1)
                self.assertIn(b"EFCreateError", err)
                self.assertIn(b"ani0001.htm", err)
                # Found before any page is touched: nothing changed.
                self.assertEqual(self.entries(), before)


HOLD_OPEN = os.environ.get("HOLD_OPEN", "")


@unittest.skipUnless(TARGET == "windows", "a Windows program holds the page")
class HeldPageTest(DraftsTest):
    """A page that another program holds open without delete sharing (a virus
    scanner, a preview pane): the rename waits a while for it."""

    def hold(self, name):
        holder = subprocess.Popen(
            harness.RUNNER + [harness.built_file(self, "HOLD_OPEN"),
                              ("Z:" + self.path(name).replace("/", "\\")).encode().hex()],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline().strip(), b"held")
        return holder

    def test_a_hold_that_passes_is_waited_for(self):
        names = self.pictures(2)
        self.assertMade(2)
        holder = self.hold("ani0000.htm")
        run = self.start(3)
        new_second = self.show(names, 3)["ani0001.htm"]
        # The second page is in place: the run now meets the held first one,
        # which is let go 300 ms later.
        deadline = time.monotonic() + 60
        while self.read("ani0001.htm") != new_second and time.monotonic() < deadline:
            time.sleep(0.005)
        holder.stdin.write(b"\n")
        holder.stdin.flush()
        _, err = run.communicate(timeout=120)
        self.assertEqual((run.returncode, err), (0, b""))
        self.assertWholeLoop([self.show(names, 3)])
        self.assertEqual(self.drafts(), [])

    def test_a_hold_for_good_leaves_the_old_page_and_its_mark(self):
        names = self.pictures(2)
        self.assertMade(2)
        os.chmod(self.path("ani0000.htm"), 0o444)  # Wine's read-only mark
        old = self.read("ani0000.htm")
        holder = self.hold("ani0000.htm")
        status, err = self.regenerate(3)
        holder.stdin.close()
        self.assertEqual(status, 1)
        self.assertIn(b"EFCreateError", err)
        self.assertEqual(self.read("ani0000.htm"), old)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("ani0000.htm")).st_mode) & 0o222, 0)
        self.assertWholeLoop([self.show(names, 2), self.show(names, 3)])
        self.assertEqual(self.drafts(), [])


if __name__ == "__main__":
    harness.main()
