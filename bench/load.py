"""The load runs that bench/load.sh runs (see there): big inputs, their
pages checked, wall time and peak memory printed.

    python3 bench/load.py BUILD_DIR
"""
import os
import re
import shutil
import sys
import tempfile

from benchlib import check, end, programs, timed_run

build = sys.argv[1]
KADRUN = programs(build)["kadrun"]
RUBRIK = programs(build)["rubrik"]
CRLF = b"\r\n"


def measure(argv, cwd, stdin_bytes):
    """Runs argv; gives (status, seconds, peak RSS in MiB, stdout bytes)."""
    status, seconds, peak_kib, stdout = timed_run(argv, cwd, stdin_bytes, keep_stdout=True)
    return status, seconds, peak_kib / 1024.0, stdout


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
end("all page checks passed")
