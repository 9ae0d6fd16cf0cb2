#!/usr/bin/env bash
# Builds and runs every test lane (tests/lanes/*.sh), one after the other.
# A lane passes (status 0), fails, or is skipped (status 77: it cannot run
# on this machine, which it says loudly; with CI=true such a lane fails
# instead). The last line counts the lanes: "N passed, N failed, N skipped";
# the status is 1 when a lane failed.
set -u
source "$(dirname "$0")/lanes/lane.bash"  # the root folder, in_ci

# The known lanes in their order, then any other lane in tests/lanes.
order=(native lint sanitize fuzz windows browser package)
lanes=("${order[@]}")
for script in tests/lanes/*.sh; do
  name=$(basename "$script" .sh)
  [[ " ${order[*]} " == *" $name "* ]] || lanes+=("$name")
done

passed=() failed=() skipped=()
for name in "${lanes[@]}"; do
  echo
  echo "=== lane: $name"
  start=$SECONDS
  bash "tests/lanes/$name.sh"
  status=$?
  took="$((SECONDS - start)) s"
  if [ "$status" -eq 0 ]; then
    echo "=== lane $name: passed ($took)"
    passed+=("$name")
  elif [ "$status" -eq 77 ] && ! in_ci; then
    echo "=== lane $name: SKIPPED ($took)"
    skipped+=("$name")
  else
    echo "=== lane $name: FAILED, status $status ($took)"
    failed+=("$name")
  fi
done

echo
echo "=== lanes passed:  ${passed[*]:-none}"
echo "=== lanes failed:  ${failed[*]:-none}"
echo "=== lanes SKIPPED: ${skipped[*]:-none}"
echo "${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
[ ${#failed[@]} -eq 0 ]
