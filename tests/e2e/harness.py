"""Runs a built program the way a user would: in a folder of its own, with
answers on standard input, and gives back the exact bytes it wrote."""

import atexit
import functools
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

# A POSIX build run directly on a POSIX system: the means some cases use
# (descriptors, rlimits, preloading, other users) are that system's own.
NATIVE_POSIX = POSIX and not RUNNER and os.name == "posix"
native_posix = unittest.skipUnless(NATIVE_POSIX, "needs a native POSIX run")

# Under CI every case must run: one that cannot fails instead of skipping,
# unless its kind of skip is one that TESTS_MAY_SKIP names (space-separated;
# the reprotest lane names the means its variations take away).
IN_CI = os.environ.get("CI", "").lower() in ("true", "1", "yes")
MAY_SKIP = os.environ.get("TESTS_MAY_SKIP", "").split()


def skip_for_missing_means(test, reason, kind=None):
    """Ends a case that this machine cannot run (a tool, a right or a file
    system feature is missing): a loud skip, or a failure under CI. The
    reason carries `[kind]`, by which a lane tells the skips it allows."""
    if kind:
        reason = "[%s] %s" % (kind, reason)
    if IN_CI and kind not in MAY_SKIP:
        test.fail("CI=true and this case cannot run: " + reason)
    sys.stderr.write("\nSKIPPED (%s): %s\n" % (test.id(), reason))
    test.skipTest(reason)


def needs_means(available, reason):
    """A test method's decorator: unless `available`, the case ends through
    skip_for_missing_means (where unittest.skipUnless would only skip)."""
    def decorate(case):
        if available:
            return case

        @functools.wraps(case)
        def cannot_run(test, *args, **kwargs):
            skip_for_missing_means(test, reason)
        return cannot_run
    return decorate


# Running a program as another user (nobody) takes root and setpriv.
SETPRIV = shutil.which("setpriv")
NOBODY = 65534
# The prefix (harness.run's `prefix`) that runs a program as nobody.
AS_NOBODY = [SETPRIV or "setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
             "--clear-groups"]


def nobody_refused(program):
    """Empty when nobody can start `program` where it is; else what stops it."""
    tried = subprocess.run(AS_NOBODY + ["test", "-x", program], capture_output=True)
    if tried.returncode == 0:
        return ""
    return "uid %d cannot execute %s here: %s" % (
        NOBODY, program, tried.stderr.decode(errors="replace").strip() or "access refused")


@functools.lru_cache(maxsize=None)
def program_for_nobody(program):
    """`program`, or a copy of it that nobody can reach where the build tree
    is closed to other users (a clone in a folder of mode 0700, as mktemp -d
    makes): the copy stands in a folder that every user may enter."""
    if not nobody_refused(program):
        return program
    folder = tempfile.mkdtemp(prefix="e2e-nobody-")
    os.chmod(folder, 0o755)
    atexit.register(shutil.rmtree, folder, True)
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    os.chmod(copy, 0o755)
    return copy


@functools.lru_cache(maxsize=None)
def why_nobody_cannot_run(program):
    """Empty when nobody can start `program` (or its copy); else what stops
    it. A user namespace that maps only root refuses the switch (EINVAL), and
    a temporary folder on a FUSE mount without allow_other is closed to other
    users."""
    if not (SETPRIV and hasattr(os, "geteuid") and os.geteuid() == 0):
        return "needs root and setpriv (Debian package util-linux) to run as another user"
    return nobody_refused(program_for_nobody(program))


def command(program, prefix=()):
    """The command line that starts `program` after `prefix`; as nobody, the
    copy of the program that nobody can reach."""
    if list(prefix) == AS_NOBODY:
        program = program_for_nobody(program)
    return RUNNER + list(prefix) + [program]


def needs_other_user(case):
    """A test method's decorator for a case that runs a program as nobody."""
    @functools.wraps(case)
    def checked(test, *args, **kwargs):
        why = why_nobody_cannot_run(built_file(test, "KADRUN")) or \
            why_nobody_cannot_run(built_file(test, "RUBRIK"))
        if why:
            skip_for_missing_means(test, why, "other-user")
        return case(test, *args, **kwargs)
    return checked


def chattr(test, flag, path):
    """Sets the attribute `flag` (e.g. "+a", "+i") on `path` until the case
    ends; where chattr or the file system cannot, the case cannot run."""
    try:
        made = subprocess.run(["chattr", flag, path], capture_output=True)
    except FileNotFoundError:
        made = None
    if made is None:
        skip_for_missing_means(test, "chattr is not installed (Debian package e2fsprogs)")
    if made.returncode:
        skip_for_missing_means(test, "chattr %s does not work on %s: %s" % (
            flag, path, made.stderr.decode(errors="replace").strip()), "chattr")
    test.addCleanup(subprocess.run, ["chattr", "-" + flag[1:], path], capture_output=True)


