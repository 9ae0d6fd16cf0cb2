"""The cost benchmarks that bench/run.sh runs (see there): each program
against its bare comparator, interleaved.

    python3 bench/run.py BUILD_DIR
"""
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from benchlib import check, end, programs, timed_run

build = sys.argv[1]
PROGRAMS = programs(build)
KADRUN = PROGRAMS["kadrun"]
RUBRIK = PROGRAMS["rubrik"]
BARE_PAGES = PROGRAMS["bare_pages"]
BARE_LINES = PROGRAMS["bare_lines"]
REPS = int(os.environ.get("BENCH_REPS", "20"))
LINE_REPS = int(os.environ.get("BENCH_LINE_REPS", "3"))
WIDE_ROWS = [int(n) for n in os.environ.get("BENCH_WIDE_ROWS", "25 100").split()]
WIDE_FIELDS = 20000
TMP = os.environ.get("BENCH_TMP") or tempfile.gettempdir()


def run(argv, cwd, stdin_path=os.devnull):
    """Runs argv with its output discarded; gives (status, seconds, peak RSS
    KiB)."""
    return timed_run(argv, cwd, stdin_path)[:3]


def interleaved(commands, reps, first=None):
    """Runs the commands in turn, reps rounds, the order reversed every other
    round. `first` holds samples already taken for some of them. Gives the
    seconds of every run, and the peak RSS, per command name."""
    seconds = {name: [] for name, _, _, _ in commands}
    rss = {name: 0 for name, _, _, _ in commands}
    for name, value in (first or {}).items():
        seconds[name].append(value[0])
        rss[name] = max(rss[name], value[1])
    for rep in range(reps):
        order = commands if rep % 2 == 0 else commands[::-1]
        for name, argv, cwd, stdin in order:
            if len(seconds[name]) > rep:
                continue
            status, s, r = run(argv, cwd, stdin)
            check(name + " status", status == 0, status)
            seconds[name].append(s)
            rss[name] = max(rss[name], r)
    return seconds, rss


def paired_ratio(program, bare):
    """The median of program / bare over the rounds: a load that comes and
    goes hits both runs of a round alike."""
    return statistics.median(p / b for p, b in zip(program, bare))


def us(seconds, units):
    return seconds / units * 1e6


def machine():
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    fs = subprocess.run(["df", "-T", TMP], capture_output=True, text=True)
    fs_type = fs.stdout.splitlines()[-1].split()[1] if fs.returncode == 0 else "?"
    load = os.getloadavg()
    print("machine: %s, %d CPUs, Linux %s, data in %s (%s), load %.1f %.1f %.1f" %
          (cpu, os.cpu_count(), platform.release(), TMP, fs_type, *load))
    print("date: %s" % time.strftime("%Y-%m-%d %H:%M"))


# ---- kadrun -------------------------------------------------------------------

def kadrun_bench(count, folder):
    for i in range(count):
        open(os.path.join(folder, "p%05d.jpg" % i), "wb").close()
    answers = os.path.join(folder, ".answers")
    with open(answers, "wb") as f:
        f.write(b"index.html\n1\n")
    kadrun = [KADRUN, os.path.join(folder, "x.jpg")]
    # The first run leaves old pages behind, as every later run finds them.
    status, _, _ = run(kadrun, folder, answers)
    check("kadrun status", status == 0, status)
    pages = [n for n in os.listdir(folder) if n.startswith("ani")]
    check("kadrun page count", len(pages) == count, len(pages))
    total = sum(os.path.getsize(os.path.join(folder, n)) for n in pages)
    page_bytes = str(round(total / max(count, 1)))
    bare = [BARE_PAGES, folder, str(count), page_bytes]
    run(bare, folder)
    # The floor and kadrun take turns at pages of their own, away from the
    # deleting comparators: a rename over a page costs more or less by what
    # wrote that page last.
    floor = os.path.join(folder, "floor")
    os.mkdir(floor)
    for i in range(count):
        open(os.path.join(floor, "p%05d.jpg" % i), "wb").close()
    renamed = [BARE_PAGES, floor, str(count), page_bytes, "--renamed"]
    run(renamed, floor)
    floor_seconds, _ = interleaved(
        [("kadrun", [KADRUN, os.path.join(floor, "x.jpg")], floor, answers),
         ("renamed", renamed, floor, os.devnull)], REPS)
    first_seconds = first_runs(
        [("kadrun", [KADRUN, os.path.join(floor, "x.jpg")], floor, answers),
         ("renamed", renamed, floor, os.devnull)], floor, REPS)
    commands = [("kadrun", kadrun, folder, answers),
                ("bare", bare, folder, os.devnull),
                ("bare-no-chmod", bare + ["--no-chmod"], folder, os.devnull)]
    seconds, rss = interleaved(commands, REPS)
    return int(page_bytes), seconds, rss, floor_seconds, first_seconds


