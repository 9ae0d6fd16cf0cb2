"""The Windows build with names and folders beyond the ANSI code page, the
path forms of Windows (forward slashes, the current drive, network paths,
"\\\\?\\"), folders deeper than MAX_PATH, a real console window and the
short 8.3 names, under Wine with a Polish locale. Command lines go to the
programs in UTF-8 through the launcher; redirected output comes back in code
page 1250."""

import concurrent.futures
import os
import pty
import re
import select
import shutil
import signal
import sys
import time
import tty
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import KADRUN, RUBRIK, RUNNER  # noqa: E402
from expected import (  # noqa: E402
    failure_report_pattern, kadrun_folders, kadrun_progress, lines, rubrik_usage_end)
from windows_test import WindowsTest, windows_path  # noqa: E402

RUNS_ONLY_ON = "windows"  # harness.py: which builds run this script

ANSWERS = b"g.htm\r\n60\r\n"
# How Windows ends a process on Ctrl-C; Wine shows its low byte as the status.
STATUS_CONTROL_C_EXIT = 0xC000013A


def utf8_page_sources(page):
    """The picture name a slide page's IMG SRC value names (it is
    percent-encoded UTF-8), as text."""
    match = re.search(rb'<IMG SRC="([^"]*)"', page)
    return urllib.parse.unquote_to_bytes(match.group(1)).decode("utf-8")


def href(page):
    return re.search(rb'HREF="([^"]*)"', page).group(1)


class WindowsNamesTest(WindowsTest):

    def launch_text(self, program, *arguments, stdin=ANSWERS, folder=None):
        """Starts `program` with a command line of its name and `arguments`
        (each quoted), given as text; `folder` is the current directory."""
        command_line = " ".join(['"%s"' % os.path.basename(program)]
                                + ['"%s"' % a for a in arguments])
        return self._launch(program, command_line.encode("utf-8"),
                            None if folder is None else windows_path(folder).encode("utf-8"),
                            stdin)

    def pictures(self, folder, names):
        for k, name in enumerate(names):
            self.write(os.path.join(folder, name), b"picture %d" % k)

    def page(self, folder, number):
        return self.read(os.path.join(folder, "ani%04d.htm" % number))

    def shown_count(self, result):
        match = re.search(rb"Pokaz bedzie zawieral (\d+) plik\(i/ow\)\.\r\n",
                          result.stdout)
        return int(match.group(1)) if match else None

    def sources(self, folder, count):
        return sorted(utf8_page_sources(self.page(folder, i))
                      for i in range(count))


class UnicodeNamesTest(WindowsNamesTest):

    FOLDER = "\u0444\u043e\u0442\u043e \u03b5\u03bb\u03bb\u03ac\u03b4\u03b1 \u65e5\u672c \U0001F4F7"
    NAMES = ["\u043a\u043e\u0442.jpg", "\u0434\u043e\u043c.jpg",  # both ???.jpg in 1250
             "espa\u00f1a.jpg", "\u03b6\u03ce\u03bf.jpg", "\u732b.jpg",
             "\U0001F408.jpg", "\u017c\u00f3\u0142w.jpg", "\u00d1AND\u00da.JPG"]

    def test_every_name_is_found_and_reaches_its_page(self):
        self.pictures(self.FOLDER, self.NAMES)
        self.write(os.path.join(self.FOLDER, "\u043a\u043e\u0442.png"))
        argument = windows_path(self.path(self.FOLDER, "\u0445.JPG"))
        result = self.launch_text(KADRUN, argument)
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(self.shown_count(result), len(self.NAMES))
        # Found names are used as found, capitals beyond ASCII too.
        expected = sorted(self.NAMES)
        self.assertEqual(self.sources(self.FOLDER, len(self.NAMES)), expected)
        self.assertIn(b"URL=ani0000.htm", self.page(self.FOLDER, len(self.NAMES) - 1))
        # Redirected output is in code page 1250: its own letters stay.
        self.assertIn("\\\u017c\u00f3\u0142w.jpg\r\n".encode("cp1250"), result.stdout)

    def test_rubrik_reads_and_writes_beside_a_cyrillic_input(self):
        data = "\u0438\u043c\u044f;\u00f1\r\n1;\u03b6\r\n".encode("utf-8")
        self.write(os.path.join(self.FOLDER, "\u0434\u0430\u043d\u043d\u044b\u0435.TXT"), data)
        for argument in ["\u0414\u0430\u043d\u043d\u044b\u0435.txt",
                         windows_path(self.path(self.FOLDER, "\u0434\u0430\u043d\u043d\u044b\u0435.txt"))]:
            with self.subTest(argument=argument):
                result = self.launch_text(RUBRIK, argument, stdin=b"",
                                          folder=self.path(self.FOLDER))
                self.assertEqual(result.status, 0, result.stderr)
                self.assertTrue(result.stdout.endswith(b"prosze czekac..."))
                page = self.read(os.path.join(self.FOLDER,
                                              "\u0434\u0430\u043d\u043d\u044b\u0435.htm"))
                # Cells are the input's own bytes.
                self.assertIn(b"<B>&nbsp;" + "\u0438\u043c\u044f".encode("utf-8")
                              + b"&nbsp;</B>", page)
                self.assertIn(b"<TD>&nbsp;" + "\u03b6".encode("utf-8") + b"&nbsp;</TD>",
                              page)


