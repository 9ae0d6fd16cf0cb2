#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, the whole project instrumented,
# runs their short smoke tests (every seed, then a few thousand mutations)
# through ctest, then each target for a bounded time from its seed corpus.
# A crash, a failed property or a hang fails the lane; the input that did it
# is kept under build-fuzz/findings/ and named in the output.
set -u
lane_name=fuzz
source "$(dirname "$0")/lane.bash"
seconds=${FUZZ_SECONDS:-20}

need_command cmake "Debian package cmake"
need_command clang "Debian package clang"
need_command clang++ "Debian package clang"
need_command python3 "Debian package python3"
check_missing
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then
  major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
  cannot_run "clang cannot link libFuzzer with the sanitizers" \
    "(Debian package libclang-rt-${major:-N}-dev)"
fi

# The clang build that the lint lane also builds (whole) to check clang's
# warnings; here only the fuzz targets: the unit tests are the other lanes'.
configure_clang_build || exit 1
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzz_targets || exit 1

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Every seed corpus has its target, and every target its smoke test.
targets=()
for corpus in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
for name in "${targets[@]}"; do
  [ -x "$root/build-fuzz/fuzz/$name" ] || { echo "fuzz: $name was not built"; exit 1; }
done
run_ctest "$root/build-fuzz" -R '^fuzz_smoke_' || exit 1
ran=$(junit_results "$root/build-fuzz/ctest-junit.xml" | grep -c $'^ran\tfuzz_smoke_')
if [ "$ran" != "${#targets[@]}" ]; then
  echo "fuzz: ${ran:-no} smoke tests ran for ${#targets[@]} targets"
  exit 1
fi

failed=()
for name in "${targets[@]}"; do
  binary="$root/build-fuzz/fuzz/$name"
  # New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as
  # they are checked in.
  work="$root/build-fuzz/corpus/$name"
  findings="$root/build-fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "fuzz: $name for ${seconds}s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$name" \
      >"$root/build-fuzz/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$root/build-fuzz/$name.log" | tr '\n' ' '
    echo
  else
    tail -40 "$root/build-fuzz/$name.log"
    echo "fuzz: $name FAILED; the input is in $findings/ (replay it with"
    echo "      $binary <file>, then keep it as a case of that code's unit tests)"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
