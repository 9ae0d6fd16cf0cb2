"""kadrun with picture names as they come in old photo folders: a name is
used exactly as found (never trimmed, so " dup.jpg" and "dup.jpg" stay two
pictures), the progress lines show it so, and each page names its own
picture in the source and the tooltip of its IMG line."""

import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import POSIX, posix_only  # noqa: E402
from expected import (  # noqa: E402
    CRLF, lines, shown_cwd, slide_page, image_source, image_title)

KADRUN = harness.KADRUN


def image_line(name):
    """Line 16 of the page of the picture `name` (its utf-8 bytes)."""
    page = slide_page(b"2", b"ani0000.htm", image_source(name), image_title(name),
                      b"i.htm", b"1", b"1", datetime.date.today())
    return page.split(CRLF)[15]


class NamesTest(harness.TempDirTest):

    def make(self, names):
        for name in names:
            with open(os.path.join(os.fsencode(self.dir), name), "wb"):
                pass

    def show(self, names):
        """Runs kadrun on the folder's *.jpg; checks the run and gives the
        names in the order of the progress lines."""
        result = harness.run(KADRUN, ["x.jpg"], stdin=b"i.htm\n2\n", cwd=self.dir)
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        folder = shown_cwd(self.dir)
        self.assertIn(lines("Pokaz bedzie zawieral %d plik(i/ow)." % len(names)),
                      result.stdout)
        tail = result.stdout.split(lines("Wykonuje zadanie..."), 1)[1]
        progress = tail.split(CRLF)
        self.assertEqual(progress.pop(), b"")
        # Each picture: "--> " and "    " before the same folder and name.
        self.assertEqual(len(progress), 2 * len(names), tail)
        shown = []
        for arrow, done in zip(progress[::2], progress[1::2]):
            self.assertTrue(arrow.startswith(b"--> " + folder), arrow)
            self.assertEqual(done, b"    " + arrow[4:])
            shown.append(arrow[4 + len(folder):])
        self.assertEqual(sorted(shown), sorted(names))
        return shown

    def assertPagesName(self, shown):
        for i, name in enumerate(shown):
            with open(self.path("ani%04d.htm" % i), "rb") as f:
                page = f.read().split(CRLF)
            self.assertEqual(len(page), 23)  # 22 lines, each ended
            self.assertEqual(page[15], image_line(name), name)

    def test_names_with_leading_blanks_are_kept(self):
        # Trimmed, " dup.jpg" would show dup.jpg twice and "  lead.jpg" a
        # picture that does not exist.
        names = [b" dup.jpg", b"dup.jpg", b"  lead.jpg", b"Mid  Blank.jpg"]
        self.make(names)
        shown = self.show(names)
        if POSIX:
            self.assertEqual(shown, [b"  lead.jpg", b" dup.jpg", b"dup.jpg",
                                     b"Mid  Blank.jpg"])
        self.assertPagesName(shown)

    @posix_only
    def test_blanks_and_control_bytes_anywhere_in_a_name_are_kept(self):
        # "de<TAB>coy.jpg" beside the decoy it would be read as, Latin-2
        # bytes, a scheme-like start, a reference-like run and a backslash.
        names = [b"\tlead-tab.jpg", b"de\tcoy.jpg", b"decoy.jpg", b"new\nline.jpg",
                 b"car\rriage.jpg", b"\x01ctl.jpg", b"trail .jpg", b"\xb1\xea.jpg",
                 b"x&amp;y.jpg", b"IMG:2020.jpg", b"bs\\in.jpg"]
        self.make(names)
        shown = self.show(names)
        self.assertPagesName(shown)


if __name__ == "__main__":
    harness.main()
