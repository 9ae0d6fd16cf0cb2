#!/usr/bin/env bash
# Load runs: kadrun on 10,001 pictures, rubrik on 1,000,000 rows, on one
# 200 MB line, and on a 200 MB line in each input shape (a one-field first
# line, a one-field data line, two fields, many fields), where the peak memory
# must stay within 1.5 x the longest line + 8 MiB. Each run gets fresh data in
# a temporary folder; its pages are checked (counts, first and last lines, the
# refresh loop) and its wall time and peak resident memory are printed. Not a
# test: figures for the README. LOAD_MB (default 200) sets the long line's
# size, LOAD_ONLY=shapes runs the shapes alone.
#
#   bash bench/load.sh [build-dir]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
exec python3 - "$build" <<'EOF'
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
KADRUN = os.path.join(build, "kadrun", "kadrun")
RUBRIK = os.path.join(build, "rubrik", "rubrik")
CRLF = b"\r\n"
failures = []


def measure(argv, cwd, stdin_bytes):
    """Runs argv; gives (status, seconds, peak RSS in MiB, stdout bytes)."""
    out_path = os.path.join(cwd, ".stdout")
    # /usr/bin/time measures the program alone: a child forked from this
    # script keeps the script's own peak through its exec.
    rss_path = os.path.join(cwd, ".rss")
    with open(out_path, "wb") as out:
        r, w = os.pipe()
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_path]
                                + list(argv), cwd=cwd, stdin=r, stdout=out,
                                stderr=subprocess.PIPE,
                                env=dict(os.environ, LC_ALL="C"))
        os.close(r)
        os.write(w, stdin_bytes)
        os.close(w)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        err = proc.stderr.read()
        proc.stderr.close()
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(out_path, "rb") as f:
        stdout = f.read()
    os.remove(out_path)
    with open(rss_path) as f:
        peak_kib = int(f.read().split()[-1])
    os.remove(rss_path)
    if err:
        sys.stdout.write("  stderr: %r\n" % err[:300])
    return proc.returncode, seconds, peak_kib / 1024.0, stdout


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print("  CHECK FAILED: %s %s" % (name, detail))


def figures(label, status, seconds, rss, extra=""):
    print("%-34s status %d  wall %7.2f s  peak RSS %8.1f MiB  %s" %
          (label, status, seconds, rss, extra))


def kadrun_pictures(count):
    folder = tempfile.mkdtemp(prefix="load-kadrun-")
    try:
        for i in range(count):
            open(os.path.join(folder, "p%05d.jpg" % i), "wb").close()
        status, seconds, rss, stdout = measure(
            [KADRUN, os.path.join(folder, "x.jpg")], folder, b"index.html\n5\n")
        pages = sorted(n for n in os.listdir(folder) if n.startswith("ani"))
        want = ["ani%04d.htm" % i for i in range(count)]
        check("kadrun status", status == 0, status)
        check("kadrun page count", sorted(pages) == sorted(want), len(pages))
        check("kadrun progress lines",
              stdout.count(b"\r\n--> ") == count, stdout.count(b"\r\n--> "))
        # Follow the refresh from the first page: every page once, then back.
        seen, page = [], "ani0000.htm"
        refresh = re.compile(rb'CONTENT="5; URL=([^"]*)">')
        counter = re.compile(rb">(\d+)&nbsp;/&nbsp;(\d+)<")
        while page not in seen and len(seen) <= count:
            seen.append(page)
            with open(os.path.join(folder, page), "rb") as f:
                text = f.read()
            lines = text.split(CRLF)
            ok = (len(lines) == 23 and lines[-1] == b"" and
                  lines[0].startswith(b"<HTML><HEAD><TITLE>") and
                  lines[21] == b"</BODY></HTML>")
            number, total = counter.search(text).groups()
            ok = ok and int(number) == len(seen) and int(total) == count
            ok = ok and (b'<IMG SRC="p%05d.jpg"' % (len(seen) - 1)) in text
            if not ok:
                check("kadrun page " + page, False)
                break
            page = refresh.search(text).group(1).decode()
        check("kadrun loop closes through every page",
              len(seen) == count and page == "ani0000.htm" and
              seen[-1] == "ani%04d.htm" % (count - 1), (len(seen), page))
        figures("kadrun, %d pictures" % count, status, seconds, rss,
                "%d pages" % len(pages))
    finally:
        shutil.rmtree(folder)


def page_lines(path):
    """Counts the lines of a page and gives its first and last few."""
    count, head, tail, partial = 0, [], [], b""
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                break
            parts = (partial + block).split(CRLF)
            partial = parts.pop()
            for line in parts:
                count += 1
                if len(head) < 30:
                    head.append(line[:200])
                tail.append(line[:200])
            tail = tail[-30:]
    return count, head, tail, partial


HEAD_FIRST = b"<HTML>"
GENERATING = b"\r\nGeneruje tabele HTML, prosze czekac."
TAIL = [b"    </TABLE></FONT></CENTER>", b"  <!-- Tabela danych -->", b"",
        b"</BODY>", b"</HTML>"]