class RedirectedInputTest(WindowsNamesTest):

    def test_answers_in_the_ansi_code_page_reach_the_page_as_utf8(self):
        self.write("a.jpg")
        cases = [
            ("galeria_\u0142\u00f3d\u017a.html".encode("cp1250") + b"\r\n1\r\n",
             "galeria_\u0142\u00f3d\u017a.html".encode("utf-8")),
            (b"g.htm\x1aignored\r\n1\r\n", b"g.htm"),  # byte 26 ends the text
        ]
        for stdin, gallery in cases:
            with self.subTest(stdin=stdin):
                result = self.kadrun(b"kadrun.exe a.jpg", stdin)
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(href(self.read("ani0000.htm")), gallery)


class PathFormsTest(WindowsNamesTest):

    def setUp(self):
        super().setUp()
        self.pictures("sub", ["a.jpg", "b.jpg"])
        self.write("c.jpg")
        self.write("ani0000.htm", b"old")  # a page of the folder above
        self.win = windows_path(self.dir)

    def check_show(self, result, shown):
        self.assertEqual(result.status, 0, result.stderr)
        out = self.after_notes(result)
        folder = shown.encode("cp1250")
        self.assertIn(kadrun_folders(folder), out)
        self.assertTrue(out.endswith(
            lines("Wykonuje zadanie...") + kadrun_progress(folder, b"a.jpg") +
            kadrun_progress(folder, b"b.jpg")), out)
        self.assertIn(b"URL=ani0001.htm", self.read("sub/ani0000.htm"))
        self.assertEqual(self.read("ani0000.htm"), b"old")
        for name in ("ani0000.htm", "ani0001.htm"):
            os.remove(self.path("sub", name))

    def test_every_form_names_the_folder_and_is_shown_as_given(self):
        below = self.win[2:]  # "\tmp\e2e-..." without the drive
        cases = [
            (self.win + "\\sub\\X.JPG", self.win.lower() + "\\sub\\"),
            (self.win.replace("\\", "/") + "/sub/x.jpg", self.win.lower().replace("\\", "/") + "/sub/"),
            (self.win + "\\sub/x.jpg", self.win.lower() + "\\sub/"),
            ("sub/x.jpg", self.win.lower() + "\\sub/"),
            (below + "\\Sub\\x.jpg", "z:" + below.lower() + "\\sub\\"),
            (below.replace("\\", "/") + "/sub/x.jpg", "z:" + below.lower().replace("\\", "/") + "/sub/"),
            ("\\\\?\\" + self.win + "\\sub\\x.jpg", "\\\\?\\" + self.win.lower() + "\\sub\\"),
        ]
        for argument, shown in cases:
            with self.subTest(argument=argument):
                self.check_show(self.launch_text(KADRUN, argument), shown)

    def test_network_path(self):
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        unc = os.path.join(prefix, "dosdevices", "unc")
        if not os.path.isdir(os.path.join(prefix, "dosdevices")):
            harness.skip_for_missing_means(self, "no Wine prefix at %s" % prefix)
        os.makedirs(unc, exist_ok=True)
        server = "nas%d" % os.getpid()
        os.symlink(self.dir, os.path.join(unc, server))
        self.addCleanup(os.remove, os.path.join(unc, server))

        self.check_show(self.launch_text(KADRUN, "\\\\%s\\Sub\\a.jpg" % server),
                        "\\\\%s\\sub\\" % server)
        self.write("sub/dane.txt", b"a;b\r\n1;2\r\n")
        result = self.launch_text(RUBRIK, "\\\\%s\\sub\\dane.txt" % server, stdin=b"")
        self.assertEqual(result.status, 0, result.stderr)
        self.assertIn(b'"\\\\' + server.encode() + b'\\sub\\dane.htm".', result.stdout)
        self.assertIn(b"<TD>&nbsp;2&nbsp;</TD>", self.read("sub/dane.htm"))

    def test_rubrik_page_beside_an_input_named_with_slashes(self):
        self.write("sub.d/dane", b"a#b\r\n")
        result = self.launch_text(RUBRIK, "sub.d/dane", stdin=b"")
        self.assertEqual(result.status, 0, result.stderr)
        self.assertIn(b'"sub.d/dane.htm".', result.stdout)
        self.assertIn(b"<B>&nbsp;b&nbsp;</B>", self.read("sub.d/dane.htm"))


