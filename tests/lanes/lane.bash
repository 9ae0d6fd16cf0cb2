# Sourced by every lane (tests/lanes/*.sh) after `lane_name=<name>`.
#
# A lane that cannot run (a tool or package missing, tests left out of the
# build) must never look like a lane that passed:
# - with CI=true it fails, naming what is missing;
# - otherwise it ends with status 77 and a loud SKIPPED, which
#   tests/run_all.sh counts as skipped.

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
missing=()

# Every warning the code is held to, each an error (lint's bar). The native
# and Windows builds are made with them, so that the lint lane can check
# those builds instead of making builds of its own.
strict_warnings="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror"

in_ci() {
  case "${CI:-}" in true | TRUE | True | 1 | yes) return 0 ;; esac
  return 1
}

# cannot_run REASON...: ends the lane as failed (CI) or skipped.
cannot_run() {
  echo
  if in_ci; then
    echo "!!! $lane_name lane FAILED: it cannot run here (CI=true): $*"
    echo "!!! (bash tests/install_deps.sh installs the missing packages as root)"
    exit 1
  fi
  echo "################################################################"
  echo "### $lane_name lane SKIPPED: $*"
  echo "### (bash tests/install_deps.sh installs the missing packages as root)"
  echo "################################################################"
  exit 77
}

# need_command COMMAND "WHERE IT COMES FROM": notes a missing command.
need_command() {
  command -v "$1" >/dev/null 2>&1 || missing+=("$1 ($2)")
}

# need_file PATH "WHERE IT COMES FROM": notes a missing file.
need_file() {
  [ -e "$1" ] || missing+=("$1 ($2)")
}

# Ends the lane through cannot_run when anything was noted missing.
check_missing() {
  if [ ${#missing[@]} -gt 0 ]; then
    local list
    list=$(printf '%s; ' "${missing[@]}")
    cannot_run "not found on this machine: ${list%; }"
  fi
}

# cache_value BUILD_DIR NAME: a value of a configured build's cache.
cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null
}

# require_test_suites BUILD_DIR: the build must hold the unit tests and the
# end-to-end tests.
require_test_suites() {
  if [ "$(cache_value "$1" UNIT_TESTS)" != ON ]; then
    cannot_run "the unit tests are not built in $1: GoogleTest was not found" \
      "(Debian package libgtest-dev, or googletest for a cross build)"
  fi
  if ! (cd "$1" && ctest -N 2>/dev/null) | grep -q ' e2e_'; then
    cannot_run "the end-to-end tests are not registered in $1: CMake found no Python 3" \
      "(Debian package python3)"
  fi
}

# The builds that more than one lane uses, each configured in one way only,
# here: a lane that finds one already built (by an earlier lane of the same
# run) has nothing to rebuild; a lane run alone makes it.
# - build: native, Release (native, lint, browser)
configure_native_build() {
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$strict_warnings" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}
# - build-win: mingw-w64, Release, tests under Wine (windows, lint, browser)
configure_windows_build() {
  cmake --preset windows -DCMAKE_CXX_FLAGS="$strict_warnings" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}
# - build-fuzz: clang, the whole project instrumented for libFuzzer (fuzz
#   builds the fuzz targets; lint builds everything, to hold the code to
#   clang's reading of the warnings too)
configure_clang_build() {
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
  cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags $strict_warnings" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBUILD_TESTING=ON >/dev/null
}

# junit_results FILE: the tests of a JUnit file, a line each: "ran NAME",
# "skipped NAME REASON" or "disabled NAME" (tests/lanes/junit_results.py).
junit_results() {
  python3 "$root/tests/lanes/junit_results.py" "$1"
}

# allowed_skip REASON: the reason names a kind of skip ("[kind]") that
# TESTS_MAY_SKIP lists (only the reprotest lane sets it).
allowed_skip() {
  local kind
  for kind in ${TESTS_MAY_SKIP:-}; do
    [[ $1 == *"[$kind]"* ]] && return 0
  done
  return 1
}

# fail_on_skips JUNIT_FILE WHERE: every skipped test of the file means part of
# the lane did not run: cannot_run (a failure under CI). Disabled tests (an
# end-to-end script of another kind of build, by its own RUNS_ONLY_ON) are
# named, and are no skip; nor are the skips that TESTS_MAY_SKIP allows, which
# are listed.
fail_on_skips() {
  local results kind name reason skipped=()
  results=$(junit_results "$1") || { echo "$lane_name lane: cannot read $1"; exit 1; }
  while IFS=$'\t' read -r kind name reason; do
    case $kind in
      skipped)
        if allowed_skip "$reason"; then
          echo "($lane_name lane: skipped as allowed here: $name: $reason)"
        else
          skipped+=("$name${reason:+ ($reason)}")
        fi ;;
      disabled) echo "($lane_name lane: $name is another kind of build's, as it says itself)" ;;
    esac
  done <<<"$results"
  if [ ${#skipped[@]} -gt 0 ]; then
    local list
    list=$(printf '%s; ' "${skipped[@]}")
    cannot_run "tests skipped in $2: ${list%; }"
  fi
}

# run_ctest BUILD_DIR CTEST_ARGS...
# Runs ctest (each test within the build's own timeout, TEST_TIMEOUT); a
# failed test fails the lane. Then any skipped test, read from ctest's JUnit
# output, means part of the lane did not run: cannot_run.
run_ctest() {
  local build=$1; shift
  local junit="$build/ctest-junit.xml"
  rm -f "$junit"
  # The whole output of passed tests too, so that the JUnit file holds the
  # cases a cross-built test binary skipped inside.
  (cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" \
    --test-output-size-passed 4000000 --output-junit "$junit" "$@") 2>&1 |
    tee "$build/ctest-output.txt"
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || return "$status"
  fail_on_skips "$junit" "$build"
}
