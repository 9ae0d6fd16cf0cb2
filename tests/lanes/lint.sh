#!/usr/bin/env bash
# The lint lane: builds the programs and their tests, natively and for
# Windows, with every warning the code is held to as an error, then runs
# clang-tidy (.clang-tidy) over the project's own sources. Any warning or
# finding fails the lane.
set -u
lane_name=lint
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command clang-tidy "Debian package clang-tidy"
need_command x86_64-w64-mingw32-g++-posix "Debian package g++-mingw-w64-x86-64"
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$tidy" ] || missing+=("run-clang-tidy (Debian package clang-tidy)")
check_missing

build=$root/build-lint
warnings="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$warnings" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
require_test_suites "$build"
cmake --build "$build" -j "$jobs" || { echo "lint: the build has warnings"; exit 1; }
cmake -S "$root" -B "$root/build-lint-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$warnings" >/dev/null || exit 1
require_test_suites "$root/build-lint-win"
cmake --build "$root/build-lint-win" -j "$jobs" || { echo "lint: the Windows build has warnings"; exit 1; }

# Compiler warnings are the build's to tell (gcc, above); clang-tidy gives
# its own checks only.
"$tidy" -p "$build" -j "$jobs" -quiet -extra-arg=-w \
  "$root/(common|kadrun|rubrik)/" >"$build/clang-tidy.log" 2>&1
status=$?
if grep -qE '(warning|error): ' "$build/clang-tidy.log" || [ $status -ne 0 ]; then
  grep -E '(warning|error): ' "$build/clang-tidy.log" | sort -u
  echo "lint: clang-tidy findings (full log in build-lint/clang-tidy.log)"
  exit 1
fi
echo "lint: no compiler warnings, no clang-tidy findings"
