"""End-to-end runs of kadrun: the exact console bytes, page bytes and exit
status, written out from the program's rules."""

import datetime
import errno
import os
import re
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import POSIX, posix_only  # noqa: E402
from expected import (  # noqa: E402
    shown_folder, shown_cwd, separator, relative_argument, image_source,
    image_title, module_name, failure_report, failure_report_pattern, create_failure,
    io_error, DISK_FULL, slide_page, slide_page_name as page_name,
    kadrun_error_end as error_end, kadrun_silent_end as silent_end,
    kadrun_show_start as show_start, kadrun_show as show, kadrun_progress as progress)

KADRUN = harness.KADRUN
MODULE = module_name(b"kadrun")
SEP = separator()


# ---- What differs between the platforms ------------------------------------

def absolute_argument(folder, name):
    if POSIX:
        return os.path.join(folder, name)
    return "z:" + os.path.join(folder, name).replace("/", "\\")


def folder_at_path_text():
    """A pattern for the system's text for creating a file where a folder
    stands, with its period, as the create failure shows it. The Windows
    build's comes in the language of the locale Wine was given: any line."""
    if POSIX:
        return re.escape(os.strerror(errno.EISDIR).encode() + b".")
    return rb"[^\r\n]+\."


class KadrunTest(harness.TempDirTest):

    def kadrun(self, *args, stdin=b"", cwd=None, **options):
        before = datetime.date.today()
        result = harness.run(KADRUN, args, stdin=stdin,
                             cwd=cwd if cwd is not None else self.dir, **options)
        self.dates = sorted({before, datetime.date.today()})
        return result

    def touch(self, *names):
        for name in names:
            self.write(name)

    def listing(self, folder=None):
        return sorted(os.listdir(folder or self.dir))

    def assertRun(self, result, status, stdout, stderr=b""):
        self.assertEqual(result.stdout, stdout)
        self.assertEqual(result.stderr, stderr)
        self.assertEqual(result.status, status)

    def assertPage(self, path, delay, next_page, image, gallery, number, count,
                   src=None, title=None):
        """The page at `path` is the one for these values; the picture's
        `src` and `title` values follow from its name unless given."""
        with open(path, "rb") as f:
            data = f.read()
        delay, next_page, image, gallery, number, count = [
            x.encode() if isinstance(x, str) else x
            for x in (delay, next_page, image, gallery, number, count)]
        src = image_source(image) if src is None else src
        title = image_title(image) if title is None else title
        pages = [slide_page(delay, next_page, src, title, gallery, number, count, date)
                 for date in self.dates]
        # A run across midnight may carry either date.
        if len(pages) > 1 and data == pages[0]:
            return
        self.assertEqual(data, pages[-1])

    def assertLoop(self, folder, names, delay, gallery):
        """One page per picture, each leading to the next, the last to the
        first."""
        n = len(names)
        for i, name in enumerate(names):
            self.assertPage(os.path.join(folder, page_name(i)), delay,
                            page_name((i + 1) % n), name, gallery,
                            str(i + 1), str(n))

    # ---- Main paths -----------------------------------------------------------

    def test_several_pictures_make_a_closed_loop(self):
        self.touch("a.jpg", "b.jpg", "c.jpg", "d.png", "notes.txt")
        before = self.listing()
        # The named picture need not exist; the gallery page is used as typed.
        result = self.kadrun("x.jpg", stdin=b"  ../Galeria.HTML \r\n5\r\n")
        folder = shown_cwd(self.dir)
        names = [b"a.jpg", b"b.jpg", b"c.jpg"]
        self.assertRun(result, 0, show(folder, b".jpg", names))
        self.assertLoop(self.dir, names, "5", b"  ../Galeria.HTML ")
        self.assertEqual(self.listing(),
                         sorted(before + [page_name(i) for i in range(3)]))

    def test_one_picture_refreshes_to_itself(self):
        self.touch("solo.jpg")
        result = self.kadrun("solo.jpg", stdin=b"index.html\n1\n")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", [b"solo.jpg"]))
        self.assertPage(self.path("ani0000.htm"), "1", "ani0000.htm", "solo.jpg",
                        "index.html", "1", "1")
        self.assertEqual(self.listing(), ["ani0000.htm", "solo.jpg"])

    def test_no_matching_file_writes_no_page(self):
        self.touch("b.png", "c.jpeg", "a.jpg.txt")
        result = self.kadrun("a.jpg", stdin=b"index.html\n5\n")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", []))
        self.assertEqual(self.listing(), ["a.jpg.txt", "b.png", "c.jpeg"])

    def test_answer_lines_follow_the_console_reading_rules(self):
        # Byte 26 ends an answer's text; a lone CR is dropped.
        self.touch("a.jpg", "b.jpg")
        result = self.kadrun("a.jpg", stdin=b"g.htm\x1aignored\r\n1\r2\n")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg",
                                       [b"a.jpg", b"b.jpg"]))
        self.assertLoop(self.dir, [b"a.jpg", b"b.jpg"], "12", "g.htm")

    # ---- The error end and the silent end -------------------------------------

    def test_no_extension_is_an_error_end(self):
        os.mkdir(self.path("sub"))
        os.mkdir(self.path("x.d"))
        self.touch("a.jpg")
        before = self.listing()
        cwd = shown_cwd(self.dir)
        cases = [
            ((), cwd),                                   # no argument
            (("",), cwd),
            (("  \t",), cwd),
            (("x",), cwd),
            (("sub",), cwd),                             # a folder
            ((relative_argument("sub", ""),), cwd + b"sub" + SEP),
            ((relative_argument("x.d", "y"),), cwd + b"x.d" + SEP),
        ]
        for args, folder in cases:
            for stdin in (b"\r\nnot read\r\n", b""):     # at its end the pause returns
                with self.subTest(args=args, stdin=stdin):
                    result = self.kadrun(*args, stdin=stdin)
                    self.assertRun(result, 0, error_end(folder))
                    self.assertEqual(self.listing(), before)

    def test_empty_or_blank_gallery_answer_ends_silently(self):
        self.touch("a.jpg")
        for stdin in (b"", b"\n5\n", b"\r\n5\r\n", b"   \t\r\n5\n",
                      b"\x1aindex.html\n5\n", b" \x1a x\n5\n"):
            with self.subTest(stdin=stdin):
                result = self.kadrun("a.jpg", stdin=stdin)
                self.assertRun(result, 0, silent_end(shown_cwd(self.dir), b".jpg"))
                self.assertEqual(self.listing(), ["a.jpg"])

    def test_delay_answers(self):
        # The dialogue is the same for every answer; the page carries the
        # accepted value in plain decimal, or 3.
        self.touch("a.jpg")
        cases = [
            (b"", "3"), (b" ", "3"), (b"0", "3"), (b"-5", "3"), (b"abc", "3"),
            (b"5 ", "3"), (b"\t5", "3"), (b"2147483648", "3"),
            (b"99999999999", "3"), (b"$80000000", "3"), (b"$FFFFFFFF", "3"),
            (b"1.5", "3"), (b"$", "3"), (b"0x", "3"),
            (b"7", "7"), (b"  7", "7"), (b"007", "7"), (b"+05", "5"),
            (b"$A", "10"), (b"$a", "10"), (b"0x0A", "10"), (b"0X1f", "31"),
            (b"x10", "16"), (b"X10", "16"), (b"2147483647", "2147483647"),
            (b"$7FFFFFFF", "2147483647"),
        ]
        for answer, seconds in cases:
            with self.subTest(answer=answer):
                result = self.kadrun("a.jpg", stdin=b"index.html\n" + answer + b"\n")
                self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", [b"a.jpg"]))
                self.assertPage(self.path("ani0000.htm"), seconds, "ani0000.htm",
                                "a.jpg", "index.html", "1", "1")

    # ---- The folder search -------------------------------------------------------

    def test_matching_ignores_case_and_follows_ntfs_order(self):
        self.touch("B.JPG", "a.jpg", "c.Jpg", "_u.jpg", "Z.jpg", "10.jpg",
                   "2.jpg", "[x].jpg", ".h.jpg", "d.png", "e.jpeg")
        # Found names keep their letter case in both builds; the argument's
        # extension is folded where the file system ignores case.
        names = [b".h.jpg", b"10.jpg", b"2.jpg", b"a.jpg", b"B.JPG", b"c.Jpg",
                 b"Z.jpg", b"[x].jpg", b"_u.jpg"]
        for argument, ext in (("a.jpg", b".jpg"), ("B.JPG", b".JPG" if POSIX else b".jpg")):
            with self.subTest(argument=argument):
                result = self.kadrun(argument, stdin=b"i.htm\n2\n")
                self.assertRun(result, 0, show(shown_cwd(self.dir), ext, names))
                self.assertLoop(self.dir, names, "2", "i.htm")

    def test_subfolder_named_like_a_picture_is_skipped(self):
        self.touch("x.jpg")
        self.write(os.path.join("album.jpg", "inner.jpg"))
        result = self.kadrun("x.jpg", stdin=b"i.htm\n2\n")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", [b"x.jpg"]))
        self.assertEqual(self.listing(), ["album.jpg", "ani0000.htm", "x.jpg"])
        self.assertEqual(self.listing(self.path("album.jpg")), ["inner.jpg"])

    @posix_only
    def test_links_to_folders_are_skipped_links_to_files_listed(self):
        self.touch("x.jpg")
        os.mkdir(self.path("real"))
        os.symlink(self.path("real"), self.path("folder-link.jpg"))
        os.symlink(self.path("x.jpg"), self.path("file-link.jpg"))
        result = self.kadrun("x.jpg", stdin=b"i.htm\n2\n")
        names = [b"file-link.jpg", b"x.jpg"]
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", names))
        self.assertLoop(self.dir, names, "2", "i.htm")

    def test_hidden_dot_files_are_listed(self):
        self.touch(".hidden.jpg", ".jpg", "v.jpg")
        result = self.kadrun("v.jpg", stdin=b"i.htm\n4\n")
        names = [b".hidden.jpg", b".jpg", b"v.jpg"]
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", names))
        self.assertLoop(self.dir, names, "4", "i.htm")

    @posix_only
    def test_names_that_would_break_the_page_are_encoded(self):
        # The console shows the name as it is; the picture's URL and its
        # tooltip must still name the file.
        name = b"q\"#%41?&amp'\xc5\xbc.jpg"
        with open(os.path.join(os.fsencode(self.dir), name), "wb"):
            pass
        result = self.kadrun("x.jpg", stdin=b"i.htm\n2\n")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", [name]))
        # The two values written out here, not derived: they check the
        # encoding rules themselves.
        self.assertPage(self.path("ani0000.htm"), "2", "ani0000.htm", name,
                        "i.htm", "1", "1",
                        src=b"q%22%23%2541%3F%26amp'%C5%BC.jpg",
                        title=b"q&quot;#%41?&amp;amp'\xc5\xbc.jpg")

    # ---- The argument ------------------------------------------------------------

    def test_relative_and_absolute_arguments(self):
        pics = self.path("pics")
        elsewhere = self.path("elsewhere")
        os.mkdir(pics)
        os.mkdir(elsewhere)
        self.touch(os.path.join("pics", "p.jpg"))
        cases = [
            # An absolute path is used as given, wherever the program runs.
            (absolute_argument(pics, "any.jpg"), elsewhere, shown_folder(pics)),
            # A relative one gets the current directory in front.
            (relative_argument("pics", "any.jpg"), self.dir,
             shown_cwd(self.dir) + b"pics" + SEP),
            ("  any.jpg \t", pics, shown_cwd(pics)),
        ]
        for argument, cwd, folder in cases:
            with self.subTest(argument=argument):
                result = self.kadrun(argument, stdin=b"i.htm\n6\n", cwd=cwd)
                self.assertRun(result, 0, show(folder, b".jpg", [b"p.jpg"]))
                self.assertPage(os.path.join(pics, "ani0000.htm"), "6",
                                "ani0000.htm", "p.jpg", "i.htm", "1", "1")
                self.assertEqual(self.listing(elsewhere), [])
                self.assertEqual(self.listing(pics), ["ani0000.htm", "p.jpg"])
                os.remove(os.path.join(pics, "ani0000.htm"))

    @posix_only
    def test_backslash_and_colon_are_ordinary_bytes(self):
        # No "/" in the argument: the folder is the current directory, and
        # the extension runs from the last dot.
        self.touch("p.jpg", "q.b\\c")
        for argument, ext, names in (("c:\\foto\\a.jpg", b".jpg", [b"p.jpg"]),
                                     ("a.b\\c", b".b\\c", [b"q.b\\c"])):
            with self.subTest(argument=argument):
                result = self.kadrun(argument, stdin=b"i.htm\n2\n")
                self.assertRun(result, 0, show(shown_cwd(self.dir), ext, names))
                self.assertLoop(self.dir, names, "2", "i.htm")

    @posix_only
    def test_at_the_root_the_folder_shows_two_slashes(self):
        # An extension that nothing at the root has: no page is written there.
        result = self.kadrun("a.kadrun-e2e-none", stdin=b"i.htm\n2\n", cwd="/")
        self.assertRun(result, 0, show(b"//", b".kadrun-e2e-none", []))

    # ---- Old pages -----------------------------------------------------------------

    def test_read_only_old_pages_are_replaced_longer_loops_left(self):
        self.touch("a.jpg", "b.jpg")
        for i in (0, 1, 5):
            self.write(page_name(i), b"old page %d, longer than nothing" % i)
            os.chmod(self.path(page_name(i)), 0o444)
        # A new page has the mode of a plain create: 0666 less the umask.
        umask = {"preexec_fn": lambda: os.umask(0o027)} if POSIX else {}
        result = self.kadrun("a.jpg", stdin=b"i.htm\n9\n", **umask)
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg",
                                       [b"a.jpg", b"b.jpg"]))
        self.assertLoop(self.dir, [b"a.jpg", b"b.jpg"], "9", "i.htm")
        self.assertEqual(self.read(page_name(5)), b"old page 5, longer than nothing")
        if POSIX:
            for i in (0, 1):
                self.assertEqual(stat.S_IMODE(os.stat(self.path(page_name(i))).st_mode),
                                 0o640)

    def test_with_htm_pictures_only_earlier_pages_are_listed(self):
        # The list is complete before the first page is written.
        self.write(page_name(0), b"an earlier page")
        self.touch("x.htm")
        result = self.kadrun("a.htm", stdin=b"i.htm\n2\n")
        names = [b"ani0000.htm", b"x.htm"]
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".htm", names))
        self.assertLoop(self.dir, names, "2", "i.htm")
        self.assertEqual(self.listing(), ["ani0000.htm", "ani0001.htm", "x.htm"])

    # ---- Failures ------------------------------------------------------------------

    def test_folder_at_a_page_path_ends_with_the_create_failure(self):
        self.touch("a.jpg", "b.jpg", "c.jpg")
        self.write(os.path.join(page_name(1), "keep.txt"), b"kept")
        result = self.kadrun("a.jpg", stdin=b"i.htm\n5\n")
        folder = shown_cwd(self.dir)
        # Every draft is whole; the pages take their places from the last
        # on, and the run stops at the second.
        self.assertEqual(result.stdout,
                         show_start(folder, b".jpg", 3) + progress(folder, b"a.jpg") +
                         progress(folder, b"b.jpg") + progress(folder, b"c.jpg"))
        self.assertRegex(result.stderr, failure_report_pattern(
            MODULE, b"EFCreateError",
            re.escape(create_failure(folder + b"ani0001.htm")) + folder_at_path_text()))
        self.assertEqual(result.status, 1)
        self.assertPage(self.path("ani0002.htm"), "5", "ani0000.htm", "c.jpg",
                        "i.htm", "3", "3")
        self.assertEqual(self.read(os.path.join(page_name(1), "keep.txt")), b"kept")
        # The drafts of the pages before it go.
        self.assertEqual(self.listing(),
                         ["a.jpg", "ani0001.htm", "ani0002.htm", "b.jpg", "c.jpg"])

    def test_standard_input_at_its_end(self):
        self.touch("a.jpg")
        # A last answer without a line break is read; the delay then meets the
        # end of input and is 3.
        result = self.kadrun("a.jpg", stdin=b"index.html")
        self.assertRun(result, 0, show(shown_cwd(self.dir), b".jpg", [b"a.jpg"]))
        self.assertPage(self.path("ani0000.htm"), "3", "ani0000.htm", "a.jpg",
                        "index.html", "1", "1")

    @posix_only
    def test_standard_input_closed_ends_with_the_report(self):
        # Unlike its end, a closed input cannot be read: the first answer
        # fails (an invalid handle, code 6).
        harness.needs_closed_stream(self, 0)
        self.touch("a.jpg")
        result = self.kadrun("a.jpg", preexec_fn=lambda: os.close(0))
        self.assertEqual(result.stdout, silent_end(shown_cwd(self.dir), b".jpg"))
        self.assertRegex(result.stderr,
                         failure_report(MODULE, b"EInOutError", io_error(6)))
        self.assertEqual(result.status, 1)
        self.assertEqual(self.listing(), ["a.jpg"])

    @posix_only
    def test_standard_output_full_ends_with_the_disk_full_report(self):
        self.touch("a.jpg")
        for stdin in (b"i.htm\n5\n", b""):
            with self.subTest(stdin=stdin), open("/dev/full", "wb") as full:
                result = self.kadrun("a.jpg", stdin=stdin, stdout_file=full)
                self.assertRegex(result.stderr,
                                 failure_report(MODULE, b"EInOutError", DISK_FULL))
                self.assertEqual(result.status, 1)
                # Nothing got out, so the run ended at its first prompt.
                self.assertEqual(self.listing(), ["a.jpg"])

    @posix_only
    def test_standard_output_closed_ends_with_the_report(self):
        # A closed stream is an invalid handle: code 6.
        harness.needs_closed_stream(self, 1)
        self.touch("a.jpg")
        result = self.kadrun("a.jpg", stdin=b"i.htm\n5\n",
                             preexec_fn=lambda: os.close(1))
        self.assertRegex(result.stderr,
                         failure_report(MODULE, b"EInOutError", io_error(6)))
        self.assertEqual(result.status, 1)
        self.assertEqual(self.listing(), ["a.jpg"])


if __name__ == "__main__":
    harness.main()
