"""rubrik at the edges of the world around it: inputs that are no disk file,
old pages that resist, a link at the page path, a page close that fails, and
an endless line at the pause. Native POSIX runs; every means here works for
root too (chattr +a, a non-root user through setpriv, an interposer)."""

import os
import socket
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import AS_NOBODY, C_LOCALE, NOBODY, interposer_env, native_posix  # noqa: E402
from expected import (  # noqa: E402
    GENERATING, rubrik_page_failure_end, rubrik_progress, rubrik_usage_end)

RUNS_ONLY_ON = "native-posix"  # harness.py: which builds run this script

RUBRIK = harness.RUBRIK

USAGE_END = rubrik_usage_end()


class EdgeTest(harness.TempDirTest):

    def rubrik(self, *args, **options):
        env = dict(C_LOCALE)
        env.update(options.pop("extra_env", {}))
        options.setdefault("timeout", 20)  # a hang is a failure, not a stall
        return harness.run(RUBRIK, list(args), extra_env=env, **options)

    def listing(self):
        return sorted(os.listdir(self.dir))


@native_posix
class NotADiskFileTest(EdgeTest):
    """Whatever is not a regular file, after following links, is no file: the
    usage end, and nothing is opened (a FIFO without a writer would hang)."""

    def test_devices_fifos_sockets_and_pipes_give_the_usage_end(self):
        os.mkfifo(self.path("fifo.txt"))
        os.symlink(self.path("fifo.txt"), self.path("fifo-link.txt"))
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(server.close)
        server.bind(self.path("socket.txt"))
        cases = [
            ("a FIFO with no writer", self.path("fifo.txt"), {}),
            ("a link to that FIFO", self.path("fifo-link.txt"), {}),
            ("an endless character device", "/dev/zero", {}),
            ("a socket", self.path("socket.txt"), {}),
            ("standard input from a pipe", "/dev/stdin",
             {"stdin": b"imie;miasto\r\nAla;Krakow\r\n"}),
        ]
        before = self.listing()
        for name, argument, options in cases:
            with self.subTest(input=name):
                result = self.rubrik(argument, cwd=self.dir, **options)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.stderr, b"")
                self.assertTrue(result.stdout.endswith(USAGE_END), result.stdout[-300:])
                self.assertNotIn(GENERATING, result.stdout)
                self.assertEqual(self.listing(), before)


@native_posix
class CaseSensitiveFsTest(EdgeTest):
    """Where letter case tells names apart, DANE.HTM and DANE.htm are two
    files, and the page of the one may replace the other."""

    def test_an_input_in_capitals_gets_its_page_beside_it(self):
        data = b"a;b\r\n"
        for others in ([], ["DANE.htm"]):
            with self.subTest(old_page=others):
                self.write("DANE.HTM", data)
                for name in others:
                    self.write(name, b"old page\r\n")
                result = self.rubrik("DANE.HTM", cwd=self.dir)
                self.assertEqual(result.status, 0)
                self.assertTrue(result.stdout.endswith(rubrik_progress(1)))
                self.assertEqual(self.listing(), ["DANE.HTM", "DANE.htm"])
                self.assertEqual(self.read("DANE.HTM"), data)
                self.assertIn(b"<B>&nbsp;b&nbsp;</B>", self.read("DANE.htm"))
                os.remove(self.path("DANE.htm"))


