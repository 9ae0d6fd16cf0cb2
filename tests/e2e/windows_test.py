"""The Windows build on the Windows API (under Wine, with a Polish locale:
ANSI code page 1250, OEM code page 852). Wine shows the Linux folder /a/b as
Z:\\a\\b. Programs are started through the launcher, which hands them an exact
raw command line and, where asked, a current directory."""

import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import KADRUN, RUBRIK, TARGET, TempDirTest, lines, run  # noqa: E402

LAUNCH = os.environ.get("LAUNCH", "")

PROMPT_GALLERY = b"Podaj nazwe pliku (np. index.html), z ktorego wywolano galerie: "
PROMPT_DELAY = (b"Czas (w sekundach), po ktorym nastapi przejscie do kolejnej "
                b"strony: ")
AFTER_NOTES = b"ZAMKNIJ.\r\n\r\n\r\n"

# The locale's long month names, as the Polish locale gives them.
POLISH_MONTHS = ["stycze\u0144", "luty", "marzec", "kwiecie\u0144", "maj",
                 "czerwiec", "lipiec", "sierpie\u0144", "wrzesie\u0144",
                 "pa\u017adziernik", "listopad", "grudzie\u0144"]


def ansi(text):
    return text.encode("cp1250")


def windows_path(unix_path):
    """The path as Wine shows a Linux path to the program."""
    return "Z:" + unix_path.replace("/", "\\")


def resolution_lines(folder, ext):
    """What kadrun writes after its notes when the gallery answer is empty
    (ext given) or when there is no extension (ext None)."""
    out = lines("", "Zdjecia beda pobierane z katalogu:", b'"' + folder + b'".',
                "", "Dane beda zapisywane w katalogu:", b'"' + folder + b'".')
    if ext is None:
        return out + lines(
            "", "", "BLAD -?Brak jakiegokolwiek rozszerzenia informujacego",
            "       o rodzaju plikow graficznych w danym katalogu! ", "",
            "") + b"Nacisnij klawisz ENTER..."
    return out + lines("", b'Pliki posiadaja rozszerzenie "*' + ext + b'".',
                       "") + PROMPT_GALLERY


@unittest.skipUnless(TARGET == "windows", "rules of the Windows build")
class WindowsTest(TempDirTest):

    def setUp(self):
        super().setUp()
        if not LAUNCH:
            self.skipTest("no launcher built")
        # The folder as the program shows it: drive letter and all folded.
        self.shown = ansi(windows_path(self.dir).lower())

    def launch(self, program, command_line, stdin=b"", folder=None):
        """The command line and the folder are given in code page 1250."""
        def utf8(text):
            return text.decode("cp1250").encode("utf-8")
        args = [windows_path(os.path.abspath(program)).encode("utf-8").hex(),
                utf8(command_line).hex()]
        if folder is not None:
            args.append(utf8(folder).hex())
        return run(LAUNCH, args, stdin=stdin, cwd=self.dir)

    def kadrun(self, command_line, stdin=b"", folder=None):
        return self.launch(KADRUN, command_line, stdin, folder)

    def after_notes(self, result):
        self.assertIn(AFTER_NOTES, result.stdout)
        return result.stdout.split(AFTER_NOTES, 1)[1]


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
                self.assertEqual(result.status, 0)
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
                self.assertEqual(result.status, 0)
                self.assertEqual(self.after_notes(result),
                                 resolution_lines(self.shown + below, ext))

    def test_drive_root_gives_two_backslashes(self):
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        devices = os.path.join(prefix, "dosdevices")
        free = [d for d in "yxwvu"
                if not os.path.lexists(os.path.join(devices, d + ":"))]
        if not os.path.isdir(devices) or not free:
            self.skipTest("no free drive letter in the Wine prefix")
        drive = os.path.join(devices, free[0] + ":")
        os.symlink(self.dir, drive)
        self.addCleanup(os.remove, drive)
        self.write("a.jpg")

        result = self.kadrun(b"kadrun.exe A.JPG", b"g.htm\r\n2\r\n",
                             folder=free[0].upper().encode() + b":\\")
        root = free[0].encode() + b":\\\\"
        self.assertEqual(result.status, 0)
        out = self.after_notes(result)
        self.assertTrue(out.startswith(resolution_lines(root, b".jpg")))
        self.assertTrue(out.endswith(lines(
            b'"' + root + b'".', "", "", "Wykonuje zadanie...",
            b"--> " + root + b"a.jpg", b"    " + root + b"a.jpg")))
        self.assertIn(b"URL=ani0000.htm", self.read("ani0000.htm"))


