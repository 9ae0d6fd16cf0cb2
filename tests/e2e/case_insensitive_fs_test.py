"""rubrik on a file system that ignores letter case but gives each spelling
of a name an identity of its own: a small exFAT image mounted through FUSE
(exfat-fuse; mkfs.exfat from exfatprogs), as a USB stick is. There an input
DANE.HTM and its page DANE.htm are one file, which the run must see.

Needs root, /dev/fuse, mkfs.exfat and mount.exfat-fuse (and a loop device
where exfat-fuse will not mount the image file itself). Where these are
missing the cases are skipped with a loud word; with CI=true they fail."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import C_LOCALE  # noqa: E402
from expected import (  # noqa: E402
    CRLF, GENERATING, lines, quoted, rubrik_progress, rubrik_refusal_end)

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

RUBRIK = harness.RUBRIK


def missing_means():
    """Why no exFAT image can be mounted here, or None when it can."""
    if os.geteuid() != 0:
        return "needs root to mount"
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing"
    for tool, package in (("mkfs.exfat", "exfatprogs"), ("mount.exfat-fuse", "exfat-fuse"),
                          ("fusermount3", "fuse3")):
        if shutil.which(tool) is None:
            return "%s is not installed (Debian package %s)" % (tool, package)
    return None


class ExfatImage:
    """A fresh 8 MiB exFAT image mounted on a folder."""

    def __init__(self):
        self.top = tempfile.mkdtemp(prefix="e2e-exfat-")
        self.image = os.path.join(self.top, "stick.img")
        self.mount = os.path.join(self.top, "stick")
        self.loop = None
        os.mkdir(self.mount)
        try:
            self.make_and_mount()
        except (OSError, RuntimeError):
            self.close()
            raise

    def make_and_mount(self):
        with open(self.image, "wb") as f:
            f.truncate(8 << 20)
        self.run(["mkfs.exfat", self.image])
        # exfat-fuse asks for a block device when run as root: the image
        # itself where it takes it, else the image through a loop device.
        if subprocess.run(["mount.exfat-fuse", self.image, self.mount],
                          capture_output=True).returncode != 0:
            if shutil.which("losetup") is None:
                raise RuntimeError("mount.exfat-fuse wants a block device and "
                                   "losetup is not installed")
            self.loop = self.run(["losetup", "--find", "--show", self.image]).strip()
            self.run(["mount.exfat-fuse", self.loop, self.mount])

    @staticmethod
    def run(argv):
        done = subprocess.run(argv, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(argv), done.stderr.strip()))
        return done.stdout

    def close(self):
        subprocess.run(["fusermount3", "-u", self.mount], capture_output=True)
        if self.loop:
            subprocess.run(["losetup", "-d", self.loop], capture_output=True)
        shutil.rmtree(self.top, ignore_errors=True)


class CaseInsensitiveFsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.stick = None
        cls.reason = None
        # Every tool is there and the mount is refused (a user namespace
        # may not mount a block device): a skip of the kind "mount".
        cls.kind = None
        if not harness.NATIVE_POSIX:
            return
        reason = missing_means()
        if reason is None:
            try:
                cls.stick = ExfatImage()
            except (OSError, RuntimeError) as error:
                reason = "no exFAT image could be mounted: %s" % error
                cls.kind = "mount"
        cls.reason = reason

    @classmethod
    def tearDownClass(cls):
        if cls.stick:
            cls.stick.close()

    def setUp(self):
        if not harness.NATIVE_POSIX:
            self.skipTest("needs a native POSIX run")
        harness.built_file(self, "RUBRIK")
        if self.reason:
            harness.skip_for_missing_means(self, "the FUSE exFAT cases: " + self.reason,
                                           self.kind)
        self.new_folder()

    def new_folder(self):
        # The driver keeps a node for every spelling it was asked about, and
        # a name removed through one spelling may then not be made again:
        # every case works in a folder of its own.
        self.dir = tempfile.mkdtemp(prefix="case-", dir=self.stick.mount)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def rubrik(self, argument):
        return harness.run(RUBRIK, [argument], stdin=b"\r\n", cwd=self.dir,
                           extra_env=C_LOCALE, timeout=30)

    def test_the_mount_ignores_case_with_an_identity_per_spelling(self):
        # What the cases below rest on; if it ever stops holding, they test
        # nothing.
        self.write("DANE.HTM", b"x")
        self.assertTrue(os.path.exists(os.path.join(self.dir, "dane.htm")))
        self.assertFalse(os.path.samefile(os.path.join(self.dir, "DANE.HTM"),
                                          os.path.join(self.dir, "DANE.htm")))

    def test_input_whose_page_is_itself_in_another_spelling_is_refused(self):
        data = b"imie#miasto\r\nAla#Krakow\r\n"
        cases = [("DANE.HTM", "DANE.HTM"), ("Dane.Htm", "Dane.Htm"),
                 ("dane.HTM", "DANE.HTM"),  # typed otherwise than stored
                 ("dane.htM", "dane.htm"),
                 # the page's own spelling stored, the input typed otherwise
                 ("DANE.htm", "DANE.HTM"), ("dane.htm", "dane.HTM")]
        for stored, argument in cases:
            with self.subTest(stored=stored, argument=argument):
                self.new_folder()
                self.write(stored, data)
                result = self.rubrik(argument)
                page = os.path.splitext(argument)[0].encode() + b".htm"
                self.assertEqual(result.status, 0)
                self.assertEqual(result.stderr, b"")
                self.assertTrue(result.stdout.endswith(
                    lines(b"Tabela HTML zostanie zapisana w pliku " + quoted(page)) +
                    rubrik_refusal_end(argument.encode())), result.stdout[-400:])
                self.assertNotIn(GENERATING, result.stdout)
                self.assertEqual(os.listdir(self.dir), [stored])
                self.assertEqual(self.read(stored), data)

    def test_other_inputs_make_their_page_there(self):
        # The page of DANE.TXT replaces an old page stored as DANE.HTM.
        self.write("DANE.TXT", b"a;b\r\n1;2\r\n")
        self.write("DANE.HTM", b"old page\r\n")
        result = self.rubrik("DANE.TXT")
        self.assertEqual(result.status, 0)
        self.assertTrue(result.stdout.endswith(CRLF + rubrik_progress(2)), result.stdout[-200:])
        self.assertEqual(sorted(os.listdir(self.dir)), ["DANE.TXT", "DANE.htm"])
        page = self.read("DANE.htm")
        self.assertTrue(page.startswith(b"<HTML>\r\n") and page.endswith(b"</HTML>\r\n"))
        self.assertIn(b"<TD>&nbsp;2&nbsp;</TD>", page)
        self.assertEqual(self.read("DANE.TXT"), b"a;b\r\n1;2\r\n")


if __name__ == "__main__":
    harness.main()
