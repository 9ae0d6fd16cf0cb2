"""rubrik when its input or its page changes during the run, or its reads
come in pieces: a page is made from one version of the input, every page
line goes into the page this run made, and a read never hangs. Native POSIX
runs with the fault interposer (short reads, a file changed, replaced or
deleted right before an open)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import C_LOCALE, interposer_env, native_posix  # noqa: E402
from expected import (  # noqa: E402
    failure_report, io_error, rubrik_page_failure_end, rubrik_progress)

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

RUBRIK = harness.RUBRIK
needs_interposer = harness.needs_interposer

POLISH = "Imi\u0119;Miasto\r\nZa\u017c\u00f3\u0142\u0107;\u0141\u00f3d\u017a\r\nAla;Krak\u00f3w\r\n"
ASCII = b"imie;miasto\r\nAla;Krakow\r\nOla;Gdansk\r\n"
UTF16_LE = b"\xff\xfe" + POLISH.encode("utf-16-le")


@native_posix
class ChangesTest(harness.TempDirTest):

    def rubrik(self, faults=None, timeout=20):
        env = dict(C_LOCALE)
        if faults is not None:
            env.update(interposer_env(faults))
        return harness.run(RUBRIK, [self.path("dane.txt")], extra_env=env,
                           timeout=timeout)

    def page(self):
        path = self.path("dane.htm")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def reference(self, data):
        """The page and console of an undisturbed run on `data`."""
        self.write("dane.txt", data)
        result = self.rubrik()
        self.assertEqual(result.status, 0, result.stderr)
        return self.page(), result.stdout

    @needs_interposer
    def test_reads_of_one_or_two_bytes_give_the_same_page(self):
        # The mark is told from the first three bytes, however the reads
        # split them; nor do the lines or the UTF-8 check care.
        for name, data in (("UTF-8 with its mark", b"\xef\xbb\xbf" + POLISH.encode()),
                           ("UTF-8", POLISH.encode()),
                           ("UTF-16 LE", UTF16_LE),
                           ("UTF-16 BE", b"\xfe\xff" + POLISH.encode("utf-16-be")),
                           ("windows-1250", POLISH.encode("cp1250")),
                           ("ASCII", ASCII)):
            page, stdout = self.reference(data)
            for most in ("1", "2"):
                with self.subTest(name, read_max=most):
                    result = self.rubrik({"FAULT_PATH": "dane.txt", "FAULT_READ_MAX": most})
                    self.assertEqual((result.status, result.stderr), (0, b""))
                    self.assertEqual(result.stdout, stdout)
                    self.assertEqual(self.page(), page)

    @needs_interposer
    def test_the_page_comes_from_the_version_examined(self):
        # Open 1 examines the input, open 2 is the row loop's. A file that
        # grew in between gives the table of what was examined; one replaced
        # (as an editor saves) or shortened ends the run with the report,
        # the head written, no row from the other version.
        replaced = self.path("new.txt")
        cases = [
            ("a UTF-8 line appended to ASCII", ASCII,
             {"FAULT_CHANGE_OPEN": "2", "FAULT_APPEND": "Za\u017c\u00f3\u0142\u0107;x\r\n"},
             None, 3),
            ("UTF-8 replaced by its windows-1250 form", POLISH.encode(),
             {"FAULT_SWAP_FROM": replaced, "FAULT_SWAP_OPEN": "2"}, POLISH.encode("cp1250"), 0),
            ("a marked file replaced by an unmarked one", b"\xef\xbb\xbf" + POLISH.encode(),
             {"FAULT_SWAP_FROM": replaced, "FAULT_SWAP_OPEN": "2"}, POLISH.encode(), 0),
            ("ASCII replaced by UTF-16", ASCII,
             {"FAULT_SWAP_FROM": replaced, "FAULT_SWAP_OPEN": "2"}, UTF16_LE, 0),
            ("shortened inside its second line", ASCII,
             {"FAULT_CHANGE_OPEN": "2", "FAULT_TRUNCATE": "17"}, None, 1),
        ]
        for name, data, faults, new, dots in cases:
            with self.subTest(name):
                page, stdout = self.reference(data)
                if new is not None:
                    self.write("new.txt", new)
                faults = dict(faults, FAULT_PATH="dane.txt")
                result = self.rubrik(faults)
                got = self.page()
                if name.startswith("a UTF-8 line appended"):
                    self.assertEqual((result.status, result.stderr), (0, b""))
                    self.assertEqual(result.stdout, stdout)
                    self.assertEqual(got, page)
                    continue
                message = b"Read beyond end of file" if dots else io_error(1006)
                self.assertRegex(result.stderr,
                                 failure_report(b"rubrik", b"EInOutError", message))
                self.assertEqual(result.status, 1)
                self.assertEqual(result.stdout, stdout[:len(stdout) - 3] + b"." * dots)
                head = page[:page.index(b"        <TR")]
                self.assertTrue(got.startswith(head), got[:400])
                self.assertNotIn(b"</TABLE>", got)
                self.assertEqual(got.count(b"<TR "), dots)

    @needs_interposer
    def test_a_read_that_would_wait_fails_instead(self):
        # A file that says it is regular but has nothing to give yet
        # (/proc/kmsg): the descriptor stays non-blocking, so the read fails.
        self.write("dane.txt", ASCII)
        result = self.rubrik({"FAULT_PATH": "dane.txt", "FAULT_READ_WAITS": "1"},
                             timeout=20)
        self.assertRegex(result.stderr, failure_report(b"rubrik", b"EInOutError", io_error(11)))
        self.assertEqual(result.status, 1)
        self.assertTrue(result.stdout.endswith(rubrik_progress(0)))

    @needs_interposer
    def test_a_page_deleted_or_replaced_during_the_run_takes_no_more_lines(self):
        # The page's open 1 is ClearPage's create, open N + 1 that of line N.
        # From line 6 on, nothing is written: no page is made again from a
        # part, another file there is left as it is, and the run ends with
        # the lost-page message.
        page, stdout = self.reference(ASCII)
        other = self.path("other.htm")
        for name, faults, left in (
                ("deleted", {"FAULT_REMOVE_OPEN": "7"}, None),
                ("replaced", {"FAULT_SWAP_FROM": other, "FAULT_SWAP_OPEN": "7"}, b"other\r\n")):
            with self.subTest(name):
                self.write("other.htm", b"other\r\n")
                result = self.rubrik(dict(faults, FAULT_PATH="dane.htm"))
                self.assertEqual((result.status, result.stderr), (1, b""))
                self.assertTrue(result.stdout.endswith(
                    rubrik_page_failure_end(self.path("dane.htm").encode(), 3)),
                    result.stdout[-300:])
                self.assertEqual(self.page(), left)

    def test_two_runs_on_one_input_never_end_well_on_a_mixed_page(self):
        # Each run deletes and makes the page anew at its start; whichever
        # run's page is then taken away ends with the lost-page message. A
        # run that ends with status 0 left the page there whole.
        rows = b"".join(b"w%d;k%d;x\r\n" % (i, i) for i in range(20000))
        page, _ = self.reference(b"a;b;c\r\n" + rows)
        ends = set()
        for trial in range(6):
            with self.subTest(trial=trial):
                runs = [subprocess.Popen([RUBRIK, self.path("dane.txt")], cwd=self.dir,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, env=dict(os.environ, **C_LOCALE))
                        for _ in range(2)]
                outcomes = [(run.communicate(timeout=120), run.returncode) for run in runs]
                for (stdout, stderr), status in outcomes:
                    self.assertEqual(stderr, b"")
                    ends.add(status)
                    if status == 0:
                        self.assertEqual(self.page(), page)
                    else:
                        self.assertEqual(status, 1)
                        self.assertIn(b"BLAD -?Nie udalo sie zapisac tabeli HTML", stdout)
        self.assertIn(0, ends)


if __name__ == "__main__":
    harness.main()
