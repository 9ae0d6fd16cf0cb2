"""What the benchmark scripts (bench/run.py, bench/load.py) share: the
programs of a build, a run of one under /usr/bin/time for its wall time and
peak memory, and the checks of what the runs wrote, whose failures end the
script with status 1."""
import os
import subprocess
import sys
import tempfile
import time

failures = []


def programs(build):
    """The paths of the built programs and comparators, by name."""
    return {
        "kadrun": os.path.join(build, "kadrun", "kadrun"),
        "rubrik": os.path.join(build, "rubrik", "rubrik"),
        "bare_pages": os.path.join(build, "bench", "bare_pages"),
        "bare_lines": os.path.join(build, "bench", "bare_lines"),
        "hot_paths": os.path.join(build, "bench", "hot_paths"),
    }


def timed_run(argv, cwd, stdin=b"", keep_stdout=False):
    """Runs argv in cwd with LC_ALL=C. `stdin` is the whole input as bytes
    (through a pipe) or the path of a file to read it from. Gives (status,
    seconds, peak RSS in KiB, the standard output's bytes or None). The peak
    comes from /usr/bin/time: a child forked straight from this script would
    count the script's own memory as its peak, through its exec."""
    rss_fd, rss_path = tempfile.mkstemp(prefix=".bench-rss-")
    os.close(rss_fd)
    out_fd, out_path = tempfile.mkstemp(prefix=".bench-out-") if keep_stdout else (None, None)
    timed = ["/usr/bin/time", "-f", "%M", "-o", rss_path] + list(argv)
    env = dict(os.environ, LC_ALL="C")
    try:
        with open(out_path if keep_stdout else os.devnull, "wb") as out:
            if out_fd is not None:
                os.close(out_fd)
            if isinstance(stdin, bytes):
                start = time.perf_counter()
                proc = subprocess.run(timed, cwd=cwd, input=stdin, stdout=out,
                                      stderr=subprocess.PIPE, env=env)
            else:
                with open(stdin, "rb") as given:
                    start = time.perf_counter()
                    proc = subprocess.run(timed, cwd=cwd, stdin=given, stdout=out,
                                          stderr=subprocess.PIPE, env=env)
            seconds = time.perf_counter() - start
        with open(rss_path) as f:
            peak_kib = int(f.read().split()[-1])
        stdout = None
        if keep_stdout:
            with open(out_path, "rb") as f:
                stdout = f.read()
    finally:
        os.remove(rss_path)
        if keep_stdout:
            os.remove(out_path)
    if proc.stderr:
        print("  stderr of %s: %r" % (os.path.basename(argv[0]), proc.stderr[:300]))
    return proc.returncode, seconds, peak_kib, stdout


def check(name, condition, detail=""):
    """Notes a failed check and says so at once."""
    if not condition:
        failures.append(name)
        print("  CHECK FAILED: %s %s" % (name, detail))


def end(passed_message):
    """Ends the script: status 1 naming the failed checks, if any."""
    if failures:
        print("CHECKS FAILED: %s" % ", ".join(failures))
        sys.exit(1)
    print(passed_message)
