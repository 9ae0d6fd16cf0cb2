"""Runs a built program the way a user would: in a folder of its own, with
answers on standard input, and gives back the exact bytes it wrote."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

KADRUN = os.environ.get("KADRUN", "")
RUBRIK = os.environ.get("RUBRIK", "")
# A command put in front of the program (e.g. "wine"); empty for a native run.
RUNNER = shlex.split(os.environ.get("E2E_RUNNER", ""))
# "posix" or "windows": which platform's rules the expectations follow.
TARGET = os.environ.get("E2E_TARGET", "posix")

POSIX = TARGET == "posix"
posix_only = unittest.skipUnless(POSIX, "POSIX file system rules")

# Under CI every case must run: one that cannot fails instead of skipping.
IN_CI = os.environ.get("CI", "").lower() in ("true", "1", "yes")


def skip_for_missing_means(test, reason):
    """Ends a case that this machine cannot run (a tool, a right or a file
    system feature is missing): a loud skip, or a failure under CI."""
    if IN_CI:
        test.fail("CI=true and this case cannot run: " + reason)
    sys.stderr.write("\nSKIPPED (%s): %s\n" % (test.id(), reason))
    test.skipTest(reason)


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


class _CountingResult(unittest.TextTestResult):
    """Also notes which test cases ran to their end, wholly or in part: a
    case skipped as a whole, or in every subtest, did not."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.cases_run = set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.cases_run.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.cases_run.add(test.id())

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.cases_run.add(test.id())


class _Runner(unittest.TextTestRunner):
    resultclass = _CountingResult


# The status ctest takes for "skipped" (SKIP_RETURN_CODE).
SKIPPED_STATUS = 77


def main():
    """Runs the calling script's tests. The status is 1 on any failure, 0
    when at least one case ran, and SKIPPED_STATUS when every case was
    skipped or none was found: a script that checked nothing does not
    pass."""
    result = unittest.main(module="__main__", testRunner=_Runner, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if not result.cases_run:
        print("every test case was skipped", file=sys.stderr)
        sys.exit(SKIPPED_STATUS)
    sys.exit(0)