def first_runs(commands, folder, reps):
    """Like interleaved, but every run finds no page: those of the run
    before are removed first, untimed."""
    seconds = {name: [] for name, _, _, _ in commands}
    for rep in range(reps):
        order = commands if rep % 2 == 0 else commands[::-1]
        for name, argv, cwd, stdin in order:
            for page in os.listdir(folder):
                if page.startswith("ani"):
                    os.remove(os.path.join(folder, page))
            status, s, _ = run(argv, cwd, stdin)
            check(name + " status", status == 0, status)
            seconds[name].append(s)
    return seconds


def report_against_floor(count, label, check_label, seconds):
    """Prints kadrun against the renamed-pages floor for one kind of run and
    checks the bound of 1.1 x."""
    kadrun, floor = seconds["kadrun"], seconds["renamed"]
    ratio = paired_ratio(kadrun, floor)
    print("  %6d       | %s: kadrun %7.1f us/page, floor %7.1f us/page, "
          "kadrun / floor %4.2f / %4.2f (at most 1.10)" %
          (count, label, us(statistics.median(kadrun), count),
           us(statistics.median(floor), count), ratio, min(kadrun) / min(floor)))
    check("kadrun %d: %sat most 1.1 x the renamed pages" % (count, check_label),
          ratio <= 1.1, "%.2f" % ratio)