class LongPathTest(WindowsNamesTest):

    def test_folders_past_max_path_with_old_pages(self):
        # Past MAX_PATH Wine tells where an open file leads only by the
        # object's name, which past about 2,040 characters needs more than
        # the first answer's room: the old pages, read-only, are replaced.
        for name, parts in [("about 300", ["g%d_" % k + "x" * 55 for k in range(5)]),
                            ("over 2,100", ["h%d_" % k + "x" * 230 for k in range(9)])]:
            with self.subTest(name):
                deep = os.path.join(*parts)
                self.assertGreater(len(windows_path(self.path(deep))),
                                   300 if name == "about 300" else 2100)
                self.pictures(deep, ["a.jpg", "b.jpg"])
                self.write(os.path.join(deep, "dane.txt"), b"a;b\r\n1;2\r\n")
                for page in ("ani0000.htm", "dane.htm"):
                    os.chmod(self.write(os.path.join(deep, page), b"old"), 0o444)
                result = self.launch_text(KADRUN, windows_path(self.path(deep, "a.jpg")))
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(self.shown_count(result), 2)
                self.assertEqual(self.sources(deep, 2), ["a.jpg", "b.jpg"])

                result = self.launch_text(RUBRIK, windows_path(self.path(deep, "dane.txt")),
                                          stdin=b"")
                self.assertEqual(result.status, 0, result.stderr)
                self.assertTrue(result.stdout.endswith(b"prosze czekac..."), result.stdout[-200:])
                page = self.read(os.path.join(deep, "dane.htm"))
                self.assertTrue(page.startswith(b"<HTML>\r\n"), page[:100])
                self.assertTrue(page.endswith(b"</HTML>\r\n"), page[-100:])


# A call of the W functions that take a path, in Wine's relay trace: the
# function and the path as the trace shows it (escaped, maybe cut short).
RELAY_PATH_CALL = re.compile(
    rb'Call KERNEL32\.(CreateFileW|DeleteFileW|FindFirstFileExW|SetFileAttributesW|'
    rb'MoveFileExW|GetFileAttributesW|RemoveDirectoryW)\([0-9a-f]+ L"((?:[^"\\]|\\.)*)')


class LongPathFormTest(WindowsNamesTest):
    """Wine takes a long path in any form, so only a trace of the calls
    shows the form the program hands over: every path into a folder past
    MAX_PATH must go behind "\\?\", whichever form the argument had."""

    def traced_calls(self, program, argument, stdin):
        result = self._launch(program, ('"x.exe" "%s"' % argument).encode("utf-8"),
                              stdin=stdin, extra_env={"WINEDEBUG": "+relay"})
        self.assertIn(result.status, (0, 1), result.stderr[-300:])
        return [(function, path.replace(b"\\\\", b"\\"))
                for function, path in RELAY_PATH_CALL.findall(result.stderr)]

    def test_no_long_path_reaches_the_system_without_the_long_form(self):
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        if not os.path.isdir(os.path.join(prefix, "dosdevices")):
            harness.skip_for_missing_means(self, "no Wine prefix at %s" % prefix)
        unc = os.path.join(prefix, "dosdevices", "unc")
        os.makedirs(unc, exist_ok=True)
        server = "deep%d" % os.getpid()
        os.symlink(self.dir, os.path.join(unc, server))
        self.addCleanup(os.remove, os.path.join(unc, server))
        parts = ["d%d_" % k + "x" * 60 for k in range(5)]
        deep = os.path.join(*parts)
        self.pictures(deep, ["a.jpg"])
        self.write(os.path.join(deep, "dane.txt"), b"a;b\r\n1;2\r\n")
        below = "\\".join(parts)
        win = windows_path(self.dir)
        forms = {
            "device": "\\\\.\\" + win + "\\" + below,
            "network": "\\\\" + server + "\\" + below,
            "network with /": "//" + server + "/" + below.replace("\\", "/"),
            "/": (win + "\\" + below).replace("\\", "/"),
        }
        for form, folder in forms.items():
            with self.subTest(form=form):
                calls = []
                for _ in range(2):  # the second run meets the page of the first
                    calls += self.traced_calls(RUBRIK, folder + "/dane.txt", b"")
                calls += self.traced_calls(KADRUN, folder + "/x.jpg", ANSWERS)
                self.assertTrue(os.path.isfile(self.path(deep, "dane.htm")))
                self.assertTrue(os.path.isfile(self.path(deep, "ani0000.htm")))
                into_deep = [(f, p) for f, p in calls if parts[0].encode() in p]
                self.assertTrue({b"CreateFileW", b"FindFirstFileExW"} <=
                                {f for f, _ in into_deep}, calls)
                short = [(f, p[:80]) for f, p in into_deep if not p.startswith(b"\\\\?\\")]
                self.assertEqual(short, [])
                for name in ("dane.htm", "ani0000.htm"):
                    os.remove(self.path(deep, name))