def rubrik_rows(rows, columns):
    folder = tempfile.mkdtemp(prefix="load-rubrik-")
    try:
        data = os.path.join(folder, "dane.txt")
        with open(data, "wb") as f:
            f.write(b";".join(b"kol%d" % c for c in range(columns)) + CRLF)
            for r in range(1, rows):
                f.write(b";".join(b"w%dk%d" % (r, c) for c in range(columns)) + CRLF)
        size = os.path.getsize(data)
        status, seconds, rss, stdout = measure([RUBRIK, data], folder, b"")
        count, head, tail, partial = page_lines(os.path.join(folder, "dane.htm"))
        want = 20 + rows * (columns + 2)
        check("rubrik rows status", status == 0, status)
        check("rubrik rows dots", stdout.endswith(GENERATING + b"." * rows))
        check("rubrik rows line count", count == want and partial == b"",
              (count, want, partial[:50]))
        check("rubrik rows head", head[0] == HEAD_FIRST and
              head[16] == b'          <TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;kol0&nbsp;</B></TD>',
              head[:17])
        last = rows - 1
        check("rubrik rows tail", tail[-5:] == TAIL and
              tail[-7] == b"          <TD>&nbsp;w%dk%d&nbsp;</TD>" % (last, columns - 1),
              tail[-8:])
        figures("rubrik, %d rows x %d columns" % (rows, columns), status,
                seconds, rss, "input %.1f MB, %d page lines" % (size / 1e6, count))
    finally:
        shutil.rmtree(folder)


def write_fields(f, fields, separator):
    """One input line: field c is a run of the c-th letter, of the given size."""
    for c, size in enumerate(fields):
        if c:
            f.write(separator)
        f.write(bytes([ord("a") + c % 26]) * size)
    f.write(CRLF)


def check_table_run(label, status, stdout, page, rows, columns):
    """The checks every table run gets; the page's first lines for more."""
    count, head, tail, partial = page_lines(page)
    check(label + " status", status == 0, status)
    check(label + " dots", stdout.endswith(GENERATING + b"." * rows))
    check(label + " line count",
          count == 20 + rows * (columns + 2) and partial == b"", count)
    check(label + " tail", tail[-5:] == TAIL, tail[-5:])
    return head


def rubrik_one_line(megabytes, fields):
    folder = tempfile.mkdtemp(prefix="load-rubrik-")
    try:
        data = os.path.join(folder, "linia.txt")
        field = megabytes * 1000 * 1000 // fields
        with open(data, "wb") as f:
            write_fields(f, [field] * fields, b"#")
        size = os.path.getsize(data)
        status, seconds, rss, stdout = measure([RUBRIK, data], folder, b"")
        page = os.path.join(folder, "linia.htm")
        head = check_table_run("rubrik line", status, stdout, page, 1, fields)
        prefix = b'          <TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;'
        cells = [l for l in head if l.startswith(prefix)]
        check("rubrik line cells", len(cells) == fields and
              all(cells[c][len(prefix):len(prefix) + 100] ==
                  bytes([ord("a") + c]) * 100 for c in range(fields)))
        overhead = len(prefix) + len(b"&nbsp;</B></TD>") + 2
        check("rubrik line page size", os.path.getsize(page) ==
              sum(len(l) + 2 for l in head if not l.startswith(prefix)) +
              fields * (field + overhead), os.path.getsize(page))
        figures("rubrik, one %d MB line, %d fields" % (megabytes, fields), status,
                seconds, rss, "%.1f x the line" % (rss * 1048576 / size))
    finally:
        shutil.rmtree(folder)


def rubrik_shape(label, first, rows):
    """A table whose lines hold fields of the given lengths: `first` for the
    first line, each of `rows` for a data line; fields are runs of one
    letter, joined by ';'. Checks the page and prints the peak memory as a
    multiple of the longest line and against 1.5 x it + 8 MiB."""
    folder = tempfile.mkdtemp(prefix="load-rubrik-")
    try:
        data = os.path.join(folder, "ksztalt.txt")
        lines = [first] + rows
        with open(data, "wb") as f:
            for fields in lines:
                write_fields(f, fields, b";")
        longest = max(sum(fields) + len(fields) - 1 for fields in lines)
        status, seconds, rss, stdout = measure([RUBRIK, data], folder, b"")
        page = os.path.join(folder, "ksztalt.htm")
        check_table_run(label, status, stdout, page, len(lines), len(first))
        cells = sum(sum(fields) for fields in lines)
        check(label + " page size", os.path.getsize(page) > cells, os.path.getsize(page))
        line_mib = longest / 1048576.0
        bound = 1.5 * line_mib + 8
        check(label + " within 1.5 x the line + 8 MiB", rss <= bound,
              "%.1f MiB > %.1f MiB" % (rss, bound))
        figures(label, status, seconds, rss,
                "%.2f x the longest line (%.1f MiB; bound %.1f MiB)" %
                (rss / line_mib, line_mib, bound))
    finally:
        shutil.rmtree(folder)


def rubrik_shapes(megabytes):
    size = megabytes * 1000 * 1000
    many = 1000
    rubrik_shape("rubrik, one-field first line", [size], [[10]])
    rubrik_shape("rubrik, one-field data line", [4], [[size]])
    rubrik_shape("rubrik, two fields", [4, 4], [[size // 2, size // 2]])
    rubrik_shape("rubrik, %d fields" % many, [4] * many, [[size // many] * many])


print("load runs with %s" % build)
LOAD_MB = int(os.environ.get("LOAD_MB", "200"))
if os.environ.get("LOAD_ONLY") == "shapes":
    rubrik_shapes(LOAD_MB)
else:
    if os.access(KADRUN, os.X_OK):
        kadrun_pictures(10001)
    else:
        print("kadrun not built in %s, skipped" % build)
    if os.access(RUBRIK, os.X_OK):
        rubrik_rows(1000000, 5)
        rubrik_one_line(200, 4)
        rubrik_shapes(LOAD_MB)
    else:
        print("rubrik not built in %s, skipped" % build)
if failures:
    print("FAILED checks: " + ", ".join(failures))
    sys.exit(1)
print("all page checks passed")
EOF
