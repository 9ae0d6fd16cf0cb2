"""End-to-end runs of rubrik: the exact console bytes, page bytes and exit
status, written out from the program's rules."""

import datetime
import os
import re
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import POSIX, posix_only, C_LOCALE  # noqa: E402
from expected import (  # noqa: E402
    CRLF, ENGLISH_MONTHS, shown_cwd, relative_argument, table_page, table_date_pattern,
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


if __name__ == "__main__":
    harness.main()
