"""A symbolic link or a FIFO left at a slide page's path never takes the
page: nothing is written through it. Where the run may replace it (root, as
here) the page takes its place; where it may not (a user who may not write
the picture folder, another user's FIFO in a shared folder with the sticky
bit, both run through setpriv; a folder that even root may not change) the
run ends with the create failure at once, and the file the link points to,
the name a dangling link gives, or the FIFO stays as it was."""

import errno
import os
import re
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import AS_NOBODY, C_LOCALE, NOBODY, native_posix  # noqa: E402
from expected import create_failure, failure_report, lines  # noqa: E402

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

KADRUN = harness.KADRUN


@native_posix
class PageLinkTest(harness.TempDirTest):

    def setUp(self):
        super().setUp()
        # The user's own files, in a folder of theirs outside the pictures.
        os.chmod(self.dir, 0o755)
        self.home = self.path("home")
        os.mkdir(self.home)
        self.theirs = self.write(os.path.join("home", "theirs.txt"), b"their own text\n")
        self.pics = self.path("pics")
        os.mkdir(self.pics)
        self.write(os.path.join("pics", "a.jpg"))

    def snapshot(self):
        """Every entry under the test folder: links by their target, files by
        their bytes, owners and modes too."""
        found = {}
        for top, folders, files in os.walk(self.dir):
            for name in folders + files:
                full = os.path.join(top, name)
                info = os.lstat(full)
                key = os.path.relpath(full, self.dir)
                if os.path.islink(full):
                    found[key] = ("link", os.readlink(full))
                elif os.path.isfile(full):
                    with open(full, "rb") as f:
                        found[key] = (f.read(), info.st_uid, info.st_mode)
                else:
                    found[key] = ("folder", info.st_uid, info.st_mode)
        return found

    def kadrun(self, prefix=(), folder="pics"):
        # A write into a FIFO that nobody reads would never end: the bound
        # turns such a hang into a failure.
        return harness.run(KADRUN, [os.path.join(folder, "a.jpg")], prefix=prefix,
                           stdin=b"i.htm\n5\n", cwd=self.dir, extra_env=C_LOCALE,
                           timeout=20)

    def fifo_at_page_path(self, folder):
        """A FIFO of root's at the first page's path in `folder`, held open
        by a reader that never reads; gives the reader's descriptor."""
        fifo = os.path.join(folder, "ani0000.htm")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        return reader

    def assertNothingWrittenInto(self, reader):
        try:
            got = os.read(reader, 4096)  # b"": no writer left, nothing in it
        except BlockingIOError:  # a writer still holds it: nothing in it
            got = b""
        self.assertEqual(got, b"")

    def assertCreateFailureEnd(self, result, folder, error, drafted=True):
        """The run ends with the create failure of the folder's first page:
        where its draft was `drafted`, once that is written (after both
        progress lines for a.jpg), otherwise right after the first."""
        shown = os.fsencode(os.path.realpath(folder)) + b"/"
        self.assertRegex(result.stderr, failure_report(
            b"kadrun", b"EFCreateError", create_failure(shown + b"ani0000.htm") +
            os.strerror(error).encode()))
        self.assertEqual(result.status, 1)
        self.assertTrue(result.stdout.endswith(
            lines("Wykonuje zadanie...", b"--> " + shown + b"a.jpg",
                  *[b"    " + shown + b"a.jpg"] * drafted)),
            result.stdout[-200:])

    def test_a_fifo_at_the_page_path_is_replaced_by_the_page(self):
        reader = self.fifo_at_page_path(self.pics)
        result = self.kadrun()
        self.assertEqual(result.status, 0, result.stderr)
        with open(os.path.join(self.pics, "ani0000.htm"), "rb") as f:
            self.assertIn(b'<IMG SRC="a.jpg"', f.read())
        self.assertNothingWrittenInto(reader)
        self.assertEqual(sorted(os.listdir(self.pics)), ["a.jpg", "ani0000.htm"])

    @harness.needs_other_user
    def test_a_fifo_that_stays_ends_the_run_with_the_create_failure(self):
        for number, (name, prepare, prefix, leftover) in enumerate((
                # The sticky bit keeps another user's entry in its place; the
                # draft is the run's own and goes again.
                ("another user's, sticky folder", lambda f: os.chmod(f, 0o1777),
                 AS_NOBODY, 0),
                # Not even root may remove or replace a name there, nor the
                # draft made beside it.
                ("append-only folder", lambda f: harness.chattr(self, "+a", f),
                 (), 1))):
            with self.subTest(name):
                folder = "shared%d" % number
                self.write(os.path.join(folder, "a.jpg"))
                reader = self.fifo_at_page_path(self.path(folder))
                prepare(self.path(folder))
                result = self.kadrun(prefix, folder)
                self.assertCreateFailureEnd(result, self.path(folder), errno.EPERM)
                self.assertTrue(stat.S_ISFIFO(os.lstat(
                    self.path(folder, "ani0000.htm")).st_mode))
                self.assertNothingWrittenInto(reader)
                names = sorted(os.listdir(self.path(folder)))
                drafts = [n for n in names if re.fullmatch(r"ani0000_htm_\d+~", n)]
                self.assertEqual((len(drafts), sorted(set(names) - set(drafts))),
                                 (leftover, ["a.jpg", "ani0000.htm"]))

    def test_a_link_the_run_can_remove_is_replaced_by_the_page(self):
        for target in (self.theirs, os.path.join(self.home, "missing.txt")):
            with self.subTest(target=target):
                link = os.path.join(self.pics, "ani0000.htm")
                os.symlink(target, link)
                result = self.kadrun()
                self.assertEqual(result.status, 0, result.stderr)
                self.assertFalse(os.path.islink(link))
                with open(link, "rb") as f:
                    self.assertIn(b'<IMG SRC="a.jpg"', f.read())
                self.assertEqual(self.read(os.path.join("home", "theirs.txt")),
                                 b"their own text\n")
                self.assertEqual(sorted(os.listdir(self.home)), ["theirs.txt"])
                os.remove(link)

    @harness.needs_other_user
    def test_a_link_that_stays_ends_the_run_with_the_create_failure(self):
        # The user owns their folder and file but may not write the picture
        # folder, so the link cannot be unlinked. Opening through it would
        # overwrite their file, or create one in their folder.
        os.chown(self.home, NOBODY, NOBODY)
        os.chown(self.theirs, NOBODY, NOBODY)
        os.chmod(self.pics, 0o755)
        link = os.path.join(self.pics, "ani0000.htm")
        for target in (self.theirs, os.path.join(self.home, "missing.txt")):
            with self.subTest(target=target):
                os.symlink(target, link)
                before = self.snapshot()
                result = self.kadrun(AS_NOBODY)
                self.assertCreateFailureEnd(result, self.pics, errno.EACCES,
                                            drafted=False)
                self.assertEqual(self.snapshot(), before)
                os.remove(link)


if __name__ == "__main__":
    harness.main()