def kadrun_section():
    print()
    print("kadrun: pages of a slideshow, %d runs each, interleaved" % REPS)
    print("  command: printf 'index.html\\n1\\n' | kadrun DIR/x.jpg  (DIR: N empty *.jpg)")
    print("  bare:    bare_pages DIR N BYTES  (chmod, unlink, create, write, close per page)")
    print("  strict:  bare_pages DIR N BYTES --no-chmod  (unlink, create, write, close)")
    print("  floor:   bare_pages DIR/floor N BYTES --renamed  (create a draft, write, "
          "close, rename over the page; pages of its own)")
    print("  ratio: median of the ratios within each round, and (after /) "
          "the ratio of the fastest runs")
    print("  %6s %5s | %-15s | %-15s | %-15s | %-11s | %-11s | %s" %
          ("N", "bytes", "kadrun us/page", "bare us/page", "strict us/page",
           "ratio bare", "ratio strict", "peak RSS"))
    print("  %6s %5s | %7s %7s | %7s %7s | %7s %7s | %11s | %11s |" %
          ("", "", "median", "min", "median", "min", "median", "min", "", ""))
    results = {}
    for count in (2000, 10001):
        folder = tempfile.mkdtemp(prefix="bench-kadrun-", dir=TMP)
        try:
            page_bytes, seconds, rss, floor_seconds, first_seconds = kadrun_bench(
                count, folder)
        finally:
            shutil.rmtree(folder)
        k = statistics.median(seconds["kadrun"])
        b = statistics.median(seconds["bare"])
        cells = []
        for name in ("kadrun", "bare", "bare-no-chmod"):
            cells.append(us(statistics.median(seconds[name]), count))
            cells.append(us(min(seconds[name]), count))
        for name in ("bare", "bare-no-chmod"):
            cells.append(paired_ratio(seconds["kadrun"], seconds[name]))
            cells.append(min(seconds["kadrun"]) / min(seconds[name]))
        print("  %6d %5d | %7.1f %7.1f | %7.1f %7.1f | %7.1f %7.1f | "
              "%4.2f / %4.2f | %4.2f / %4.2f | %.1f MiB" %
              (count, page_bytes, *cells, rss["kadrun"] / 1024))
        # The pages are renamed into place, whole at every moment: that way
        # of writing is the floor; deleting and writing in place is the
        # record's.
        report_against_floor(count, "own pages", "", floor_seconds)
        report_against_floor(count, "first run", "a first run ", first_seconds)
        results[count] = (us(k, count), us(b, count), rss["kadrun"])
    # Memory without any picture: what does not grow with the list.
    folder = tempfile.mkdtemp(prefix="bench-kadrun-", dir=TMP)
    try:
        answers = os.path.join(folder, ".answers")
        with open(answers, "wb") as f:
            f.write(b"index.html\n1\n")
        _, _, empty_rss = run([KADRUN, os.path.join(folder, "x.jpg")], folder, answers)
    finally:
        shutil.rmtree(folder)
    k_small, b_small, rss_small = results[2000]
    k_big, b_big, rss_big = results[10001]
    print("  linear: us/page at 10,001 / at 2,000: kadrun %.2f, bare %.2f" %
          (k_big / k_small, b_big / b_small))
    print("  memory: %.1f MiB with no picture; %.0f bytes more per name "
          "(2,000 -> 10,001 pictures)" %
          (empty_rss / 1024, (rss_big - rss_small) * 1024 / 8001))


# ---- rubrik -------------------------------------------------------------------

def write_table(path, rows, columns, cell="w%dk%d"):
    """A ';'-separated table; the first row is the header. Gives the length
    of the longest line, in bytes of UTF-8."""
    longest = 0
    with open(path, "w", encoding="utf-8") as f:
        for r in range(rows):
            if r == 0:
                line = ";".join("kolumna%d" % c for c in range(columns))
            else:
                line = ";".join(cell % (r, c) for c in range(columns))
            longest = max(longest, len(line.encode("utf-8")))
            f.write(line + "\n")
    return longest


# Cells with Polish letters: the input is UTF-8, found so by reading it all.
UTF8_CELL = "\u0141\u00f3d\u017a%dk%d\u0119"


def rubrik_bench(label, rows, columns, baseline_rss, cell="w%dk%d"):
    folder = tempfile.mkdtemp(prefix="bench-rubrik-", dir=TMP)
    try:
        data = os.path.join(folder, "dane.txt")
        longest = write_table(data, rows, columns, cell)
        rubrik = [RUBRIK, data]
        first = run(rubrik, folder)
        check("rubrik status", first[0] == 0, first[0])
        page = os.path.join(folder, "dane.htm")
        with open(page, "rb") as f:
            content = f.read()
        lines = content.count(b"\r\n")
        want = 20 + rows * (columns + 2)
        check("rubrik page lines", lines == want, "%d, not %d" % (lines, want))
        check("rubrik page end", content.endswith(b"</HTML>\r\n"))
        del content
        bare = [BARE_LINES, os.path.join(folder, "bare.htm"), str(lines),
                str(os.path.getsize(page))]
        commands = [("rubrik", rubrik, folder, os.devnull),
                    ("bare", bare, folder, os.devnull),
                    ("bare-3", bare + ["--no-stat"], folder, os.devnull),
                    ("bare-3f", bare + ["--look"], folder, os.devnull)]
        seconds, rss = interleaved(commands, LINE_REPS,
                                   first={"rubrik": first[1:]})
    finally:
        shutil.rmtree(folder)
    return report_rubrik(label, lines, longest, seconds, rss, baseline_rss)


