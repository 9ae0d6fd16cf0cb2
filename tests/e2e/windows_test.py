"""The Windows build on the Windows API (under Wine, with a Polish locale:
ANSI code page 1250, OEM code page 852). Wine shows the Linux folder /a/b as
Z:\\a\\b. Programs are started through the launcher, which hands them an exact
raw command line and, where asked, a current directory."""

import datetime
import os
import re
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import KADRUN, RUBRIK, TARGET, TempDirTest, run  # noqa: E402
from expected import (  # noqa: E402
    POLISH_MONTHS, shown_folder, module_name, failure_report_pattern,
    create_failure, slide_page, table_page, table_date, kadrun_banner,
    kadrun_notes, kadrun_folders, kadrun_no_extension, kadrun_extension,
    kadrun_show_start, kadrun_show, kadrun_progress, rubrik_usage, rubrik_success,
    rubrik_page_failure_end, rubrik_refusal)

RUNS_ONLY_ON = "windows"  # harness.py: which builds run this script

LAUNCH = os.environ.get("LAUNCH", "")


def ansi(text):
    return text.encode("cp1250")


def windows_path(unix_path):
    """The path as Wine shows a Linux path to the program."""
    return "Z:" + unix_path.replace("/", "\\")


def resolution_lines(folder, ext):
    """What kadrun writes after its notes when the gallery answer is empty
    (ext given) or when there is no extension (ext None)."""
    return kadrun_folders(folder) + (
        kadrun_no_extension() if ext is None else kadrun_extension(ext))


@unittest.skipUnless(TARGET == "windows", "rules of the Windows build")
class WindowsTest(TempDirTest):

    def setUp(self):
        super().setUp()
        harness.built_file(self, "LAUNCH")
        # The folder as the program shows it (drive letter and all folded),
        # without its closing backslash: the cases add what follows.
        self.shown = shown_folder(self.dir, windows=True)[:-1]

    def _launch(self, program, command_line, folder=None, stdin=b"", **options):
        """Starts `program` through the launcher with the raw `command_line`
        and, unless None, the current directory `folder` (both UTF-8 bytes)."""
        args = [windows_path(os.path.abspath(program)).encode("utf-8").hex(),
                command_line.hex()]
        if folder is not None:
            args.append(folder.hex())
        return run(LAUNCH, args, stdin=stdin, cwd=self.dir, **options)

    def launch(self, program, command_line, stdin=b"", folder=None):
        """The command line and the folder are given in code page 1250."""
        def utf8(text):
            return text.decode("cp1250").encode("utf-8")
        return self._launch(program, utf8(command_line),
                            None if folder is None else utf8(folder), stdin)

    def kadrun(self, command_line, stdin=b"", folder=None):
        return self.launch(KADRUN, command_line, stdin, folder)

    def after_notes(self, result):
        """What follows the banner and the notes, which every run shows
        first."""
        opening = kadrun_banner() + kadrun_notes()
        self.assertEqual(result.stdout[:len(opening)], opening)
        return result.stdout[len(opening):]


