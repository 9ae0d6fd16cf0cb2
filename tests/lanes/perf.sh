#!/usr/bin/env bash
# The perf lane: rubrik's cost promises, counted instead of timed
# (tests/perf/promises_test.py): one open, one write and one close for each
# page line, the peak memory of a long line, and no measuring of a long line
# again and again. Speed itself is the benchmarks' business (bench/).
set -u
lane_name=perf
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command python3 "Debian package python3"
need_command strace "Debian package strace"
# GNU time: the shell's own `time` gives no peak memory.
need_file /usr/bin/time "Debian package time"
check_missing
# strace needs ptrace, which a container may forbid.
if ! strace -qq -o /dev/null true 2>/dev/null; then
  cannot_run "strace cannot trace a program here (ptrace is not permitted)"
fi

# The native lane's Release build (the figures are those of the optimised
# program users get); only the program is needed from it.
build=$root/build
configure_native_build || exit 1
cmake --build "$build" -j "$jobs" --target rubrik || exit 1
RUBRIK=$build/rubrik/rubrik python3 "$root/tests/perf/promises_test.py" || exit 1
