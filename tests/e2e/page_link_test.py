"""A symbolic link left at a slide page's path never leads the page out of
its folder. Where the link can be removed (root, as here) the page replaces
it; where it cannot (a user who may not write the picture folder, run through
setpriv) the run ends with the create failure, and the file the link points
to, or the name a dangling link gives, stays as it was."""

import errno
import os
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

    def kadrun(self, prefix=()):
        return harness.run(KADRUN, [os.path.join("pics", "a.jpg")], prefix=prefix,
                           stdin=b"i.htm\n5\n", cwd=self.dir, extra_env=C_LOCALE)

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
                folder = os.fsencode(os.path.realpath(self.pics)) + b"/"
                self.assertRegex(result.stderr, failure_report(
                    b"kadrun", b"EFCreateError", create_failure(folder + b"ani0000.htm") +
                    os.strerror(errno.ELOOP).encode()))
                self.assertEqual(result.status, 1)
                self.assertTrue(result.stdout.endswith(
                    lines("Wykonuje zadanie...", b"--> " + folder + b"a.jpg")),
                    result.stdout[-200:])
                self.assertEqual(self.snapshot(), before)
                os.remove(link)


if __name__ == "__main__":
    harness.main()
