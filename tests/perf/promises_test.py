"""rubrik's cost promises, counted rather than timed, so that a loaded machine
cannot make them pass or fail: the system calls a page line takes (strace),
the peak memory of long lines (GNU time's maximum resident set) and the
bytes read (strace again): the input is read once to examine it and once
for the rows, and a long line goes into room of its own size, whose length
the examination found.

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

    def test_each_page_line_is_an_open_a_look_one_write_and_a_close(self):
        rows = b"".join(b"a%d;b%d;c%d\r\n" % (i, i, i) for i in range(20))
        data = self.write_input(b"x;y;z\r\n", rows)
        page = self.path("dane.htm")
        lines = traced(self.dir, [data], "%file,%desc", self.path("trace"))
        with open(page, "rb") as f:
            page_lines = f.read().count(b"\r\n")
        self.assertGreater(page_lines, 100)
        on_page = calls_on(lines, page)
        # The page is made empty first; from the first line on, each line
        # is an open that appends, a look at what it opened (that it is
        # still the page this run made), a write of it all and a close.
        opens = [i for i, (name, _) in enumerate(on_page) if name in ("open", "openat")]
        self.assertGreaterEqual(len(opens), page_lines)
        first_line = opens[-page_lines]
        self.assertLessEqual(first_line, 6, on_page[:first_line])
        names = [name for name, _ in on_page[first_line:]]
        self.assertEqual(len(names), 4 * page_lines, names[:12])
        for i in range(page_lines):
            self.assertIn(names[4 * i], ("open", "openat"), i)
            self.assertIn(names[4 * i + 1], ("fstat", "newfstatat", "statx"), i)
            self.assertIn(names[4 * i + 2], ("write", "writev"), i)
            self.assertEqual(names[4 * i + 3], "close", i)

    # ---- Long lines: room of their own size, one at a time --------------------

    def test_long_lines_peak_within_half_again_their_size_and_8_mib(self):
        # Whatever the shape: one long line, two in a row (the next is never
        # built while the one before is held), a long blank line before a
        # long one, a line cut by the end mark (what follows the mark is
        # read past, never held), and UTF-16, decoded on the way.
        size = 40 * MIB
        cases = [
            ("one 96 MB field", ((b"x", 96 * 1000 * 1000), b"\r\n"), 96 * 1000 * 1000),
            ("two 40 MiB lines", ((b"x", size), b"\r\n", (b"y", size), b"\r\n"), size),
            ("a 40 MiB blank line, then a 40 MiB line",
             ((b" ", size), b"\r\n", (b"y", size), b"\r\n"), size),
            ("a 48 MB line cut by the end mark",
             ((b"x", 48 * 1000 * 1000), END_MARK, (b"y", 48 * 1000 * 1000), b"\r\n"),
             48 * 1000 * 1000),
            ("UTF-16, two lines of 40 MiB units",
             (b"\xff\xfe", (b"x\0", size), b"\r\0\n\0", (b"y\0", size)), size),
        ]
        for name, parts, line_bytes in cases:
            with self.subTest(input=name):
                peak = self.peak_kib(self.write_input(*parts))
                bound = (1.5 * line_bytes + 8 * MIB) / 1024
                self.assertLessEqual(peak, bound, "peak %d KiB for lines of %d bytes "
                                     "(bound %d KiB)" % (peak, line_bytes, bound))

    def test_the_input_is_read_once_to_examine_it_and_once_for_the_rows(self):
        # The examination reads the data through once, the first line's
        # read among it; the row loop reads it once more. A line measured
        # before it is read, or a read that began again at every block,
        # reads far more.
        cases = [
            ("one long line", ((b"x", 16 * MIB), b"\r\n")),
            ("a long line cut by the end mark",
             ((b"x", 8 * MIB), END_MARK, (b"y", 8 * MIB), b"\r\n")),
            ("many lines", (b"a;b\r\n" * 20000,)),
        ]
        for name, parts in cases:
            with self.subTest(input=name):
                data = self.write_input(*parts)
                read = self.bytes_read(data)
                size = os.path.getsize(data)
                bound = 2 * size + 2 * BLOCK
                self.assertLessEqual(read, bound, "%d bytes read, bound %d" % (read, bound))
                self.assertGreaterEqual(read, 2 * size)


if __name__ == "__main__":
    unittest.main(verbosity=2)