def built_file(test, variable):
    """The file that environment variable `variable` names: one this build
    makes (a program, the launcher, the fault interposer), which ctest passes
    (tests/CMakeLists.txt). When it is missing the build is broken, so the
    case fails: it is never a reason to skip."""
    path = os.environ.get(variable, "")
    if not path:
        test.fail("%s is not set: it names a file of the build, which ctest "
                  "passes (run the script through ctest)" % variable)
    if not os.path.isfile(path):
        test.fail("%s names %s, which does not exist: it was not built" % (variable, path))
    return path


# The fault interposer (tests/fault), which a case preloads: LD_PRELOAD is
# Linux's, so it is built there only.
FAULT_LIB = os.environ.get("FAULT_LIB", "")


def needs_interposer(case):
    """A test method's decorator for a case that preloads FAULT_LIB: skipped
    elsewhere than on Linux; on Linux a missing interposer fails it."""
    @functools.wraps(case)
    def checked(test, *args, **kwargs):
        if not sys.platform.startswith("linux"):
            test.skipTest("the fault interposer is built on Linux only")
        built_file(test, "FAULT_LIB")
        return case(test, *args, **kwargs)
    return checked


def interposer_env(faults):
    """The environment that preloads the interposer with `faults` set, after
    what the caller preloads already (a packager's faketime)."""
    env = {"LD_PRELOAD": " ".join(filter(None, (os.environ.get("LD_PRELOAD", ""), FAULT_LIB))),
           # A sanitized build wants its runtime first; the interposer only
           # passes calls on, so the order is safe.
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                           ":verify_asan_link_order=0"}
    env.update(faults)
    return env


def needs_closed_stream(test, fd):
    """Ends a case that starts a program with descriptor `fd` closed where
    the program would find it open: a library preloaded into every program
    (libfaketime keeps its shared memory open from its start) takes the
    lowest free number. Found by starting test(1) the same way."""
    def close():
        os.close(fd)
    tried = subprocess.run(["test", "-e", "/proc/self/fd/%d" % fd], preexec_fn=close)
    if tried.returncode == 0:
        link = "something preloaded (LD_PRELOAD=%s)" % os.environ.get("LD_PRELOAD", "")
        skip_for_missing_means(test, "descriptor %d, closed before the start, is open "
                               "again in a started program: %s" % (fd, link), "closed-stream")


# A shared libfaketime (its `faketime` wrapper sets FAKETIME_SHARED) takes a
# semaphore at each start; a SIGKILL that lands then hangs every later one.
SHARED_FAKETIME = bool(os.environ.get("FAKETIME_SHARED"))


# English month names, and system texts that do not depend on the machine.
C_LOCALE = {"LC_ALL": "C", "LANG": "C"}


class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


def run(program, args=(), stdin=b"", cwd=None, stdin_file=None,
        stdout_file=None, preexec_fn=None, extra_env=None, timeout=60, prefix=()):
    """Runs `program` with `args`; `stdin` bytes are its whole input.
    `prefix` is a command that starts it (e.g. AS_NOBODY)."""
    env = dict(os.environ)
    if extra_env:
        env.update(extra_env)
    proc = subprocess.run(
        command(program, prefix) + list(args),
        input=None if stdin_file is not None else stdin,
        stdin=stdin_file,
        stdout=stdout_file if stdout_file is not None else subprocess.PIPE,
        stderr=subprocess.PIPE,
        cwd=cwd, env=env, timeout=timeout, preexec_fn=preexec_fn)
    return Result(proc.returncode, proc.stdout, proc.stderr)


class TempDirTest(unittest.TestCase):
    """A test with a fresh folder in self.dir, removed afterwards. Both
    programs must have been built."""

    def setUp(self):
        for program in ("KADRUN", "RUBRIK"):
            built_file(self, program)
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

# A script that only one kind of build can run says so at its top, on a line
# of its own that tests/CMakeLists.txt reads:
#     RUNS_ONLY_ON = "windows"       the Windows build (under Wine here)
#     RUNS_ONLY_ON = "native-posix"  a POSIX build run directly, no runner
# On any other build ctest lists the script as disabled and never starts it,
# so a lane needs no list of its own; run by hand there, main() skips it.
BUILD_KINDS = {"windows": TARGET == "windows", "native-posix": NATIVE_POSIX}


def main():
    """Runs the calling script's tests. The status is 1 on any failure, 0
    when at least one case ran, and SKIPPED_STATUS when every case was
    skipped or none was found: a script that checked nothing does not
    pass."""
    only_on = getattr(sys.modules["__main__"], "RUNS_ONLY_ON", None)
    if only_on is not None:
        if only_on not in BUILD_KINDS:
            sys.exit("RUNS_ONLY_ON names no kind of build: %r (one of %s)" % (
                only_on, ", ".join(sorted(BUILD_KINDS))))
        if not BUILD_KINDS[only_on]:
            print("this script runs on the %s build only" % only_on, file=sys.stderr)
            sys.exit(SKIPPED_STATUS)
    result = unittest.main(module="__main__", testRunner=_Runner, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if not result.cases_run:
        print("every test case was skipped", file=sys.stderr)
        sys.exit(SKIPPED_STATUS)
    sys.exit(0)
