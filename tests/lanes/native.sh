#!/usr/bin/env bash
# The native lane: builds everything with the system's compiler, every
# warning an error, and runs every unit and end-to-end test. The Windows
# build's end-to-end scripts show as disabled (they say so themselves); a
# skipped test means the lane did not fully run.
set -u
lane_name=native
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command make "Debian package make"
need_command c++ "Debian package g++"
need_command python3 "Debian package python3"
need_command setpriv "Debian package util-linux"
need_command chattr "Debian package e2fsprogs"
check_missing

build=$root/build
configure_native_build || exit 1
require_test_suites "$build"
# The micro-benchmarks are only compiled here, so that they keep building.
if [ "$(cache_value "$build" HOT_PATHS)" != ON ]; then
  cannot_run "bench/hot_paths is not configured: Google Benchmark was not found" \
    "(Debian package libbenchmark-dev)"
fi
cmake --build "$build" -j "$jobs" || exit 1
run_ctest "$build" || exit 1
