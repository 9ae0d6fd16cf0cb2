#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every native test (unit and end to end). Any sanitizer report stops the
# program with status 86, which no test expects, so a report fails its test.
set -eu
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

if ! echo 'int main(){}' | c++ -x c++ -fsanitize=address,undefined -o /dev/null - 2>/dev/null; then
  echo "sanitize lane skipped: the C++ compiler cannot link with -fsanitize=address,undefined"
  exit 0
fi

export ASAN_OPTIONS="halt_on_error=1:exitcode=86:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lanes/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1"

cmake --preset sanitize >/dev/null
cmake --build build-asan -j "$jobs"
cd build-asan
ctest --output-on-failure -j "$jobs" --timeout 300