@native_posix
class OldPageTest(EdgeTest):

    DATA = b"imie;miasto\r\nAla;Krakow\r\n"

    def test_append_only_old_page_keeps_its_content_and_takes_no_line(self):
        self.write("dane.txt", self.DATA)
        old = b"<HTML>old page\r\n" * 20
        page = self.write("dane.htm", old)
        harness.chattr(self, "+a", page)
        result = self.rubrik("dane.txt", cwd=self.dir, stdin=b"\r\n")
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(rubrik_page_failure_end(b"dane.htm", 2)),
                        result.stdout[-400:])
        self.assertEqual(self.read("dane.htm"), old)
        self.assertEqual(self.read("dane.txt"), self.DATA)

    @harness.needs_other_user
    def test_link_at_the_page_path_that_stays_never_takes_a_line(self):
        # A user who may not change the folder cannot remove the link; the
        # file it points to, elsewhere, is that user's to write.
        folder = self.path("tabela")
        os.mkdir(folder)
        os.chmod(self.dir, 0o755)
        os.chmod(folder, 0o755)
        self.write(os.path.join("tabela", "dane.txt"), self.DATA)
        outside = self.write("elsewhere.htm", b"not the page\r\n")
        os.chown(outside, NOBODY, NOBODY)
        os.symlink(outside, os.path.join(folder, "dane.htm"))
        result = self.rubrik("dane.txt", prefix=AS_NOBODY, cwd=folder, stdin=b"\r\n")
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(rubrik_page_failure_end(b"dane.htm", 2)),
                        result.stdout[-400:])
        self.assertEqual(self.read("elsewhere.htm"), b"not the page\r\n")
        self.assertEqual(os.readlink(os.path.join(folder, "dane.htm")), outside)

    def test_link_at_the_page_path_that_can_go_is_replaced_by_the_page(self):
        self.write("dane.txt", self.DATA)
        outside = self.write("elsewhere.htm", b"not the page\r\n")
        os.symlink(outside, self.path("dane.htm"))
        result = self.rubrik("dane.txt", cwd=self.dir)
        self.assertEqual(result.status, 0)
        self.assertTrue(result.stdout.endswith(rubrik_progress(2)))
        self.assertFalse(os.path.islink(self.path("dane.htm")))
        self.assertTrue(self.read("dane.htm").endswith(b"</HTML>\r\n"))
        self.assertEqual(self.read("elsewhere.htm"), b"not the page\r\n")

    @harness.needs_interposer
    def test_failed_close_of_a_page_line_counts_as_a_lost_line(self):
        # Open 1 makes the empty page; page line N is open N + 1. When the
        # empty page's close fails, the old page counts as staying and takes
        # no line. A line's failed close comes after its bytes got there:
        # the page looks whole, but the run cannot know that.
        self.write("dane.txt", self.DATA)
        for name, open_number, page_end in (("the empty page's", 1, b""),
                                            ("a page line's", 19, b"</HTML>\r\n")):
            with self.subTest(close=name):
                result = self.rubrik(
                    "dane.txt", cwd=self.dir, stdin=b"\r\n",
                    extra_env=interposer_env({"FAULT_PATH": "dane.htm",
                                              "FAULT_CLOSE_OPEN": str(open_number)}))
                self.assertEqual(result.status, 1)
                self.assertEqual(result.stderr, b"")
                self.assertTrue(result.stdout.endswith(rubrik_page_failure_end(b"dane.htm", 2)),
                                result.stdout[-400:])
                self.assertTrue(self.read("dane.htm").endswith(page_end))
                self.assertEqual(self.read("dane.htm") == b"", page_end == b"")
                self.assertEqual(self.read("dane.txt"), self.DATA)


@native_posix
class PauseTest(EdgeTest):

    def test_an_endless_line_at_the_pause_is_read_in_bounded_memory(self):
        # 96 MB without a line break, then the end of input. The child's peak
        # also holds what this script had when it forked, hence the margin.
        size = 96 * 1000 * 1000
        proc = subprocess.Popen([RUBRIK], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, **C_LOCALE))
        outputs = {}

        def drain(name, stream):
            outputs[name] = stream.read()
        readers = [threading.Thread(target=drain, args=(n, s))
                   for n, s in (("out", proc.stdout), ("err", proc.stderr))]
        for reader in readers:
            reader.start()
        block = b"x" * (1 << 20)
        try:
            for _ in range(size // len(block)):
                proc.stdin.write(block)
            proc.stdin.close()
        except BrokenPipeError:
            pass
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        for reader in readers:
            reader.join()
        proc.stdout.close()
        proc.stderr.close()
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(outputs["err"], b"")
        self.assertTrue(outputs["out"].endswith(USAGE_END))
        peak_mib = usage.ru_maxrss / 1024.0
        self.assertLess(peak_mib, 48, "peak %.1f MiB after a %d byte line" % (peak_mib, size))


if __name__ == "__main__":
    harness.main()
