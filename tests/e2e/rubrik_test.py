"""End-to-end runs of rubrik: the exact console bytes, page bytes and exit
status, written out from the program's rules."""

import datetime
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import POSIX, posix_only, C_LOCALE  # noqa: E402
from expected import (  # noqa: E402
    CRLF, ENGLISH_MONTHS, POLISH_MONTHS, UTF_8, WINDOWS_1250, shown_cwd,
    relative_argument, table_page, table_date, table_date_pattern,
    table_date_line_pattern, rubrik_usage as usage, rubrik_success as success,
    rubrik_page_failure as page_failure, rubrik_refusal as refusal)

RUBRIK = harness.RUBRIK


# ---- What differs between the platforms ------------------------------------

def shown_path(argument):
    """A path argument as the program holds it: trimmed, and folded where the
    file system ignores case."""
    path = argument.strip(" \t\r\n").encode("latin-1")
    return path if POSIX else path.lower()


def date_pattern(dates):
    """Line 4's date for any of `dates`. The Windows build takes the month
    names from the locale that Wine was given."""
    return table_date_pattern(dates, ENGLISH_MONTHS if POSIX else None)


class RubrikTest(harness.TempDirTest):

    def rubrik(self, *args, stdin=b"", cwd=None, **options):
        before = datetime.date.today()
        result = harness.run(RUBRIK, args, stdin=stdin,
                             cwd=cwd if cwd is not None else self.dir,
                             extra_env=C_LOCALE if POSIX else None, **options)
        self.dates = sorted({before, datetime.date.today()})
        return result

    def listing(self):
        return sorted(os.listdir(self.dir))

    def assertRun(self, result, status, stdout, stderr=b""):
        self.assertEqual(result.stdout, stdout)
        self.assertEqual(result.stderr, stderr)
        self.assertEqual(result.status, status)

    def assertPage(self, name, rows):
        data = self.read(name)
        date_line = data.split(CRLF)[3] if data.count(CRLF) > 3 else b""
        pattern = table_date_line_pattern(date_pattern(self.dates))
        self.assertRegex(date_line, pattern)
        self.assertEqual(data, table_page(rows, re.match(pattern, date_line).group(1)))

    # ---- Main paths -----------------------------------------------------------

    def test_table_from_a_separated_file(self):
        data = (b"Imie;Miasto;Uwagi\r\n"
                b"Ala ; Krak\xf3w ;\t<B>30</B> &amp\r\n"  # bytes as they stand
                b"\r\n"
                b"   \t\x01\r\n"                           # blank lines write nothing
                b"Ola;Gda\xf1sk\n"                         # fewer fields repeat the last
                b"a;b;c;d;e\r\n"                           # more fields are dropped
                b"x;;\n"
                b"\n")
        self.write("dane.txt", data)
        result = self.rubrik("dane.txt")
        self.assertRun(result, 0, success(shown_cwd(self.dir), shown_path("dane.txt"),
                                          b";", 3, shown_path("dane.htm"), 5))
        self.assertPage("dane.htm", [
            [b"Imie", b"Miasto", b"Uwagi"],
            [b"Ala", b"Krak\xf3w", b"<B>30</B> &amp"],
            [b"Ola", b"Gda\xf1sk", b"Gda\xf1sk"],
            [b"a", b"b", b"c"],
            [b"x", b"", b""],
        ])
        self.assertEqual(self.read("dane.txt"), data)
        self.assertEqual(self.listing(), ["dane.htm", "dane.txt"])

    def test_hash_wins_and_the_end_mark_ends_the_data(self):
        # The end mark cuts the line it stands in; at the start of a line
        # nothing after it is read.
        self.write("dane.txt", b"a;1#b;2\r\nc#d\x1aignored#x\r\ne\r\n\x1af#g\r\nh#i\r\n")
        result = self.rubrik("dane.txt")
        self.assertRun(result, 0, success(shown_cwd(self.dir), shown_path("dane.txt"),
                                          b"#", 2, shown_path("dane.htm"), 3))
        self.assertPage("dane.htm", [[b"a;1", b"b;2"], [b"c", b"d"], [b"e", b"e"]])

    def test_blank_first_line_gives_rows_without_cells(self):
        cases = [b"\r\na;b\r\nc;d\r\n", b" \t \na#b\n\nc#d", b"\x1a"]
        for data in cases:
            with self.subTest(data=data):
                self.write("dane.txt", data)
                result = self.rubrik("dane.txt")
                rows = 0 if data == b"\x1a" else 2
                self.assertRun(result, 0, success(
                    shown_cwd(self.dir), shown_path("dane.txt"), b";", 0,
                    shown_path("dane.htm"), rows))
                self.assertPage("dane.htm", [[]] * rows)

    def test_empty_input_gives_head_and_tail_only(self):
        self.write("dane.txt")
        result = self.rubrik("dane.txt")
        self.assertRun(result, 0, success(shown_cwd(self.dir), shown_path("dane.txt"),
                                          b";", 0, shown_path("dane.htm"), 0))
        self.assertPage("dane.htm", [])

    def test_wide_row(self):
        fields = [b"f%d" % i for i in range(20000)]
        self.write("dane.txt", b"#".join(fields) + b"\r\n" + b"#".join(fields[:3]))
        result = self.rubrik("dane.txt")
        self.assertEqual(result.status, 0)
        self.assertPage("dane.htm", [fields, fields[:3] + [fields[2]] * 19997])

    # ---- The page's name --------------------------------------------------------

    def test_page_names(self):
        os.mkdir(self.path("kat.x"))
        # (argument parts, blanks around the argument, page parts)
        cases = [
            (["dane"], "", ["dane.htm"]),
            (["dane.csv"], "", ["dane.htm"]),
            (["dane.csv"], " \t", ["dane.htm"]),        # blanks around go
            (["a.b.txt"], "", ["a.b.htm"]),
            (["kat.x", "dane"], "", ["kat.x", "dane.htm"]),  # a dot in a folder name
            (["kat.x", "dane.txt"], "", ["kat.x", "dane.htm"]),
        ]
        for parts, blanks, page_parts in cases:
            argument = relative_argument(*parts)
            with self.subTest(argument=argument, blanks=blanks):
                self.write(os.path.join(*parts), b"k1;k2\r\nv1;v2\r\n")
                result = self.rubrik(blanks + argument + blanks)
                self.assertRun(result, 0, success(
                    shown_cwd(self.dir), shown_path(argument), b";", 2,
                    shown_path(relative_argument(*page_parts)), 2))
                self.assertPage(os.path.join(*page_parts), [[b"k1", b"k2"], [b"v1", b"v2"]])
                os.remove(self.path(*page_parts))

    @posix_only
    def test_posix_names_keep_their_case_and_trailing_dot(self):
        cases = [("Dane.TXT", "Dane.htm"), ("dane.", "dane.htm"),
                 (self.path("dane.txt"), self.path("dane.htm"))]
        for argument, page_path in cases:
            with self.subTest(argument=argument):
                self.write(argument, b"a\r\n")
                result = self.rubrik(argument)
                self.assertRun(result, 0, success(
                    shown_cwd(self.dir), argument.encode(), b";", 1,
                    page_path.encode(), 1))
                self.assertPage(page_path, [[b"a"]])
                os.remove(self.path(page_path))
                os.remove(self.path(argument))

    # ---- An old page ------------------------------------------------------------

    def test_read_only_old_page_is_replaced(self):
        self.write("dane.txt", b"a;b\r\n")
        old = self.write("dane.htm", b"<HTML>old page, longer than the new one" * 100)
        os.chmod(old, stat.S_IRUSR)
        result = self.rubrik("dane.txt")
        self.assertRun(result, 0, success(shown_cwd(self.dir), shown_path("dane.txt"),
                                          b";", 2, shown_path("dane.htm"), 1))
        self.assertPage("dane.htm", [[b"a", b"b"]])

    @posix_only
    def test_old_page_that_cannot_be_deleted_is_emptied_first(self):
        # In an immutable folder no name can be removed, while the files in it
        # can still be written, by root too.
        folder = self.path("locked")
        os.mkdir(folder)
        self.write(os.path.join("locked", "dane.txt"), b"a;b\r\n")
        self.write(os.path.join("locked", "dane.htm"), b"old page\r\n" * 50)
        harness.chattr(self, "+i", folder)
        result = self.rubrik("dane.txt", cwd=folder)
        self.assertRun(result, 0, success(shown_cwd(folder), b"dane.txt", b";", 2,
                                          b"dane.htm", 1))
        self.assertPage(os.path.join("locked", "dane.htm"), [[b"a", b"b"]])

    def test_folder_at_the_page_path_ends_with_an_error(self):
        self.write("dane.txt", b"a;b\r\nc;d\r\n")
        os.mkdir(self.path("dane.htm"))
        result = self.rubrik("dane.txt", stdin=b"\r\n")
        self.assertRun(result, 1, page_failure(
            shown_cwd(self.dir), shown_path("dane.txt"), b";", 2,
            shown_path("dane.htm"), 2))
        self.assertEqual(os.listdir(self.path("dane.htm")), [])
        self.assertEqual(self.read("dane.txt"), b"a;b\r\nc;d\r\n")

    # ---- The page would be the input ----------------------------------------------

    def assertRefused(self, argument, input_name, data, separator, columns):
        before = self.listing()
        result = self.rubrik(argument, stdin=b"\r\n")
        self.assertRun(result, 0, refusal(shown_cwd(self.dir), shown_path(argument),
                                          separator, columns,
                                          shown_path(os.path.splitext(argument)[0] + ".htm")))
        self.assertEqual(self.read(input_name), data)
        self.assertEqual(self.listing(), before)

    def test_input_with_the_page_extension_is_refused(self):
        data = b"a#b\r\n1#2\r\n"
        self.write("dane.htm", data)
        self.assertRefused("dane.htm", "dane.htm", data, b"#", 2)

    @posix_only
    def test_page_that_links_to_the_input_is_refused(self):
        data = b"a;b;c\r\n"
        self.write("dane.txt", data)
        for make_link in (os.link, os.symlink):
            with self.subTest(link=make_link.__name__):
                make_link(self.path("dane.txt"), self.path("dane.htm"))
                self.assertRefused("dane.txt", "dane.txt", data, b";", 3)
                os.remove(self.path("dane.htm"))

    # ---- No input file --------------------------------------------------------------

    def test_usage_when_no_file_is_named(self):
        os.mkdir(self.path("folder.txt"))
        cases = [(), ("",), ("  \t",), ("folder.txt",), ("missing.txt",),
                 (relative_argument("missing", "dane.txt"),)]
        for args in cases:
            for stdin in (b"\r\nnot read\r\n", b""):  # at its end the pause returns
                with self.subTest(args=args, stdin=stdin):
                    result = self.rubrik(*args, stdin=stdin)
                    self.assertRun(result, 0, usage())
                    self.assertEqual(self.listing(), ["folder.txt"])


