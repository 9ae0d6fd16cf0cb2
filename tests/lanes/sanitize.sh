#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every native test (unit and end to end). Any sanitizer report stops the
# program with status 86, which no test expects, so a report fails its test.
set -u
lane_name=sanitize
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command python3 "Debian package python3"
check_missing
if ! echo 'int main(){}' | c++ -x c++ -fsanitize=address,undefined -o /dev/null - 2>/dev/null; then
  cannot_run "the C++ compiler cannot link with -fsanitize=address,undefined" \
    "(its runtimes libasan and libubsan come with Debian's g++)"
fi

export ASAN_OPTIONS="halt_on_error=1:exitcode=86:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
# (print_suppressions=0: the list of suppressions used would land on the
# standard error that the tests compare.)
export LSAN_OPTIONS="suppressions=$root/tests/lanes/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1"

cmake --preset sanitize >/dev/null || exit 1
require_test_suites "$root/build-asan"
cmake --build build-asan -j "$jobs" || exit 1
# (The build gives each test 300 s, for the sanitizers' slower code.)
run_ctest "$root/build-asan" || exit 1
