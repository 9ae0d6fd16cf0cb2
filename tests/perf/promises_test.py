"""rubrik's cost promises, counted rather than timed, so that a loaded machine
cannot make them pass or fail: the system calls a page line takes (strace),
the peak memory of a long line (GNU time's maximum resident set) and the
bytes read for a long line (strace again), which tell a line read in room
of its own size, measured once, from any line grown step by step or
measured over and over.

Run by tests/lanes/perf.sh with RUBRIK naming the program (a native build).
A run that outlasts its generous limit fails as a hang; no figure here
depends on time."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

RUBRIK = os.environ.get("RUBRIK", "")
STRACE = shutil.which("strace") or "strace"
GNU_TIME = "/usr/bin/time"
HANG = 60  # seconds: far beyond any of these runs, short of a stalled lane

MIB = 1024 * 1024
BLOCK = 64 * 1024  # rubrik's read size; a measured bound allows a few more
END_MARK = b"\x1a"


def run(command, cwd):
    """Runs `command` in `cwd` with no input; its status and standard error."""
    proc = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          env=dict(os.environ, LC_ALL="C", LANG="C"), timeout=HANG)
    return proc.returncode, proc.stderr


def traced(cwd, args, calls, log):
    """rubrik under strace: every listed call with its descriptors' paths
    (-y), one line each in `log`; gives the lines."""
    status, stderr = run([STRACE, "-f", "-qq", "-y", "-s", "0", "-e", "trace=" + calls,
                          "-o", log, RUBRIK] + args, cwd)
    if status != 0:
        raise AssertionError("rubrik under strace: status %d: %s" % (status, stderr[-500:]))
    with open(log, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)")


def calls_on(lines, path):
    """(name, result) of each traced call that names `path`, as a path or as
    the file behind a descriptor."""
    found = []
    for line in lines:
        match = CALL.match(line)
        if match and ('"%s"' % path in match.group(2) or "<%s>" % path in line):
            found.append((match.group(1), int(match.group(3))))
    return found


class PromisesTest(unittest.TestCase):

    def setUp(self):
        if not RUBRIK or not os.path.isfile(RUBRIK):
            self.fail("RUBRIK names no built program: %r" % RUBRIK)
        self.dir = tempfile.mkdtemp(prefix="perf-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write_input(self, *parts):
        """dane.txt from `parts`, each bytes or (byte, count) for a long run
        of one byte, written without holding it all."""
        with open(self.path("dane.txt"), "wb") as f:
            for part in parts:
                if isinstance(part, tuple):
                    byte, count = part
                    chunk = byte * MIB
                    for _ in range(count // MIB):
                        f.write(chunk)
                    f.write(byte * (count % MIB))
                else:
                    f.write(part)
        return self.path("dane.txt")

    def peak_kib(self, data):
        """rubrik's maximum resident set, in KiB, for a run on `data`."""
        status, stderr = run([GNU_TIME, "-f", "peak %M", RUBRIK, data], self.dir)
        self.assertEqual(status, 0, stderr[-500:])
        return int(re.findall(rb"^peak (\d+)$", stderr, re.M)[-1])

    def bytes_read(self, data):
        """The bytes that the reads of the input gave, in the whole run."""
        lines = traced(self.dir, [data], "read,pread64,readv", self.path("trace"))
        return sum(result for name, result in calls_on(lines, data) if result > 0)

    # ---- One page line, one open, one write, one close ------------------------

    def test_each_page_line_is_one_open_one_write_and_one_close(self):
        rows = b"".join(b"a%d;b%d;c%d\r\n" % (i, i, i) for i in range(20))
        data = self.write_input(b"x;y;z\r\n", rows)
        page = self.path("dane.htm")
        lines = traced(self.dir, [data], "%file,%desc", self.path("trace"))
        with open(page, "rb") as f:
            page_lines = f.read().count(b"\r\n")
        self.assertGreater(page_lines, 100)
        on_page = calls_on(lines, page)
        # The page is made empty first; from the first line on, each line
        # is an open that creates or appends, a write of it all, a close.
        opens = [i for i, (name, _) in enumerate(on_page) if name in ("open", "openat")]
        self.assertGreaterEqual(len(opens), page_lines)
        first_line = opens[-page_lines]
        self.assertLessEqual(first_line, 6, on_page[:first_line])
        names = [name for name, _ in on_page[first_line:]]
        self.assertEqual(len(names), 3 * page_lines, names[:12])
        for i in range(page_lines):
            self.assertIn(names[3 * i], ("open", "openat"), i)
            self.assertIn(names[3 * i + 1], ("write", "writev"), i)
            self.assertEqual(names[3 * i + 2], "close", i)

    # ---- A long line: its own room, measured once -----------------------------

    def assertPeakWithin(self, data, line_bytes):
        peak = self.peak_kib(data)
        bound = (1.2 * line_bytes + 8 * MIB) / 1024
        self.assertLessEqual(peak, bound, "peak %d KiB for a line of %d bytes (bound %d KiB)"
                             % (peak, line_bytes, bound))

    def test_a_96_mb_one_field_line_peaks_within_its_size_and_a_little(self):
        size = 96 * 1000 * 1000
        self.assertPeakWithin(self.write_input((b"x", size), b"\r\n"), size)

    def test_a_line_cut_by_the_end_mark_takes_room_for_its_own_bytes_only(self):
        # The end mark cuts the line: what follows it on the line is read
        # past, never held.
        size = 48 * 1000 * 1000
        data = self.write_input((b"x", size), END_MARK, (b"y", size), b"\r\n")
        self.assertPeakWithin(data, size)

    def test_a_long_line_is_read_twice_at_most_in_each_pass(self):
        # rubrik reads the input once through to tell its encoding, then the
        # first line for its columns, then every line for the rows. In each
        # of the last two passes a long line is measured and then read
        # (twice its bytes), and the rest after an end mark is read past
        # once; a measure that went on past the end mark, or began again at
        # every block, reads far more.
        cases = [
            ("one long line", ((b"x", 16 * MIB), b"\r\n"), 16 * MIB, 0),
            ("a long line cut by the end mark",
             ((b"x", 8 * MIB), END_MARK, (b"y", 8 * MIB), b"\r\n"), 8 * MIB, 8 * MIB),
        ]
        for name, parts, line, rest in cases:
            with self.subTest(input=name):
                data = self.write_input(*parts)
                read = self.bytes_read(data)
                bound = os.path.getsize(data) + 2 * (2 * line + rest) + 8 * BLOCK
                self.assertLessEqual(read, bound, "%d bytes read, bound %d" % (read, bound))
                # ... and the line was read at all (the bound is no empty one).
                self.assertGreaterEqual(read, 2 * line)


if __name__ == "__main__":
    unittest.main(verbosity=2)