class ShortNamesTest(WindowsNamesTest):

    def test_only_long_names_match_the_extension(self):
        cases = [
            (["index.html", "notes.htmlx", "a.htm"], "x.htm", ["a.htm"]),
            (["IMG_0001.JPG_original", "a.jpg~", "b.JPG"], "x.jpg", ["b.JPG"]),
        ]
        for names, argument, found in cases:
            with self.subTest(argument=argument):
                folder = os.path.splitext(argument)[1][1:]
                self.pictures(folder, names)
                result = self.launch_text(KADRUN, windows_path(self.path(folder, argument)))
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(self.shown_count(result), len(found))
                self.assertEqual(self.sources(folder, len(found)), found)


class NoFileTest(WindowsNamesTest):

    def test_devices_and_pipes_are_no_input_file(self):
        os.mkfifo(self.path("kolejka.txt"))  # no writer: opening it would wait
        # The host's devices have paths of their own, which only the open
        # handle's type tells from files.
        for argument in ["nul", "NUL", "con", "aux.csv", "com1",
                         windows_path(self.path("nul")), "kolejka.txt",
                         windows_path("/dev/null"), windows_path("/dev/zero")]:
            with self.subTest(argument=argument):
                result = self.launch_text(RUBRIK, argument, stdin=b"")
                self.assertEqual(result.status, 0, result.stderr)
                self.assertTrue(result.stdout.endswith(rubrik_usage_end()),
                                result.stdout[-300:])
        self.assertEqual(sorted(os.listdir(self.dir)), ["kolejka.txt"])

    def test_a_device_name_is_no_input_file_even_where_it_leads_to_one(self):
        # Wine finds a serial port through its prefix: here one that leads to
        # a plain file, which only the name tells is a device.
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        devices = os.path.join(prefix, "dosdevices")
        free = [n for n in range(9, 4, -1)
                if not os.path.lexists(os.path.join(devices, "com%d" % n))]
        if not os.path.isdir(devices) or not free:
            harness.skip_for_missing_means(self, "no free serial port name in the Wine prefix")
        port = "com%d" % free[0]
        os.symlink(self.write("port.txt", b"a;b\r\n"), os.path.join(devices, port))
        self.addCleanup(os.remove, os.path.join(devices, port))
        for argument in [port, port.upper() + ".txt", windows_path(self.path(port))]:
            with self.subTest(argument=argument):
                result = self.launch_text(RUBRIK, argument, stdin=b"")
                self.assertEqual(result.status, 0, result.stderr)
                self.assertTrue(result.stdout.endswith(rubrik_usage_end()),
                                result.stdout[-300:])
        self.assertEqual(os.listdir(self.dir), ["port.txt"])

    def test_a_closed_standard_input_ends_the_run_at_the_first_read(self):
        # Where the parent gave no input at all; at its end input is empty.
        self.write("a.jpg")
        result = self._launch(KADRUN, b"kadrun.exe a.jpg",
                              extra_env={"LAUNCH_NO_STDIN": "1"})
        self.assertEqual(result.status, 1)
        self.assertRegex(result.stderr, failure_report_pattern(
            b"kadrun.exe", b"EInOutError", rb"[^\r\n]+\."))
        self.assertTrue(result.stdout.endswith(b"galerie: "))
        self.assertFalse(os.path.exists(self.path("ani0000.htm")))


