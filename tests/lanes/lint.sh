#!/usr/bin/env bash
# The lint lane: builds the programs and their tests with every warning the
# code is held to as an error, then runs clang-tidy (.clang-tidy) over the
# project's own sources. Any warning or finding fails the lane.
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ] || ! command -v clang-tidy >/dev/null 2>&1; then
  echo "lint lane: clang-tidy is not installed (Debian package clang-tidy)"
  exit 2
fi

warnings="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror"
cmake -S "$root" -B "$root/build-lint" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$warnings" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
cmake --build "$root/build-lint" -j "$jobs" || { echo "lint: the build has warnings"; exit 1; }

# Compiler warnings are the build's to tell (gcc, above); clang-tidy gives
# its own checks only.
"$tidy" -p "$root/build-lint" -j "$jobs" -quiet -extra-arg=-w \
  "$root/(common|kadrun|rubrik)/" >"$root/build-lint/clang-tidy.log" 2>&1
status=$?
if grep -qE '(warning|error): ' "$root/build-lint/clang-tidy.log" || [ $status -ne 0 ]; then
  grep -E '(warning|error): ' "$root/build-lint/clang-tidy.log" | sort -u
  echo "lint: clang-tidy findings (full log in build-lint/clang-tidy.log)"
  exit 1
fi
echo "lint: no compiler warnings, no clang-tidy findings"
