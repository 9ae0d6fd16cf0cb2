"""Both programs under failing system calls: closed, full and broken
standard streams, folders and files where the other is expected, a file size
limit that cuts a write short, and an input that vanishes or breaks while
rubrik reads it. Every means here fails for root too. After each run the
input is unchanged and every page line written before the failure is whole.

Vanishing and breaking inputs come from a small interposer library
(tests/fault/interpose.c) preloaded into the program; the programs read no
setting of their own."""

import datetime
import errno
import os
import resource
import signal
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import C_LOCALE, interposer_env, native_posix  # noqa: E402
from expected import (  # noqa: E402
    CRLF, shown_folder, failure_report, io_error, DISK_FULL, slide_page,
    table_date, table_head, table_page, kadrun_no_extension, kadrun_summary,
    kadrun_progress, rubrik_usage_end, rubrik_report, rubrik_progress,
    rubrik_page_failure_end)

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

KADRUN = harness.KADRUN
RUBRIK = harness.RUBRIK
needs_interposer = harness.needs_interposer

# The means used here (descriptors, /dev/full, rlimits, LD_PRELOAD) are those
# of a native POSIX run, so the classes are native_posix and the expectations
# are the POSIX build's.


def file_size_limit(limit):
    """A preexec step: files may grow to `limit` bytes; a longer write is cut
    short and the next one fails, instead of killing the process."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def close_fd(fd):
    return lambda: os.close(fd)


def table_page_on(rows, tail=True):
    """The table page for `rows` as made on a given date (C locale)."""
    return lambda date: table_page(rows, table_date(date), tail)


class FaultTest(harness.TempDirTest):

    def snapshot(self):
        """Every file under the test folder with its bytes, folders as None."""
        found = {}
        for top, folders, files in os.walk(self.dir):
            for name in folders:
                found[os.path.relpath(os.path.join(top, name), self.dir)] = None
            for name in files:
                full = os.path.join(top, name)
                with open(full, "rb") as f:
                    found[os.path.relpath(full, self.dir)] = f.read()
        return found

    def assertUnchangedBut(self, before, *made):
        """Everything that was there is still there, byte for byte; nothing
        but `made` was added."""
        after = self.snapshot()
        for name in made:
            after.pop(name, None)
        self.assertEqual(after, before)

    def assertPageOnDate(self, path, build, dates):
        """The page at `path` equals `build(date)` for one of the dates the
        run spanned."""
        with open(path, "rb") as f:
            got = f.read()
        self.assertIn(got, [build(d) for d in dates])
        return got

    def run_program(self, program, args, **options):
        before = datetime.date.today()
        env = dict(C_LOCALE)
        env.update(options.pop("extra_env", {}))
        result = harness.run(program, args, extra_env=env, **options)
        result.dates = sorted({before, datetime.date.today()})
        return result


@native_posix
class KadrunFaultTest(FaultTest):
    """kadrun; its closed and full standard output and a folder at a page
    path are covered in kadrun_test.py."""

    def setUp(self):
        super().setUp()
        self.foto = self.path("foto")
        self.short = "a.jpg"
        self.long = "b" * 150 + ".jpg"  # its page is ~300 bytes longer
        self.write(os.path.join("foto", self.short), b"\xff\xd8picture a\x1a\r\n")
        self.write(os.path.join("foto", self.long), b"\xff\xd8picture b")
        self.before = self.snapshot()

    def kadrun(self, argument, **options):
        return self.run_program(KADRUN, [argument], **options)

    def test_short_page_write_ends_with_the_write_failure(self):
        # The first page fits under the size limit, the second does not.
        # No page is put in place before every draft is whole: the old show
        # stays as it was, and every draft goes.
        old_page = os.path.join("foto", "ani0001.htm")
        self.write(old_page, b"the page of an earlier run")
        self.before = self.snapshot()
        short, long = self.short.encode(), self.long.encode()
        first = lambda d: slide_page(b"5", b"ani0001.htm", short, short, b"i.htm",  # noqa: E731
                                     b"1", b"2", d)
        second = lambda d: slide_page(b"5", b"ani0000.htm", long, long, b"i.htm",  # noqa: E731
                                      b"2", b"2", d)
        today = datetime.date.today()
        limit = len(first(today)) + 40
        self.assertLess(limit, len(second(today)))
        result = self.kadrun(os.path.join(self.foto, "a.jpg"), stdin=b"i.htm\n5\n",
                             preexec_fn=file_size_limit(limit))
        self.assertRegex(result.stderr,
                         failure_report(b"kadrun", b"EWriteError", b"Stream write error"))
        self.assertEqual(result.status, 1)
        folder = shown_folder(self.foto)
        # The run stopped inside the second page: its closing progress line
        # never came.
        self.assertTrue(result.stdout.endswith(
            kadrun_progress(folder, short) + kadrun_progress(folder, long, done=False)),
            result.stdout[-400:])
        self.assertUnchangedBut(self.before)

    @needs_interposer
    def test_page_close_failing_ends_with_the_write_failure(self):
        # A network share or a quota may refuse the data only at the close
        # of the page's draft; the old page stays and the draft goes.
        self.write(os.path.join("foto", "ani0000.htm"), b"the page of an earlier run")
        self.before = self.snapshot()
        result = self.kadrun(os.path.join(self.foto, "a.jpg"), stdin=b"i.htm\n5\n",
                             extra_env=interposer_env({"FAULT_PATH": "ani0000_htm_*",
                                                       "FAULT_CLOSE": "1"}))
        self.assertRegex(result.stderr,
                         failure_report(b"kadrun", b"EWriteError", b"Stream write error"))
        self.assertEqual(result.status, 1)
        short = self.short.encode()
        self.assertTrue(result.stdout.endswith(
            kadrun_progress(shown_folder(self.foto), short, done=False)),
            result.stdout[-400:])
        self.assertUnchangedBut(self.before)

    @needs_interposer
    def test_listing_that_gives_no_types_still_leaves_folders_out(self):
        # Some file systems give no entry's type: each one is looked up, and
        # a folder or a link to one is still no picture.
        os.mkdir(os.path.join(self.foto, "album.jpg"))
        os.symlink(os.path.join(self.foto, "album.jpg"), os.path.join(self.foto, "link.jpg"))
        self.before = self.snapshot()
        made = {}
        for unknown in ("0", "1"):
            result = self.kadrun(os.path.join(self.foto, "a.jpg"), stdin=b"i.htm\n5\n",
                                 extra_env=interposer_env({"FAULT_DIRENT_UNKNOWN": unknown}))
            self.assertEqual((result.status, result.stderr), (0, b""))
            made[unknown] = (result.stdout, self.snapshot())
        self.assertIn(kadrun_summary(shown_folder(self.foto), 2), made["0"][0])
        self.assertEqual(made["1"], made["0"])

    def test_page_folder_that_is_a_regular_file_finds_nothing(self):
        # The "folder" of the argument is a file: nothing to list, no page,
        # and the file stays as it was.
        self.write("plik.txt", b"not a folder\r\n")
        self.before = self.snapshot()
        result = self.kadrun(self.path("plik.txt", "a.jpg"), stdin=b"i.htm\n5\n")
        self.assertEqual(result.status, 0)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(
            kadrun_summary(shown_folder(self.path("plik.txt")), 0)), result.stdout[-300:])
        self.assertUnchangedBut(self.before)

    def test_broken_pipe_on_standard_output_ends_with_the_report(self):
        # The reader of the pipe went away before the first prompt got out.
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = self.kadrun(os.path.join(self.foto, "a.jpg"),
                                 stdin=b"i.htm\n5\n", stdout_file=write_end)
        finally:
            os.close(write_end)
        self.assertRegex(result.stderr,
                         failure_report(b"kadrun", b"EInOutError", io_error(109)))
        self.assertEqual(result.status, 1)
        self.assertUnchangedBut(self.before)

    def test_error_end_with_standard_input_closed_or_at_its_end(self):
        # The pause meets the end of input and returns: a normal end. A
        # closed input fails the pause's read: the report ends the run.
        for name, options, stderr in (
                ("closed", {"preexec_fn": close_fd(0)},
                 failure_report(b"kadrun", b"EInOutError", b"I/O error 6")),
                ("at its end", {"stdin": b""}, b"^$")):
            with self.subTest(stdin=name):
                if name == "closed":
                    harness.needs_closed_stream(self, 0)
                result = self.kadrun(self.foto + "/", **options)
                self.assertEqual(result.status, 0 if stderr == b"^$" else 1)
                self.assertRegex(result.stderr, stderr)
                self.assertTrue(result.stdout.endswith(kadrun_no_extension()),
                                result.stdout[-300:])
                self.assertUnchangedBut(self.before)



@native_posix
class RubrikFaultTest(FaultTest):

    DATA = b"imie;miasto\r\nAla;Krakow\r\n \t\r\nOla;Gdansk\nEla;Lodz\r\n"
    HEADER = [b"imie", b"miasto"]
    ROWS = [[b"Ala", b"Krakow"], [b"Ola", b"Gdansk"], [b"Ela", b"Lodz"]]

    def setUp(self):
        super().setUp()
        self.data = self.write("dane.txt", self.DATA)
        self.page = self.path("dane.htm")
        self.before = self.snapshot()

    def rubrik(self, *args, preload=None, **options):
        if preload is not None:
            options["extra_env"] = interposer_env(preload)
        return self.run_program(RUBRIK, list(args), **options)

    def page_of(self, rows, tail=True):
        """A page with the header row and `rows` data rows, built for a date."""
        return table_page_on([self.HEADER] + rows, tail)

    def report_of(self, columns):
        """rubrik's dialogue up to the line naming the page, for a run on
        self.data started in the tests' own folder."""
        return rubrik_report(shown_folder(os.path.realpath(os.getcwd())),
                             os.fsencode(self.data), b";", columns,
                             os.fsencode(self.page))

    def assertEndsWithReport(self, result, message, dots):
        """The run stopped with the report; the console ends at the progress
        text and the dots printed before it."""
        self.assertRegex(result.stderr, failure_report(b"rubrik", b"EInOutError", message))
        self.assertEqual(result.status, 1)
        self.assertTrue(result.stdout.endswith(CRLF + rubrik_progress(dots)),
                        result.stdout[-200:])

    def assertWriteErrorEnd(self, result):
        """Every row was still cut and shown; then the error end names the
        page, pauses and gives status 1."""
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout, self.report_of(2) + rubrik_page_failure_end(
            os.fsencode(self.page), 1 + len(self.ROWS)))

    # ---- Standard streams --------------------------------------------------------

    def test_console_that_cannot_be_written_ends_before_the_page(self):
        # Everything up to the progress text waits in the output buffer; its
        # flush fails before the old page is touched.
        self.write("dane.htm", b"old page, left alone\r\n")
        self.before = self.snapshot()
        read_end, write_end = os.pipe()
        os.close(read_end)
        cases = [
            ("closed", {"preexec_fn": close_fd(1)}, io_error(6)),
            ("full", {"stdout_file": open("/dev/full", "wb")}, DISK_FULL),
            ("broken pipe", {"stdout_file": write_end}, io_error(109)),
            # With standard error gone too the report is lost, not the status.
            ("closed with standard error",
             {"preexec_fn": lambda: (os.close(1), os.close(2))}, None),
        ]
        try:
            for name, options, message in cases:
                for args in ([self.data], []):
                    with self.subTest(stdout=name, args=args):
                        if name.startswith("closed"):
                            harness.needs_closed_stream(self, 1)
                        result = self.rubrik(*args, **options)
                        if message is None:
                            self.assertEqual(result.stderr, b"")
                        else:
                            self.assertRegex(result.stderr, failure_report(
                                b"rubrik", b"EInOutError", message))
                        self.assertEqual(result.status, 1)
                        self.assertUnchangedBut(self.before)
        finally:
            cases[1][1]["stdout_file"].close()
            os.close(write_end)

    def test_usage_end_with_standard_input_closed_or_at_its_end(self):
        usage_end = rubrik_usage_end()
        for name, options, stderr in (
                ("closed", {"preexec_fn": close_fd(0)},
                 failure_report(b"rubrik", b"EInOutError", b"I/O error 6")),
                ("at its end", {"stdin": b""}, b"^$")):
            for args in ([], [self.dir]):
                with self.subTest(stdin=name, args=args):
                    if name == "closed":
                        harness.needs_closed_stream(self, 0)
                    result = self.rubrik(*args, **options)
                    self.assertEqual(result.status, 0 if stderr == b"^$" else 1)
                    self.assertRegex(result.stderr, stderr)
                    self.assertTrue(result.stdout.endswith(usage_end),
                                    result.stdout[-300:])
                    self.assertUnchangedBut(self.before)

    def test_main_run_needs_no_standard_input(self):
        result = self.rubrik(self.data, preexec_fn=close_fd(0))
        self.assertEqual(result.status, 0)
        self.assertEqual(result.stdout, self.report_of(2) + rubrik_progress(4))
        self.assertPageOnDate(self.page, self.page_of(self.ROWS), result.dates)
        self.assertUnchangedBut(self.before, "dane.htm")

    # ---- The page cannot be written ------------------------------------------------

    def test_folder_at_the_page_path_is_the_write_error_end(self):
        self.write(os.path.join("dane.htm", "inside.txt"), b"kept")
        self.before = self.snapshot()
        result = self.rubrik(self.data)
        self.assertWriteErrorEnd(result)
        self.assertUnchangedBut(self.before)

    def test_short_page_write_is_the_write_error_end(self):
        # The size limit falls inside the header row: the lines before it are
        # whole, the one it cuts is as far as it got, none follows.
        today = datetime.date.today()
        limit = len(table_head(table_date(today))) + 30
        result = self.rubrik(self.data, preexec_fn=file_size_limit(limit))
        self.assertWriteErrorEnd(result)
        with open(self.page, "rb") as f:
            got = f.read()
        self.assertEqual(len(got), limit)
        self.assertIn(got, [self.page_of(self.ROWS)(d)[:limit] for d in result.dates])
        self.assertUnchangedBut(self.before, "dane.htm")

    # ---- One page line meets a failing call -------------------------------------------
    # Every page line has an open of its own: open 1 is the create of the
    # empty page (the old one is deleted by name, without an open), and page
    # line N is open N + 1. Line 22 is the data cell "Krakow", 39 bytes in
    # four pieces: 20 before the cell, 6 of it, 11 after it and the line
    # break.
    CELL_LINE_OPEN = "23"

    def assertWholePage(self, result):
        self.assertEqual(result.status, 0)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout, self.report_of(2) + rubrik_progress(1 + len(self.ROWS)))
        self.assertPageOnDate(self.page, self.page_of(self.ROWS), result.dates)
        self.assertUnchangedBut(self.before, "dane.htm")

    @needs_interposer
    def test_page_line_write_cut_short_or_interrupted_is_taken_up(self):
        # The rest of a short write follows from its first missing byte,
        # wherever in the line the cut falls; an interrupted write is made
        # again.
        for fault in ({"FAULT_WRITEV_SHORT": "1"}, {"FAULT_WRITEV_SHORT": "20"},
                      {"FAULT_WRITEV_SHORT": "23"}, {"FAULT_WRITEV_SHORT": "37"},
                      {"FAULT_WRITEV_SHORT": "38"}, {}):
            with self.subTest(fault=fault or "interrupted"):
                fault.update(FAULT_PATH="dane.htm", FAULT_WRITEV_OPEN=self.CELL_LINE_OPEN)
                self.assertWholePage(self.rubrik(self.data, preload=fault))

    @needs_interposer
    def test_page_line_that_cannot_be_opened_once(self):
        # A refused open is tried again after the attribute reset, and the
        # line gets there; any other failure loses that line alone.
        for errno_name, whole in (("EACCES", True), ("EMFILE", False)):
            with self.subTest(open_error=errno_name):
                result = self.rubrik(self.data, preload={
                    "FAULT_PATH": "dane.htm", "FAULT_OPEN_FROM": self.CELL_LINE_OPEN,
                    "FAULT_OPEN_TIMES": "1",
                    "FAULT_OPEN_ERRNO": str(getattr(errno, errno_name))})
                if whole:
                    self.assertWholePage(result)
                    continue
                self.assertWriteErrorEnd(result)
                lost = b"          <TD>&nbsp;Krakow&nbsp;</TD>" + CRLF
                self.assertPageOnDate(
                    self.page, lambda d: self.page_of(self.ROWS)(d).replace(lost, b"", 1),
                    result.dates)
                self.assertUnchangedBut(self.before, "dane.htm")

    # ---- The input vanishes or breaks ------------------------------------------------

    @needs_interposer
    def test_input_that_vanishes_before_the_rows(self):
        # Open 1 examines the input (its encoding and first line), open 2 is
        # the row loop's. When even the examination could not open it, the
        # run goes on with 0 columns and the row loop reports the failure.
        for first_open, columns in ((2, 2), (1, 0)):
            with self.subTest(failing_from_open=first_open):
                result = self.rubrik(self.data, preload={
                    "FAULT_PATH": "dane.txt", "FAULT_OPEN_FROM": str(first_open)})
                self.assertEndsWithReport(result, b"File not found", 0)
                self.assertEqual(result.stdout, self.report_of(columns) + rubrik_progress(0))
                self.assertPageOnDate(self.page, table_page_on([], tail=False),
                                      result.dates)
                self.assertUnchangedBut(self.before, "dane.htm")

    @needs_interposer
    def test_fifo_put_in_the_inputs_place_before_an_open(self):
        # A FIFO without a writer takes the input's place after the existence
        # test, right before the examination's open (1) or the row loop's
        # (2). No open waits for a writer: the FIFO is an input that cannot
        # be opened, which the examination passes over and the row loop
        # reports.
        for before_open, columns in ((1, 0), (2, 2)):
            with self.subTest(before_open=before_open):
                if os.path.lexists(self.data):
                    os.remove(self.data)  # the FIFO a case before left
                self.write("dane.txt", self.DATA)
                fifo = self.path("fifo")
                os.mkfifo(fifo)
                result = self.rubrik(self.data, timeout=20, preload={
                    "FAULT_PATH": "dane.txt", "FAULT_SWAP_FROM": fifo,
                    "FAULT_SWAP_OPEN": str(before_open)})
                self.assertEndsWithReport(result, b"File access denied", 0)
                self.assertEqual(result.stdout, self.report_of(columns) + rubrik_progress(0))
                self.assertPageOnDate(self.page, table_page_on([], tail=False),
                                      result.dates)
                self.assertTrue(stat.S_ISFIFO(os.lstat(self.data).st_mode))

    @needs_interposer
    def test_input_read_failing_in_the_row_loop(self):
        # The reads break inside the third line: two rows are on the page,
        # whole, and the tail never comes.
        broken_at = self.DATA.index(b"Ola") + 2
        result = self.rubrik(self.data, preload={
            "FAULT_PATH": "dane.txt", "FAULT_READ_OPEN": "2",
            "FAULT_READ_AFTER": str(broken_at)})
        self.assertEndsWithReport(result, io_error(1117), 2)
        self.assertPageOnDate(self.page, self.page_of(self.ROWS[:1], tail=False),
                              result.dates)
        self.assertUnchangedBut(self.before, "dane.htm")

    @needs_interposer
    def test_input_close_failing_after_the_rows(self):
        # The examination passes the failure over; the row loop does not:
        # every row is on the page, the tail is not.
        result = self.rubrik(self.data, preload={
            "FAULT_PATH": "dane.txt", "FAULT_CLOSE": "1"})
        self.assertEndsWithReport(result, io_error(1117), 1 + len(self.ROWS))
        self.assertPageOnDate(self.page, self.page_of(self.ROWS, tail=False),
                              result.dates)
        self.assertUnchangedBut(self.before, "dane.htm")

    @needs_interposer
    def test_console_filling_up_between_the_dots(self):
        # Standard output takes the text before the rows and two dots; the
        # third dot fails, after its row reached the page.
        before_rows = rubrik_report(shown_folder(os.path.realpath(self.dir)), b"dane.txt",
                                    b";", 2, b"dane.htm") + rubrik_progress(0)
        result = self.rubrik("dane.txt", cwd=self.dir, preload={
            "FAULT_WRITE_FD": "1", "FAULT_WRITE_AFTER": str(len(before_rows) + 2)})
        self.assertEqual(result.stdout, before_rows + b"..")
        self.assertRegex(result.stderr, failure_report(b"rubrik", b"EInOutError", DISK_FULL))
        self.assertEqual(result.status, 1)
        self.assertPageOnDate(self.page, self.page_of(self.ROWS[:2], tail=False),
                              result.dates)
        self.assertUnchangedBut(self.before, "dane.htm")

    @needs_interposer
    def test_a_read_failing_in_the_examination_ends_the_run_before_the_rows(self):
        # The examination (open 1) reads until its reads fail: the columns
        # are those of what was read, the page declares the stored bytes,
        # since nothing was decided, and the row loop meets the same failure
        # before its first row: no row comes from bytes not examined. The
        # UTF-8 input of over 64 KiB fails on its second read.
        utf8_rows = b"".join(b"\xc5\x81\xc3\xb3d\xc5\xba;%05d\r\n" % i for i in range(6000))
        for name, data, after, columns in (
                ("3 bytes of the first line", self.DATA, 3, 1),
                ("UTF-8 over 64 KiB", b"imie;miasto\r\n" + utf8_rows, 65536, 2)):
            with self.subTest(name):
                self.write("dane.txt", data)
                result = self.rubrik(self.data, preload={
                    "FAULT_PATH": "dane.txt", "FAULT_READ_OPEN": "1",
                    "FAULT_READ_AFTER": str(after)})
                self.assertEndsWithReport(result, io_error(1117), 0)
                self.assertEqual(result.stdout, self.report_of(columns) + rubrik_progress(0))
                self.assertPageOnDate(self.page, table_page_on([], tail=False),
                                      result.dates)

if __name__ == "__main__":
    harness.main()