class ArgumentTest(WindowsTest):

    def test_argument_resolution(self):
        # argument -> folder shown (CWD: the current one), extension
        cases = [
            (b"A.JPG", b"CWD\\", b".jpg"),
            (b"Sub.Dir\\Pic.Jpeg", b"CWD\\sub.dir\\", b".jpeg"),
            (b"sub/x.jpg", b"CWD\\sub/", b".jpg"),  # "/" separates, and stays
            (b"\\\\Server\\Share\\a.gif", b"\\\\server\\share\\", b".gif"),
            (b"c:x.png", b"CWD\\c:", b".png"),  # drive-relative: not absolute
            (b'"  C:\\Foto\\*.BMP\t"', b"c:\\foto\\", b".bmp"),
            (b"C:\\Foto.Dir\\Pic", b"c:\\foto.dir\\", None),
            (b"C:\\Foto\\pic.jpg\\", b"c:\\foto\\pic.jpg\\", None),
        ]
        for argument, folder, ext in cases:
            with self.subTest(argument=argument):
                result = self.kadrun(b"kadrun.exe " + argument)
                self.assertEqual(result.status, 0, result.stderr)
                folder = folder.replace(b"CWD", self.shown)
                self.assertEqual(self.after_notes(result),
                                 resolution_lines(folder, ext))

    def test_command_line_splitting(self):
        # raw command line -> folder after the current one, extension
        cases = [
            (b'kadrun.exe "" "Sub Dir\\A.JPG"', b"\\sub dir\\", b".jpg"),
            (b'kadrun.exe "" ""  q.png extra.jpg', b"\\", b".png"),
            (b'"C:\\Program Files\\kadrun.exe" x.gif', b"\\", b".gif"),
            (b'kadrun.exe "x\\"y.tif', b"\\x\\", b".tif"),  # no escapes
            (b'kadrun.exe a"b c"\\d"e f".bmp', b"\\ab c\\", b".bmp"),
            (b'kadrun.exe\t"open ended\\a.jpg', b"\\open ended\\", b".jpg"),
            (b"kadrun.exe", b"\\", None),
            (b'kadrun.exe ""', b"\\", None),
            (b'kadrun.exe "  " y.png', b"\\", None),  # blanks are an argument
        ]
        for command_line, below, ext in cases:
            with self.subTest(command_line=command_line):
                result = self.kadrun(command_line)
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(self.after_notes(result),
                                 resolution_lines(self.shown + below, ext))

    def test_drive_root_gives_two_backslashes(self):
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        devices = os.path.join(prefix, "dosdevices")
        free = [d for d in "yxwvu"
                if not os.path.lexists(os.path.join(devices, d + ":"))]
        if not os.path.isdir(devices) or not free:
            harness.skip_for_missing_means(self, "no free drive letter in the Wine prefix")
        drive = os.path.join(devices, free[0] + ":")
        os.symlink(self.dir, drive)
        self.addCleanup(os.remove, drive)
        self.write("a.jpg")

        result = self.kadrun(b"kadrun.exe A.JPG", b"g.htm\r\n2\r\n",
                             folder=free[0].upper().encode() + b":\\")
        root = free[0].encode() + b":\\\\"
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(result.stdout, kadrun_show(root, b".jpg", [b"a.jpg"]))
        self.assertIn(b"URL=ani0000.htm", self.read("ani0000.htm"))


class FolderSearchTest(WindowsTest):

    def test_found_names_kept_as_found_in_search_order(self):
        for name in ["c.jpg", "B.JPG", "a.jpg", "\u017b\u00d3\u0141W.JPG",
                     ".hidden.jpg", "other.png"]:
            self.write(name)
        os.mkdir(self.path("folder.jpg"))

        result = self.kadrun(b"kadrun.exe Any.Jpg", b"g.htm\r\n2\r\n")
        self.assertEqual(result.status, 0, result.stderr)
        # The search's order, which ignores case, with each name's own case.
        found = [b".hidden.jpg", b"a.jpg", b"B.JPG", b"c.jpg",
                 ansi("\u017b\u00d3\u0141W.JPG")]
        self.assertEqual(result.stdout, kadrun_show(self.shown + b"\\", b".jpg", found))
        self.assertIn(b"URL=ani0000.htm", self.read("ani0004.htm"))

    def test_picture_name_reaches_the_page_as_utf8(self):
        self.write("\u0141\u00d3D\u0179 #1.JPG")
        before = datetime.date.today()
        result = self.kadrun(b"kadrun.exe x.jpg", b"g.htm\r\n2\r\n")
        after = datetime.date.today()
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(result.stdout, kadrun_show(
            self.shown + b"\\", b".jpg", [ansi("\u0141\u00d3D\u0179 #1.JPG")]))
        utf8 = "\u0141\u00d3D\u0179".encode("utf-8")
        self.assertIn(self.read("ani0000.htm"), [
            slide_page(b"2", b"ani0000.htm", b"%C5%81%C3%93D%C5%B9%20%231.JPG",
                       utf8 + b" #1.JPG", b"g.htm", b"1", b"1", d)
            for d in {before, after}])


class FailureReportTest(WindowsTest):

    def test_report_names_module_and_is_converted_to_oem(self):
        folder = "Zdj\u0119cia \u0105\u0107\u0119\u0142"
        self.write(os.path.join(folder, "a.jpg"))
        os.mkdir(self.path(folder, "ani0000.htm"))  # the page cannot be made
        picture = windows_path(self.path(folder, "A.JPG"))

        result = self.kadrun(b'kadrun.exe "' + ansi(picture) + b'"',
                             b"g.htm\r\n2\r\n")
        self.assertEqual(result.status, 1)
        page = windows_path(self.path(folder)).lower() + "\\ani0000.htm"
        self.assertRegex(result.stderr, failure_report_pattern(
            module_name(b"kadrun", windows=True), b"EFCreateError",
            re.escape(create_failure(page.encode("cp852"))) + rb"[^\r\n]*\."))
        # Standard output stays in the ANSI code page; the page's draft was
        # written, and the folder refused its place.
        shown = shown_folder(self.path(folder), windows=True)
        self.assertEqual(result.stdout, kadrun_show_start(shown, b".jpg", 1) +
                         kadrun_progress(shown, b"a.jpg"))


