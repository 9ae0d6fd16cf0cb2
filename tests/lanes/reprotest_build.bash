#!/usr/bin/env bash
# The build that tests/lanes/reprotest.sh hands to reprotest, run in its copy
# of the sources under each of its variations: what a packager does, a
# plain Release build with the tests on, the tests, then the packages
# (build-rp/*.deb and *.tar.gz, which reprotest compares). Under CI=true a
# skipped test fails it, unless TESTS_MAY_SKIP names its kind.
set -u
lane_name=reprotest-build
source "$(dirname "$0")/lane.bash"

build=$root/build-rp
echo "reprotest build: $(nproc) CPUs, umask $(umask), TZ=${TZ:-}, LANG=${LANG:-}," \
  "$(id -un 2>/dev/null || id -u) in $root"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log"; exit 1; }
# (A subshell: a lane's cannot_run ends the shell it runs in.)
(run_ctest "$build") >"$build/ctest.log" 2>&1
status=$?
# The skips that happened, allowed or not, and the end of the test run.
grep -E 'skipped as allowed|^SKIPPED' "$build/ctest.log" | sort -u
if [ "$status" -ne 0 ]; then
  tail -n 300 "$build/ctest.log"
  exit "$status"
fi
tail -n 4 "$build/ctest.log"
cmake --build "$build" --target package >"$build/package.log" 2>&1 ||
  { cat "$build/package.log"; exit 1; }