def report_rubrik(label, lines, longest, seconds, rss, baseline_rss, floor="bare-3f",
                  limit=1.20):
    """One table's line; checks rubrik against `floor`: the three-call lines
    with the look at the page each line takes (bare-3f), or for one long
    line the three-call lines after reading the input whole (hold). The
    look itself costs what a system call costs on the machine."""
    r = statistics.median(seconds["rubrik"])
    b = statistics.median(seconds["bare"])
    extra = max(rss["rubrik"] - baseline_rss, 0)
    # Against a short line the extra is only noise.
    times = "%7.2f" % (extra * 1024 / longest) if longest >= 65536 else "%7s" % "-"
    ratio4 = paired_ratio(seconds["rubrik"], seconds["bare"])
    ratio3 = paired_ratio(seconds["rubrik"], seconds["bare-3"])
    look = paired_ratio(seconds["bare-3f"], seconds["bare-3"])
    look_us = us(statistics.median(seconds["bare-3f"]) -
                 statistics.median(seconds["bare-3"]), lines)
    print("  %-18s %9d | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f | %4.2f / %4.2f | "
          "%4.2f / %4.2f | %4.2f %5.2f | %5.1f MiB %6d KiB %9d %s" %
          (label, lines, us(r, lines), us(min(seconds["rubrik"]), lines),
           us(b, lines), us(min(seconds["bare"]), lines),
           us(statistics.median(seconds["bare-3"]), lines),
           us(min(seconds["bare-3"]), lines),
           ratio4, min(seconds["rubrik"]) / min(seconds["bare"]),
           ratio3, min(seconds["rubrik"]) / min(seconds["bare-3"]),
           look, look_us,
           rss["rubrik"] / 1024, extra, longest, times))
    against = paired_ratio(seconds["rubrik"], seconds[floor])
    check("%s: at most %.2f x %s" % (label, limit, floor), against <= limit,
          "%.2f" % against)
    if floor == "bare-3f":
        # The look included, a table of many lines stays within 1.30 x the
        # three calls a line that its page needs at the least.
        check("%s: at most 1.30 x the 3-call floor" % label, ratio3 <= 1.30,
              "%.2f" % ratio3)
    return us(r, lines), us(b, lines)


def one_line_bench(label, size, baseline_rss):
    """One line of `size` bytes, one field: the cost of reading and
    examining a long line against writing its page."""
    folder = tempfile.mkdtemp(prefix="bench-rubrik-", dir=TMP)
    try:
        data = os.path.join(folder, "dane.txt")
        with open(data, "wb") as f:
            chunk = b"x" * (1 << 20)
            for _ in range(size >> 20):
                f.write(chunk)
            f.write(b"x" * (size & ((1 << 20) - 1)) + b"\n")
        rubrik = [RUBRIK, data]
        first = run(rubrik, folder)
        check("rubrik status", first[0] == 0, first[0])
        page = os.path.join(folder, "dane.htm")
        lines = 23
        bare = [BARE_LINES, os.path.join(folder, "bare.htm"), str(lines),
                str(os.path.getsize(page))]
        commands = [("rubrik", rubrik, folder, os.devnull),
                    ("bare", bare, folder, os.devnull),
                    ("bare-3", bare + ["--no-stat"], folder, os.devnull),
                    ("bare-3f", bare + ["--look"], folder, os.devnull),
                    ("hold", bare + ["--hold", data], folder, os.devnull)]
        seconds, rss = interleaved(commands, max(LINE_REPS, 5),
                                   first={"rubrik": first[1:]})
    finally:
        shutil.rmtree(folder)
    result = report_rubrik(label, lines, size, seconds, rss, baseline_rss,
                           floor="hold")
    print("  %-18s           | hold: the 3-call floor that first reads the input whole "
          "into one buffer, %.1f ms; rubrik / hold %.2f" %
          ("", statistics.median(seconds["hold"]) * 1e3,
           paired_ratio(seconds["rubrik"], seconds["hold"])))
    return result