ESCAPE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


# Typed into a console window: Ctrl-C (a raw terminal hands the byte on, and
# Wine's console takes it as the key); as an answer, None closes the window.
CTRL_C = b"\x03"
CLOSE_WINDOW = None
# Wine drops a Ctrl-C that comes before the program reads: an answer that
# ends with one is followed by another this often until the program ends.
CTRL_C_AGAIN_SECONDS = 0.5


def start_in_console(argv, cwd, answers):
    """Starts `argv` in a pseudo-terminal, which Wine makes the program's
    console window: the child's process id and the terminal. (A fork, so
    never from a thread.)"""
    closing = any(typed is CLOSE_WINDOW for _, typed in answers)
    pid, fd = pty.fork()
    if pid == 0:  # the child: raw, so that a typed CR reaches the program
        try:
            tty.setraw(0)
            if closing:  # the hang-up would kill Wine before its console saw it
                signal.signal(signal.SIGHUP, signal.SIG_IGN)
            os.chdir(cwd)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    return pid, fd


def run_in_console(argv, cwd, answers, timeout=60):
    """Runs `argv` in a console window (start_in_console)."""
    return follow_console(*start_in_console(argv, cwd, answers), answers, timeout)


def follow_console(pid, fd, answers, timeout=60):
    """Types each answer into the console window of the program `pid` once
    the text before it shows. Gives the exit status and what the window
    showed (escapes and CRs removed)."""
    shown, pending = b"", list(answers)
    deadline = time.monotonic() + timeout
    ctrl_c_again = None  # when to type Ctrl-C once more
    try:
        while time.monotonic() < deadline:
            if ctrl_c_again is not None and time.monotonic() >= ctrl_c_again:
                os.write(fd, CTRL_C)
                ctrl_c_again = time.monotonic() + CTRL_C_AGAIN_SECONDS
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:  # the program has ended
                    break
                if not data:
                    break
                shown += data
            if pending and pending[0][0] in ESCAPE.sub(b"", shown):
                typed = pending.pop(0)[1]
                if typed is CLOSE_WINDOW:
                    os.close(fd)
                    fd = None
                    break
                os.write(fd, typed)
                if typed.endswith(CTRL_C):
                    ctrl_c_again = time.monotonic() + CTRL_C_AGAIN_SECONDS
        else:
            os.kill(pid, signal.SIGKILL)
    finally:
        _, status = os.waitpid(pid, 0)
        if fd is not None:
            os.close(fd)
    return os.waitstatus_to_exitcode(status), ESCAPE.sub(b"", shown).replace(b"\r", b"")


