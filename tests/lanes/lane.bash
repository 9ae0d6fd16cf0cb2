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

# The end-to-end scripts that only one build can run; the other build's
# lanes expect ctest to report them as skipped.
windows_only_scripts=(e2e_windows_test e2e_windows_names_test)
native_posix_only_scripts=(e2e_fault_test e2e_terminal_test e2e_page_link_test
  e2e_rubrik_edges_test e2e_case_insensitive_fs_test)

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

# run_ctest BUILD_DIR EXPECTED_SKIP... -- CTEST_ARGS...
# Runs ctest; a failed test fails the lane. Then every skipped test (one that
# ctest reports as not run, or a GoogleTest case reported as SKIPPED inside a
# test binary) that is not one of EXPECTED_SKIP (ctest names, each the
# business of another lane) means part of the lane did not run: cannot_run.
run_ctest() {
  local build=$1; shift
  local expected=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do expected+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  local log="$build/ctest-output.txt"
  (cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@") 2>&1 |
    tee "$log"
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || return "$status"

  local skipped=() name
  while IFS= read -r name; do
    [ -n "$name" ] && skipped+=("$name")
  done < <(
    sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log"
    # Cases skipped inside a binary that ctest runs as one test (the cross
    # build); the summary line "N tests, listed below" is no case.
    sed -n 's/^\[  SKIPPED \] \([^ ]*\)\( .*\)\{0,1\}$/\1/p' \
      "$build/Testing/Temporary/LastTest.log" 2>/dev/null | grep -v '^[0-9]*$'
  )
  local unexpected=() e ok
  for name in $(printf '%s\n' "${skipped[@]}" | sort -u); do
    ok=
    for e in "${expected[@]}"; do [ "$name" = "$e" ] && ok=1; done
    if [ -n "$ok" ]; then
      echo "($lane_name lane: $name is skipped here by design; another lane runs it)"
    else
      unexpected+=("$name")
    fi
  done
  if [ ${#unexpected[@]} -gt 0 ]; then
    cannot_run "tests skipped in $build: ${unexpected[*]} (why: $build/Testing/Temporary/LastTest.log)"
  fi
}
