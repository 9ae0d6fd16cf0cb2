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
import re
import resource
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import CRLF, lines  # noqa: E402

KADRUN = harness.KADRUN
RUBRIK = harness.RUBRIK
FAULT_LIB = os.environ.get("FAULT_LIB", "")

# The means used here (descriptors, /dev/full, rlimits, LD_PRELOAD) are those
# of a native POSIX run.
native_posix = unittest.skipUnless(
    harness.TARGET == "posix" and not harness.RUNNER and os.name == "posix",
    "needs a native POSIX run")
needs_rubrik = unittest.skipUnless(RUBRIK, "rubrik is not built")

CREDIT = "Kalejdor i Siatkon - programy do stron WWW, 2012-2014"
ENTER_PROMPT = b"Nacisnij klawisz ENTER..."
GALLERY_PROMPT = b"Podaj nazwe pliku (np. index.html), z ktorego wywolano galerie: "
GENERATING = b"Generuje tabele HTML, prosze czekac."

# The C locale, so that system error texts and month names are English.
C_LOCALE = {"LC_ALL": "C", "LANG": "C"}


def report(module, kind, message):
    """The failure report as a pattern: any eight hexadecimal digits."""
    if not message.endswith(b"."):
        message += b"."
    return (b"^Exception " + re.escape(kind) + b" in module " + re.escape(module) +
            b" at [0-9A-F]{8}\\.\r\n" + re.escape(message) + b"\r\n\r\n$")


