#!/usr/bin/env bash
# Cost benchmarks: each program against a bare comparator that makes only the
# system calls its output needs (for rubrik also the three-call floor), run interleaved on the same data so that the
# load of the machine falls on both alike. Prints the time per page (kadrun)
# and per page line (rubrik), the ratio program / bare, whether the cost per
# unit stays flat as the input grows, and the peak resident memory. Not a
# test: figures for the README. Takes a few minutes.
#
#   bash bench/run.sh [build-dir]        (default: build-bench)
#
# BENCH_REPS (default 20) and BENCH_LINE_REPS (default 3) set the repetitions,
# BENCH_WIDE_ROWS (default "25 100") the row counts of the wide tables,
# BENCH_TMP the folder the data goes in (default: the system's temp folder),
# BENCH_ONLY "kadrun" or "rubrik" one program's section alone.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
for program in kadrun/kadrun rubrik/rubrik bench/bare_pages bench/bare_lines; do
  if [ ! -x "$build/$program" ]; then
    echo "missing $build/$program: cmake --build $build first" >&2
    exit 2
  fi
done
exec python3 "$root/bench/run.py" "$build"
