#!/usr/bin/env bash
# The lint lane: checks the layout of every C and C++ file (.clang-format),
# builds the programs and their tests with every warning the code is held to
# as an error, with gcc natively and for Windows and with clang, then runs
# clang-tidy (.clang-tidy) over the project's own sources, each build's as
# that build compiles them. Any difference, warning or finding fails the lane.
# The builds are those of the native, Windows and fuzz lanes (lane.bash),
# which are made with the same warnings: what an earlier lane built is not
# built again.
set -u
lane_name=lint
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command clang++ "Debian package clang"
need_command clang-tidy "Debian package clang-tidy"
# The layout is that of this version: another one formats a little otherwise.
need_command clang-format-14 "Debian package clang-format-14"
need_command x86_64-w64-mingw32-g++-posix "Debian package g++-mingw-w64-x86-64"
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$tidy" ] || missing+=("run-clang-tidy (Debian package clang-tidy)")
check_missing

if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git -C "$root" ls-files -- '*.cpp' '*.h' '*.c')
else
  mapfile -t sources < <(find common kadrun rubrik bench fuzz tests \
    -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
fi
if ! clang-format-14 --dry-run --Werror "${sources[@]}"; then
  echo "lint: files not laid out as .clang-format says (clang-format-14 -i FILE lays one out)"
  exit 1
fi

build=$root/build
configure_native_build || exit 1
require_test_suites "$build"
cmake --build "$build" -j "$jobs" || { echo "lint: the build has warnings"; exit 1; }
win_build=$root/build-win
configure_windows_build || exit 1
require_test_suites "$win_build"
cmake --build "$win_build" -j "$jobs" || { echo "lint: the Windows build has warnings"; exit 1; }
# clang reads some warnings more strictly (sign conversions): all of its
# build, not only the fuzz targets.
configure_clang_build || exit 1
require_test_suites "$root/build-fuzz"
cmake --build "$root/build-fuzz" -j "$jobs" || { echo "lint: the clang build has warnings"; exit 1; }

# tidy BUILD_DIR ARGS...: clang-tidy over the project's files that BUILD_DIR
# compiles; its findings fail the lane. Compiler warnings are the build's to
# tell (gcc, above); clang-tidy gives its own checks only.
tidy() {
  local dir=$1; shift
  local log=$dir/clang-tidy.log
  "$tidy" -p "$dir" -j "$jobs" -quiet -extra-arg=-w "$@" \
    "$root/(common|kadrun|rubrik|tests/tools)/" >"$log" 2>&1
  local status=$?
  if grep -qE '(warning|error): ' "$log" || [ $status -ne 0 ]; then
    grep -E '(warning|error): ' "$log" | sort -u
    echo "lint: clang-tidy findings (full log in ${log#"$root"/})"
    exit 1
  fi
}
tidy "$build"

# The Windows sources (platform_win32_*.cpp, their tests, the launcher) as the
# cross compiler sees them: the mingw target, and its compiler's C++ library,
# whose folder (12-posix) clang does not find by itself; CMake found it when
# it configured the build.
cross_args=(-extra-arg-before=--target=x86_64-w64-mingw32)
while IFS= read -r dir; do
  case $dir in */include/c++*) cross_args+=("-extra-arg=-stdlib++-isystem$dir") ;; esac
done < <(cmake -DBUILD="$win_build" -P "$root/tests/lanes/compiler_include_dirs.cmake" 2>&1)
[ ${#cross_args[@]} -gt 1 ] || { echo "lint: the mingw C++ headers were not found"; exit 1; }
tidy "$win_build" "${cross_args[@]}"
echo "lint: no compiler warnings, no clang-tidy findings"
