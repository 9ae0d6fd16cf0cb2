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
exec python3 "$root/bench/load.py" "$build"
