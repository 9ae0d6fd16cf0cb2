"""Runs a built program the way a user would: in a folder of its own, with
answers on standard input, and gives back the exact bytes it wrote."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

KADRUN = os.environ.get("KADRUN", "")
RUBRIK = os.environ.get("RUBRIK", "")
# A command put in front of the program (e.g. "wine"); empty for a native run.
RUNNER = shlex.split(os.environ.get("E2E_RUNNER", ""))
# "posix" or "windows": which platform's rules the expectations follow.
TARGET = os.environ.get("E2E_TARGET", "posix")

CRLF = b"\r\n"
POSIX = TARGET == "posix"
posix_only = unittest.skipUnless(POSIX, "POSIX file system rules")

# Texts both programs share, and the ones the tests of several files expect.
CREDIT = "Kalejdor i Siatkon - programy do stron WWW, 2012-2014"
ENTER_PROMPT = b"Nacisnij klawisz ENTER..."
GALLERY_PROMPT = b"Podaj nazwe pliku (np. index.html), z ktorego wywolano galerie: "
DELAY_PROMPT = b"Czas (w sekundach), po ktorym nastapi przejscie do kolejnej strony: "
GENERATING = b"Generuje tabele HTML, prosze czekac."
ENGLISH_MONTHS = ["January", "February", "March", "April", "May", "June", "July",
                  "August", "September", "October", "November", "December"]
# English month names, and system texts that do not depend on the machine.
C_LOCALE = {"LC_ALL": "C", "LANG": "C"}


class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


def run(program, args=(), stdin=b"", cwd=None, stdin_file=None,
        stdout_file=None, preexec_fn=None, extra_env=None, timeout=60):
    """Runs `program` with `args`; `stdin` bytes are its whole input."""
    env = dict(os.environ)
    if extra_env:
        env.update(extra_env)
    proc = subprocess.run(
        RUNNER + [program] + list(args),
        input=None if stdin_file is not None else stdin,
        stdin=stdin_file,
        stdout=stdout_file if stdout_file is not None else subprocess.PIPE,
        stderr=subprocess.PIPE,
        cwd=cwd, env=env, timeout=timeout, preexec_fn=preexec_fn)
    return Result(proc.returncode, proc.stdout, proc.stderr)


def lines(*texts):
    """The bytes of console or page lines, each ended by CR LF."""
    out = b""
    for text in texts:
        out += (text.encode("latin-1") if isinstance(text, str) else text) + CRLF
    return out


class TempDirTest(unittest.TestCase):
    """A test with a fresh folder in self.dir, removed afterwards."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data=b""):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        return full

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()