def rubrik_section():
    print()
    print("rubrik: table pages, %d runs each, interleaved" % LINE_REPS)
    print("  command: rubrik dane.txt  (';'-separated, first row the header)")
    print("  4-call:  bare_lines PAGE LINES BYTES  (stat, open, write, close per "
          "line; same lines and bytes as the page)")
    print("  3-call:  bare_lines PAGE LINES BYTES --no-stat  (open with O_APPEND|O_CREAT, "
          "write, close: the floor)")
    print("  look:    bare_lines PAGE LINES BYTES --look  (the floor with a statx of the "
          "identity and size after each open: rubrik's look at its page), as a ratio to "
          "the floor and in us/line")
    folder = tempfile.mkdtemp(prefix="bench-rubrik-", dir=TMP)
    try:
        data = os.path.join(folder, "dane.txt")
        write_table(data, 1, 1)
        _, _, baseline_rss = run([RUBRIK, data], folder)
    finally:
        shutil.rmtree(folder)
    print("  memory of a one-cell table: %.1f MiB (the constant)" %
          (baseline_rss / 1024))
    print("  ratio: median of the ratios within each round, and (after /) "
          "the ratio of the fastest runs")
    print("  %-18s %9s | %-15s | %-15s | %-15s | %11s | %11s | %10s | %9s %10s %9s %7s" %
          ("table", "lines", "rubrik us/line", "4-call us/line", "3-call us/line",
           "ratio 4-call", "ratio 3-call", "look", "peak RSS", "above one", "longest",
           "extra /"))
    print("  %-18s %9s | %7s %7s | %7s %7s | %7s %7s | %11s | %11s | %10s | %9s %10s %9s %7s" %
          ("", "", "median", "min", "median", "min", "median", "min", "", "",
           "ratio us", "", "cell", "line", "longest"))
    narrow = rubrik_bench("100,001 rows x 5", 100001, 5, baseline_rss)
    rubrik_bench("... in UTF-8", 100001, 5, baseline_rss, UTF8_CELL)
    one_line_bench("one 100 MB line", 100 * 1000 * 1000, baseline_rss)
    wide = []
    for rows in WIDE_ROWS:
        wide.append(rubrik_bench("%d rows x %d" % (rows, WIDE_FIELDS), rows,
                                 WIDE_FIELDS, baseline_rss))
    if len(wide) >= 2:
        print("  linear: us/line at %d rows / at %d rows: rubrik %.2f, bare %.2f" %
              (WIDE_ROWS[-1], WIDE_ROWS[0], wide[-1][0] / wide[0][0],
               wide[-1][1] / wide[0][1]))
    print("  linear: us/line wide (%d rows) / narrow: rubrik %.2f, bare %.2f" %
          (WIDE_ROWS[-1], wide[-1][0] / narrow[0], wide[-1][1] / narrow[1]))


def hot_paths_section():
    hot_paths = PROGRAMS["hot_paths"]
    if not os.access(hot_paths, os.X_OK):
        return
    print()
    print("pure steps (Google Benchmark): hot_paths --benchmark_min_time=0.2")
    out = subprocess.run([hot_paths, "--benchmark_min_time=0.2"],
                         capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("BM_"):
            print("  " + line)


machine()
print("build: %s" % build)
started = time.monotonic()
ONLY = os.environ.get("BENCH_ONLY", "")
if ONLY in ("", "kadrun"):
    kadrun_section()
if ONLY in ("", "rubrik"):
    rubrik_section()
if not ONLY:
    hot_paths_section()
print()
print("took %.0f s" % (time.monotonic() - started))
end("all checks passed")