def make_far_file(folder, data):
    """A file whose full path is longer than the host's PATH_MAX, and a link
    `mid` in `folder` halfway down to it: the relative path from `folder`
    through `mid` to the file (short enough for one symbolic link)."""
    names = ["D%02d" % k + "y" * 240 for k in range(20)]
    fd = os.open(folder, os.O_RDONLY)
    os.mkdir("far", dir_fd=fd)
    for name in ["far"] + names:
        if name != "far":
            os.mkdir(name, dir_fd=fd)
        below = os.open(name, os.O_RDONLY, dir_fd=fd)
        os.close(fd)
        fd = below
    out = os.open("theirs.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.write(out, data)
    os.close(out)
    os.close(fd)
    os.symlink("far/" + "/".join(names[:10]), os.path.join(folder, "mid"))
    return "mid/" + "/".join(names[10:]) + "/theirs.txt"


def swap_in(link_target, path):
    """Puts a symbolic link to `link_target` at `path` in one step."""
    temporary = path + ".swap"
    os.symlink(link_target, temporary)
    os.rename(temporary, path)


class LinkAtPagePathTest(WindowsTest):
    """A link of the host's file system stands at a page's path, leading to
    a file of the user's outside the folder, or to nowhere there, or to a
    file whose full path is too long for Wine to tell where the link leads.
    Wine follows such links whatever the open asks, and deletes what one
    leads to: nothing outside the folder may be emptied, deleted or created.
    A slide page renamed over the link replaces the link itself; table page
    lines are lost rather than written through it. In a folder the run may
    write and in an append-only one (where even root may not unlink or
    rename)."""

    THEIRS = b"their own text\r\n"

    def setUp(self):
        super().setUp()
        self.write(os.path.join("home", "theirs.txt"), self.THEIRS)
        far = make_far_file(self.dir, self.THEIRS)
        self.targets = ("../home/theirs.txt", "../home/missing.htm", "../" + far)
        self.far = self.path(far)

    def outside(self):
        """Every file outside the test's folders, by name (a deleted one is
        missing)."""
        files = {name: self.read(os.path.join("home", name))
                 for name in os.listdir(self.path("home"))}
        with open(self.far, "rb") as f:
            files["far"] = f.read()
        return files

    def cases(self, page):
        """The Windows path of the subtest's folder, for every target and
        folder kind, each with the link in place."""
        for number, (target, locked) in enumerate(
                (t, lock) for t in self.targets for lock in (False, True)):
            with self.subTest(target=target[:20], append_only=locked):
                folder = "pics%d" % number
                self.write(os.path.join(folder, "a.jpg"))
                self.write(os.path.join(folder, "dane.txt"), b"a;b\r\n1;2\r\n")
                os.symlink(target, self.path(folder, page))
                if locked:
                    harness.chattr(self, "+a", self.path(folder))
                yield windows_path(self.path(folder)), locked

    def test_kadrun_replaces_the_link_or_ends_with_the_create_failure(self):
        before = self.outside()
        for shown, locked in self.cases("ani0000.htm"):
            result = self.kadrun(b'kadrun.exe "' + ansi(shown + "\\a.jpg") + b'"',
                                 b"g.htm\r\n2\r\n")
            page = shown.lower() + "\\ani0000.htm"
            unix_page = os.path.join(shown[2:].replace("\\", "/"), "ani0000.htm")
            if locked:
                self.assertEqual(result.status, 1, result.stdout[-300:])
                self.assertRegex(result.stderr, failure_report_pattern(
                    module_name(b"kadrun", windows=True), b"EFCreateError",
                    re.escape(create_failure(page.encode("cp852"))) + rb"[^\r\n]*\."))
                self.assertTrue(os.path.islink(unix_page))
            else:
                self.assertEqual(result.status, 0, result.stderr)
                self.assertFalse(os.path.islink(unix_page))
                with open(unix_page, "rb") as f:
                    self.assertIn(b'<IMG SRC="a.jpg"', f.read())
            self.assertEqual(self.outside(), before)

    def test_rubrik_loses_the_page_rather_than_write_through_the_link(self):
        before = self.outside()
        for shown, _ in self.cases("dane.htm"):
            result = self.launch(RUBRIK, b'rubrik.exe "' + ansi(shown + "\\dane.txt") + b'"')
            self.assertEqual(result.status, 1, result.stdout[-300:])
            page = shown.lower() + "\\dane.htm"
            self.assertTrue(result.stdout.endswith(
                rubrik_page_failure_end(ansi(page), 2)), result.stdout[-300:])
            self.assertEqual(self.outside(), before)

    def test_a_link_put_in_the_pages_place_while_rubrik_runs_takes_no_line(self):
        rows = 1000
        for target in ("../home/theirs.txt", "../home/missing.htm"):
            with self.subTest(target=target):
                before = self.outside()
                folder = self.path("run%d" % len(before))
                self.write(os.path.join(folder, "dane.txt"),
                           b"a;b\r\n" + b"1;2\r\n" * (rows - 1))
                args = [windows_path(os.path.abspath(RUBRIK)).encode("utf-8").hex(),
                        b"rubrik.exe dane.txt".hex(), windows_path(folder).encode("utf-8").hex()]
                with subprocess.Popen(harness.RUNNER + [LAUNCH] + args, cwd=self.dir,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE) as proc:
                    shown = b""
                    # Some rows into the table, the page is swapped for the link.
                    while not re.search(rb"czekac\.{10}", shown):
                        data = proc.stdout.read1(4096)
                        self.assertTrue(data, shown[-300:])
                        shown += data
                    swap_in(target, os.path.join(folder, "dane.htm"))
                    shown += proc.stdout.read()
                    status = proc.wait(timeout=120)
                self.assertEqual(status, 1, shown[-300:])
                self.assertTrue(shown.endswith(rubrik_page_failure_end(b"dane.htm", rows)),
                                shown[-300:])
                self.assertEqual(self.outside(), before)

    def test_a_page_swapped_for_a_link_as_it_is_deleted_leaves_the_target(self):
        # The old page and a link to their file take turns at the page's path
        # while rubrik deletes the old page, run after run.
        self.write(os.path.join("pics", "dane.txt"), b"a;b\r\n1;2\r\n")
        page = self.path("pics", "dane.htm")
        stop = threading.Event()

        def swap():
            while not stop.is_set():
                swap_in("../home/theirs.txt", page)
                with open(page + ".old", "wb") as f:
                    f.write(b"old page\r\n")
                os.rename(page + ".old", page)

        swapper = threading.Thread(target=swap)
        swapper.start()
        try:
            for _ in range(int(os.environ.get("SWAPS", "30"))):
                self.launch(RUBRIK, b"rubrik.exe dane.txt",
                            folder=ansi(windows_path(self.path("pics"))))
                self.assertEqual(self.outside().get("theirs.txt"), self.THEIRS)
        finally:
            stop.set()
            swapper.join()


class TableTest(WindowsTest):

    def rubrik(self, command_line):
        return self.launch(RUBRIK, command_line)

    def test_polish_capitals_are_folded(self):
        self.write("\u0141\u00d3D\u0179.TXT", b"a;b\r\n1;2\r\n")
        result = self.rubrik(b"rubrik.exe " + ansi("\u0141\u00d3D\u0179.TXT"))
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(result.stdout, rubrik_success(
            self.shown + b"\\", ansi("\u0142\u00f3d\u017a.txt"), b";", 2,
            ansi("\u0142\u00f3d\u017a.htm"), 2))
        self.assertIn("\u0142\u00f3d\u017a.htm", os.listdir(self.dir))

    def test_date_line_has_the_locale_month_name(self):
        self.write("dane.txt", b"a;b\r\n")
        before = datetime.date.today()
        result = self.rubrik(b"rubrik.exe dane.txt")
        after = datetime.date.today()
        self.assertEqual(result.status, 0, result.stderr)
        self.assertIn(self.read("dane.htm"), [
            table_page([[b"a", b"b"]], table_date(d, POLISH_MONTHS))
            for d in {before, after}])

    def test_a_page_in_a_stream_of_the_input_is_refused(self):
        # "x.txt:s" names a stream of x.txt on NTFS (under Wine, a plain
        # name): its page "x.txt:s.htm" would hide inside x.txt. Refused as
        # a page that would be the input is, before anything is written.
        self.write("x.txt:s", b"a;b\r\n1;2\r\n")
        for given in (b"x.txt:s", ansi(self.shown.decode("cp1250") + "\\x.txt:s")):
            with self.subTest(given=given):
                result = self.rubrik(b"rubrik.exe " + given)
                self.assertEqual(result.status, 0, result.stderr)
                shown = given.lower()
                self.assertEqual(result.stdout, rubrik_refusal(
                    self.shown + b"\\", shown, b";", 2, shown + b".htm"))
                self.assertEqual(os.listdir(self.dir), ["x.txt:s"])

    def test_usage_end(self):
        os.mkdir(self.path("dane.txt"))  # a folder is no input file
        result = self.rubrik(b'rubrik.exe "" dane.txt')
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(result.stdout, rubrik_usage())


if __name__ == "__main__":
    harness.main()