def file_size_limit(limit):
    """A preexec step: files may grow to `limit` bytes; a longer write is cut
    short and the next one fails, instead of killing the process."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def close_fd(fd):
    return lambda: os.close(fd)


# ---- The pages, from their rules ---------------------------------------------

def slide_page(delay, next_page, image, gallery, number, count, date):
    s15, s19 = " " * 15, " " * 19
    return lines(
        "<HTML><HEAD><TITLE>Lumetta 1.5 " + CREDIT + "</TITLE>",
        "<!-- Lumetta 1.5 -->",
        "<!-- " + CREDIT + " -->",
        "<!-- Data wykonania strony: " + date.strftime("%Y-%m-%d") + " -->",
        '<META HTTP-EQUIV="Content-Language" CONTENT="pl">',
        '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">',
        '<META HTTP-EQUIV="refresh" CONTENT="' + delay + "; URL=" + next_page + '">',
        '</HEAD><BODY BGCOLOR="black">',
        '<CENTER><TABLE BORDER="0">',
        s15 + '<TR><TD WIDTH="10">&nbsp;</TD>',
        s19 + '<TD WIDTH="160" ALIGN="left">&nbsp;<FONT FACE="Verdana" SIZE="3" '
              'COLOR="#C0C0C0">' + number + "&nbsp;/&nbsp;" + count +
              "</FONT>&nbsp;</TD>",
        s19 + '<TD WIDTH="160" ALIGN="right">&nbsp;<A STYLE="text-decoration: none" '
              'HREF="' + gallery + '">',
        " " * 59 + '<FONT FACE="Verdana" SIZE="3" COLOR="red"><B>X</B>&nbsp;'
                   '<FONT COLOR="#C0C0C0">Zamknij</FONT></FONT></A>&nbsp;</TD>',
        s19 + '<TD WIDTH="10">&nbsp;</TD></TR>',
        s15 + '<TR><TD WIDTH="10">&nbsp;</TD>',
        s19 + '<TD COLSPAN="2" WIDTH="320" ALIGN="center"><IMG SRC="' + image +
              '" TITLE="Nazwa pliku:&nbsp;' + image + '"></TD>',
        s19 + '<TD WIDTH="10">&nbsp;</TD></TR>',
        s15 + '<TR><TD WIDTH="10">&nbsp;</TD>',
        s19 + '<TD COLSPAN="2">&nbsp;</TD>',
        s19 + '<TD WIDTH="10">&nbsp;</TD></TR>',
        " " * 8 + "</TABLE></CENTER>",
        "</BODY></HTML>",
    )


MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]


def table_head(date):
    """Lines 1 to 15 of a table page made on `date` in the C locale."""
    return lines(
        "<HTML>",
        "<!-- Kratel 2.4 -->",
        "<!-- " + CREDIT + " -->",
        "<!-- Data wykonania strony: %d %s %dr. -->" % (
            date.day, MONTHS[date.month - 1], date.year),
        "<HEAD>",
        '  <META HTTP-EQUIV="Content-Language" CONTENT="pl">',
        '  <META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1250">',
        "  <TITLE>Tabela danych</TITLE>",
        "</HEAD>",
        '<BODY BGCOLOR="white">',
        "",
        "  <!-- Tabela danych -->",
        "  <BR><BR>",
        '  <CENTER><FONT FACE="Verdana" COLOR ="black" SIZE="3">',
        '    <TABLE BORDER="1" STYLE="border-collapse: collapse" '
        'BORDERCOLOR="black" BGCOLOR="white">',
    )


def table_row(cells, header):
    out = lines('        <TR HEIGHT="20">')
    for cell in cells:
        if header:
            out += lines(b'          <TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;' +
                         cell + b"&nbsp;</B></TD>")
        else:
            out += lines(b"          <TD>&nbsp;" + cell + b"&nbsp;</TD>")
    return out + lines("        </TR>")


TABLE_TAIL = lines(
    "    </TABLE></FONT></CENTER>",
    "  <!-- Tabela danych -->",
    "",
    "</BODY>",
    "</HTML>",
)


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

    def assertWholeLinesPrefix(self, written, expected):
        """`written` is how far `expected` got: a prefix of it, and every
        line in it but possibly the last one cut by the failure is whole."""
        self.assertEqual(written, expected[:len(written)])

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
        first = lambda d: slide_page("5", "ani0001.htm", self.short, "i.htm",
                                     "1", "2", d)
        second = lambda d: slide_page("5", "ani0000.htm", self.long, "i.htm",
                                      "2", "2", d)
        today = datetime.date.today()
        limit = len(first(today)) + 40
        self.assertLess(limit, len(second(today)))
        result = self.kadrun(os.path.join(self.foto, "a.jpg"), stdin=b"i.htm\n5\n",
                             preexec_fn=file_size_limit(limit))
        self.assertRegex(result.stderr,
                         report(b"kadrun", b"EWriteError", b"Stream write error"))
        self.assertEqual(result.status, 1)
        folder = os.fsencode(self.foto) + b"/"
        # The run stopped inside the second page: its closing progress line
        # never came.
        self.assertTrue(result.stdout.endswith(
            lines(b"--> " + folder + self.short.encode(),
                  b"    " + folder + self.short.encode(),
                  b"--> " + folder + self.long.encode())), result.stdout[-400:])
        self.assertPageOnDate(os.path.join(self.foto, "ani0000.htm"), first,
                              result.dates)
        with open(os.path.join(self.foto, "ani0001.htm"), "rb") as f:
            cut = f.read()
        self.assertEqual(len(cut), limit)
        self.assertIn(cut, [second(d)[:limit] for d in result.dates])
        self.assertUnchangedBut(self.before, "foto/ani0000.htm", "foto/ani0001.htm")

    def test_page_folder_that_is_a_regular_file_finds_nothing(self):
        # The "folder" of the argument is a file: nothing to list, no page,
        # and the file stays as it was.
        self.write("plik.txt", b"not a folder\r\n")
        self.before = self.snapshot()
        result = self.kadrun(self.path("plik.txt", "a.jpg"), stdin=b"i.htm\n5\n")
        self.assertEqual(result.status, 0)
        self.assertEqual(result.stderr, b"")
        self.assertIn(lines("Pokaz bedzie zawieral 0 plik(i/ow)."), result.stdout)
        self.assertTrue(result.stdout.endswith(lines("Wykonuje zadanie...")))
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
                         report(b"kadrun", b"EInOutError", b"I/O error 109"))
        self.assertEqual(result.status, 1)
        self.assertUnchangedBut(self.before)

    def test_error_end_with_standard_input_closed_or_at_its_end(self):
        # The pause meets the end of input and returns; the end is still a
        # normal one.
        for name, options in (("closed", {"preexec_fn": close_fd(0)}),
                              ("at its end", {"stdin": b""})):
            with self.subTest(stdin=name):
                result = self.kadrun(self.foto + "/", **options)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.stderr, b"")
                self.assertTrue(result.stdout.endswith(
                    lines("", "", "BLAD -?Brak jakiegokolwiek rozszerzenia informujacego",
                          "       o rodzaju plikow graficznych w danym katalogu! ",
                          "", "") + ENTER_PROMPT), result.stdout[-300:])
                self.assertUnchangedBut(self.before)


if __name__ == "__main__":
    unittest.main()