@unittest.skipUnless(RUNNER and shutil.which(RUNNER[0]), "needs Wine")
class ConsoleWindowTest(WindowsNamesTest):

    def test_polish_letters_show_and_a_typed_answer_reaches_the_page(self):
        folder = "\u017c\u00f3\u0142w \u0105\u0119 \u043a\u043e\u0442"
        self.write(os.path.join(folder, "a.jpg"))
        gallery = "galeria_\u0142\u00f3d\u017a.html"
        status, shown = run_in_console(
            RUNNER + [KADRUN, "A.JPG"], self.path(folder),
            [(b"galerie:", gallery.encode("utf-8") + b"\r"), (b"strony:", b"1\r")])
        self.assertEqual(status, 0, shown)
        where = (windows_path(self.path(folder)).lower() + "\\").encode("utf-8")
        self.assertIn(b'Zdjecia beda pobierane z katalogu:\n"' + where + b'".\n', shown)
        self.assertIn(b"    " + where + b"a.jpg\n", shown)
        self.assertEqual(href(self.read(os.path.join(folder, "ani0000.htm"))),
                         gallery.encode("utf-8"))

    def test_ctrl_z_typed_first_makes_the_answer_empty(self):
        self.write("a.jpg")
        status, shown = run_in_console(RUNNER + [KADRUN, "a.jpg"], self.dir,
                                       [(b"galerie:", b"\x1a\r")])
        self.assertEqual(status, 0, shown)
        self.assertNotIn(b"strony:", shown)  # an empty answer ends the run
        self.assertFalse(os.path.exists(self.path("ani0000.htm")))

    def test_long_answers_whatever_the_console_reads_make_of_them(self):
        # A console read takes 2,048 UTF-16 units at most. A Ctrl-Z that is
        # the first character of the second or of the third read of its line
        # ends that line's text only; a character beyond U+FFFF whose halves
        # fall into two reads stays one character.
        self.write("a.jpg")
        cat = "\U0001F408".encode("utf-8")
        cases = [
            (b"g" * 2048 + b"\x1aabc", b"g" * 2048),
            (b"g" * 4096 + b"\x1aabc", b"g" * 4096),
            (b"g" * 2047 + cat + b"abc", b"g" * 2047 + cat + b"abc"),
        ]
        for typed, gallery in cases:
            with self.subTest(typed=typed[-12:], length=len(typed)):
                status, shown = run_in_console(
                    RUNNER + [KADRUN, "a.jpg"], self.dir,
                    [(b"galerie:", typed + b"\r"), (b"strony:", b"7\r")],
                    timeout=120)
                self.assertEqual(status, 0, shown[-300:])
                page = self.read("ani0000.htm")
                self.assertEqual(href(page), gallery)
                self.assertIn(b'CONTENT="7; URL=ani0000.htm"', page)
                os.remove(self.path("ani0000.htm"))

    def test_ctrl_c_or_a_closed_window_at_any_prompt_ends_the_run_as_ctrl_c(self):
        # Nothing shows after the prompt, no page is written and the status
        # is STATUS_CONTROL_C_EXIT (its low byte under Wine), never an empty
        # answer's: the delay's default would write the show, the pause's
        # end a status of 0 or 1. The cases run side by side: a console run
        # takes seconds before its first answer is read.
        self.write("a.jpg")
        self.write("dane.txt", b"a;b\r\n")
        os.mkdir(self.path("dane.htm"))  # rubrik's page cannot be written
        gallery, delay, pause = b"galerie:", b"strony:", b"ENTER..."
        cases = [
            ("kadrun, gallery", KADRUN, ["a.jpg"], [(gallery, CTRL_C)], gallery),
            ("kadrun, delay", KADRUN, ["a.jpg"],
             [(gallery, b"g.htm\r"), (delay, CTRL_C)], delay),
            ("kadrun, delay, typed text first", KADRUN, ["a.jpg"],
             [(gallery, b"g.htm\r"), (delay, b"12" + CTRL_C)], delay),
            ("kadrun, delay, window closed", KADRUN, ["a.jpg"],
             [(gallery, b"g.htm\r"), (delay, CLOSE_WINDOW)], delay),
            ("kadrun, pause", KADRUN, [], [(pause, CTRL_C)], pause),
            ("rubrik, pause", RUBRIK, [], [(pause, CTRL_C)], pause),
            ("rubrik, pause after a page failure", RUBRIK, ["dane.txt"],
             [(pause, CTRL_C)], pause),
            ("rubrik, pause, window closed", RUBRIK, [], [(pause, CLOSE_WINDOW)], pause),
        ]
        started = [start_in_console(RUNNER + [program] + args, self.dir, answers)
                   for _, program, args, answers, _ in cases]
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            ends = list(pool.map(follow_console, *zip(*started),
                                 [answers for _, _, _, answers, _ in cases]))
        for (name, _, _, _, last_prompt), (status, shown) in zip(cases, ends):
            with self.subTest(name):
                self.assertEqual(status, STATUS_CONTROL_C_EXIT & 0xFF, shown[-300:])
                self.assertRegex(shown, re.escape(last_prompt) + rb"(12)?\s*\Z")
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.jpg", "dane.htm", "dane.txt"])
        self.assertEqual(os.listdir(self.path("dane.htm")), [])

    def test_the_failure_report_shows_every_character(self):
        folder = "zdj\u0119cia \u03b6\u03ce\u03bf"
        self.write(os.path.join(folder, "a.jpg"))
        os.mkdir(self.path(folder, "ani0000.htm"))  # the page cannot be made
        status, shown = run_in_console(
            RUNNER + [KADRUN, "a.jpg"], self.path(folder),
            [(b"galerie:", b"g.htm\r"), (b"strony:", b"1\r")])
        self.assertEqual(status, 1, shown)
        page = windows_path(self.path(folder)).lower() + "\\ani0000.htm"
        self.assertRegex(shown, re.compile(
            rb"Exception EFCreateError in module kadrun\.exe at [0-9A-F]{8}\.\n"
            rb"Cannot create file \"" + re.escape(page.encode("utf-8")) + rb"\"\. "))


if __name__ == "__main__":
    harness.main()