class FolderSearchTest(WindowsTest):

    def test_found_names_folded_in_search_order(self):
        for name in ["c.jpg", "B.JPG", "a.jpg", "\u017b\u00d3\u0141W.JPG",
                     ".hidden.jpg", "other.png"]:
            self.write(name)
        os.mkdir(self.path("folder.jpg"))

        result = self.kadrun(b"kadrun.exe Any.Jpg", b"g.htm\r\n2\r\n")
        self.assertEqual(result.status, 0)
        found = [b".hidden.jpg", b"a.jpg", b"b.jpg", b"c.jpg",
                 ansi("\u017c\u00f3\u0142w.jpg")]
        progress = b"".join(lines(b"--> " + self.shown + b"\\" + name,
                                  b"    " + self.shown + b"\\" + name)
                            for name in found)
        out = self.after_notes(result)
        self.assertIn(lines("Pokaz bedzie zawieral 5 plik(i/ow)."), out)
        self.assertTrue(out.endswith(lines("Wykonuje zadanie...") + progress))
        self.assertIn(b"URL=ani0000.htm", self.read("ani0004.htm"))

    def test_picture_name_reaches_the_page_as_utf8(self):
        self.write("\u0141\u00d3D\u0179 #1.JPG")
        result = self.kadrun(b"kadrun.exe x.jpg", b"g.htm\r\n2\r\n")
        self.assertEqual(result.status, 0)
        self.assertIn(ansi("    " + windows_path(self.dir).lower()
                           + "\\\u0142\u00f3d\u017a #1.jpg"), result.stdout)
        utf8 = "\u0142\u00f3d\u017a".encode("utf-8")
        page = self.read("ani0000.htm").split(b"\r\n")
        self.assertEqual(
            page[15],
            b' ' * 19 + b'<TD COLSPAN="2" WIDTH="320" ALIGN="center"><IMG SRC="'
            + utf8 + b' %231.jpg" TITLE="Nazwa pliku:&nbsp;' + utf8
            + b' #1.jpg"></TD>')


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
        self.assertRegex(result.stderr, re.compile(
            rb"\AException EFCreateError in module kadrun\.exe at [0-9A-F]{8}\."
            rb"\r\nCannot create file \"" + re.escape(page.encode("cp852"))
            + rb"\"\. [^\r\n]*\.\r\n\r\n\Z"))
        # Standard output stays in the ANSI code page.
        shown = ansi(windows_path(self.path(folder)).lower() + "\\a.jpg")
        self.assertTrue(result.stdout.endswith(lines(b"--> " + shown)))


@unittest.skipUnless(RUBRIK and os.path.exists(RUBRIK), "rubrik not built")
class TableTest(WindowsTest):

    def rubrik(self, command_line):
        return self.launch(RUBRIK, command_line)

    def test_polish_capitals_are_folded(self):
        self.write("\u0141\u00d3D\u0179.TXT", b"a;b\r\n1;2\r\n")
        result = self.rubrik(b"rubrik.exe " + ansi("\u0141\u00d3D\u0179.TXT"))
        self.assertEqual(result.status, 0)
        self.assertIn(
            lines("Program uruchomiono z katalogu:",
                  b'"' + self.shown + b'\\".'), result.stdout)
        self.assertIn(ansi('Odczytuje dane z pliku tekstowego '
                           '"\u0142\u00f3d\u017a.txt".\r\n'), result.stdout)
        self.assertIn(ansi('Tabela HTML zostanie zapisana w pliku '
                           '"\u0142\u00f3d\u017a.htm".\r\n'), result.stdout)
        self.assertIn("\u0142\u00f3d\u017a.htm", os.listdir(self.dir))

    def test_date_line_has_the_locale_month_name(self):
        self.write("dane.txt", b"a;b\r\n")
        before = datetime.date.today()
        result = self.rubrik(b"rubrik.exe dane.txt")
        after = datetime.date.today()
        self.assertEqual(result.status, 0)
        line4 = self.read("dane.htm").split(b"\r\n")[3]
        expected = [ansi("<!-- Data wykonania strony: %d %s %dr. -->"
                         % (d.day, POLISH_MONTHS[d.month - 1], d.year))
                    for d in {before, after}]
        self.assertIn(line4, expected)

    def test_usage_end(self):
        os.mkdir(self.path("dane.txt"))  # a folder is no input file
        result = self.rubrik(b'rubrik.exe "" dane.txt')
        self.assertEqual(result.status, 0)
        self.assertTrue(result.stdout.endswith(lines(
            "BLAD -?Brak podanego pliku, jako parametru!", "",
            "Program nalezy wywolac z parametrem.", "Na przyklad:",
            "    rubrik.exe dane.txt", "", "") + b"Nacisnij klawisz ENTER..."))


if __name__ == "__main__":
    unittest.main()