class InputEncodingTest(harness.TempDirTest):
    """The text files users have, as their editors save them: each gives a
    page in the charset it declares, byte for byte, with the month name in
    that charset too. A Polish locale gives the month names (the genitive,
    as a date writes them): the Windows lane's, or one made here."""

    TEXT = "Imi\u0119;Nazwisko\r\n\u0141ukasz;\u017b\u00f3\u0142\u0107\r\nZofia;\u0141\u00f3d\u017a\r\n"
    ROWS = [["Imi\u0119", "Nazwisko"], ["\u0141ukasz", "\u017b\u00f3\u0142\u0107"],
            ["Zofia", "\u0141\u00f3d\u017a"]]
    PLAIN = "Imie;Miasto\r\n" + "".join("Osoba%d;Krakow\r\n" % i for i in range(300))
    PLAIN_ROWS = [["Imie", "Miasto"]] + [["Osoba%d" % i, "Krakow"] for i in range(300)]
    MARK = b"\xef\xbb\xbf"

    assertRun = RubrikTest.assertRun

    @classmethod
    def setUpClass(cls):
        cls.locale_env = None
        if not POSIX:
            return
        cls.locales = tempfile.mkdtemp(prefix="e2e-locale-")
        made = shutil.which("localedef") and subprocess.run(
            ["localedef", "-i", "pl_PL", "-f", "UTF-8",
             os.path.join(cls.locales, "pl_PL.UTF-8")], capture_output=True)
        if made and made.returncode == 0:
            cls.locale_env = {"LOCPATH": cls.locales, "LC_ALL": "pl_PL.UTF-8"}

    @classmethod
    def tearDownClass(cls):
        if POSIX:
            shutil.rmtree(cls.locales, True)

    def cases(self):
        """(what the file is, its bytes, the page's charset, its rows)."""
        def rows(table, codec):
            return [[cell.encode(codec) for cell in row] for row in table]
        utf8 = self.TEXT.encode("utf-8")
        late = self.PLAIN + "Zofia;\u0141\u00f3d\u017a\r\n"
        late_rows = self.PLAIN_ROWS + [["Zofia", "\u0141\u00f3d\u017a"]]
        return [
            ("windows-1250", self.TEXT.encode("cp1250"), WINDOWS_1250,
             rows(self.ROWS, "cp1250")),
            ("UTF-8", utf8, UTF_8, rows(self.ROWS, "utf-8")),
            ("UTF-8 with its mark", self.MARK + utf8, UTF_8, rows(self.ROWS, "utf-8")),
            ("UTF-8 with letters only in a late row", late.encode("utf-8"), UTF_8,
             rows(late_rows, "utf-8")),
            ("UTF-8 with one windows-1250 byte", utf8 + b"Ala;Krak\xf3w\r\n",
             WINDOWS_1250, rows(self.ROWS, "utf-8") + [[b"Ala", b"Krak\xf3w"]]),
            ("UTF-16 LE with its mark", b"\xff\xfe" + self.TEXT.encode("utf-16-le"),
             UTF_8, rows(self.ROWS, "utf-8")),
            ("UTF-16 BE with its mark", b"\xfe\xff" + self.TEXT.encode("utf-16-be"),
             UTF_8, rows(self.ROWS, "utf-8")),
            ("ASCII with the mark", self.MARK + self.PLAIN.encode("ascii"), UTF_8,
             rows(self.PLAIN_ROWS, "ascii")),
            ("ASCII", self.PLAIN.encode("ascii"), WINDOWS_1250,
             rows(self.PLAIN_ROWS, "ascii")),
        ]

    def run_polish(self, *args):
        if POSIX and self.locale_env is None:
            harness.skip_for_missing_means(
                self, "localedef cannot make pl_PL.UTF-8 (Debian package locales)")
        before = datetime.date.today()
        result = harness.run(RUBRIK, args, cwd=self.dir, extra_env=self.locale_env)
        self.dates = sorted({before, datetime.date.today()})
        return result

    def assertPageIn(self, name, rows, charset):
        data = self.read(name)
        date_line = data.split(CRLF)[3] if data.count(CRLF) > 3 else b""
        pattern = table_date_line_pattern(
            table_date_pattern(self.dates, POLISH_MONTHS, charset))
        self.assertRegex(date_line, pattern)
        self.assertEqual(data, table_page(rows, re.match(pattern, date_line).group(1),
                                          charset=charset))

    def test_each_kind_of_text_file_gives_its_page(self):
        for kind, data, charset, rows in self.cases():
            with self.subTest(kind=kind):
                self.write("dane.txt", data)
                result = self.run_polish("dane.txt")
                # The dialogue is the same whatever the file's encoding.
                self.assertRun(result, 0, success(
                    shown_cwd(self.dir), shown_path("dane.txt"), b";", 2,
                    shown_path("dane.htm"), len(rows)))
                self.assertPageIn("dane.htm", rows, charset)

    def test_every_month_is_named_in_the_page_charset(self):
        # Of the genitives only September's and October's hold letters beyond
        # ASCII, so the day of the run proves little: a build of rubrik with
        # a fixed clock makes the page on a day of each month.
        program = harness.built_file(self, "RUBRIK_ON_DATE")
        if POSIX and self.locale_env is None:
            harness.skip_for_missing_means(
                self, "localedef cannot make pl_PL.UTF-8 (Debian package locales)")
        for kind, codec, charset in [("windows-1250", "cp1250", WINDOWS_1250),
                                     ("UTF-8", "utf-8", UTF_8)]:
            self.write("dane.txt", self.TEXT.encode(codec))
            rows = [[cell.encode(codec) for cell in row] for row in self.ROWS]
            for month in range(1, 13):
                day = datetime.date(2027, month, 28 - month)
                with self.subTest(kind=kind, day=day.isoformat()):
                    result = harness.run(program, ["dane.txt"], cwd=self.dir, extra_env=dict(
                        self.locale_env or {}, FIXED_LOCAL_DATE=day.isoformat()))
                    self.assertEqual(result.status, 0, result.stderr)
                    self.assertEqual(self.read("dane.htm"), table_page(
                        rows, table_date(day, POLISH_MONTHS, charset), charset=charset))

    def test_utf16_text_follows_every_line_rule(self):
        # Separator, columns, blanks, trimming and the end mark work on the
        # text, so the UTF-16 file gives the table its UTF-8 twin gives.
        text = ("  x#\u0105 ; b#\u0107\r\n\r\n \t\r\n\u0141\r\r\n"
                "1# \u017c \x1acut\r\n2#3#4\r\n\x1a5#6\r\n")
        rows = [[b"x", "\u0105 ; b".encode("utf-8"), "\u0107".encode("utf-8")],
                ["\u0141".encode("utf-8")] * 3,
                [b"1", "\u017c".encode("utf-8"), "\u017c".encode("utf-8")],
                [b"2", b"3", b"4"]]
        for kind, data in [("UTF-8", text.encode("utf-8")),
                           ("UTF-16 LE", b"\xff\xfe" + text.encode("utf-16-le")),
                           ("UTF-16 BE", b"\xfe\xff" + text.encode("utf-16-be"))]:
            with self.subTest(kind=kind):
                self.write("dane.txt", data)
                result = self.run_polish("dane.txt")
                self.assertRun(result, 0, success(
                    shown_cwd(self.dir), shown_path("dane.txt"), b"#", 3,
                    shown_path("dane.htm"), 4))
                self.assertPageIn("dane.htm", rows, UTF_8)


if __name__ == "__main__":
    harness.main()
