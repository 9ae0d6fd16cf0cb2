#!/usr/bin/env bash
# Builds and runs every test lane. A lane whose tools are missing on this
# machine is skipped with a word saying so; a failing lane fails the run.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
failed=()

lane() {
  local name=$1; shift
  echo
  echo "=== lane: $name"
  if "$@"; then echo "=== lane $name: passed"; else echo "=== lane $name: FAILED"; failed+=("$name"); fi
}

native() {
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$root/build" -j "$jobs" &&
    (cd "$root/build" && ctest --output-on-failure -j "$jobs")
}

lane native native
for script in sanitize fuzz windows browser; do
  if [ -f "tests/lanes/$script.sh" ]; then
    lane "$script" bash "tests/lanes/$script.sh"
  fi
done

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "All lanes passed."
else
  echo "Failed lanes: ${failed[*]}"
  exit 1
fi
