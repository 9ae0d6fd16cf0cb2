#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, the whole project instrumented,
# then runs each for a bounded time from its seed corpus. A crash, a failed
# property or a hang fails the lane; the input that did it is kept under
# build-fuzz/findings/ and named in the output.
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
seconds=${FUZZ_SECONDS:-20}

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz lane skipped: clang is not installed"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz lane skipped: clang has no libFuzzer"
  exit 0
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzz_targets

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
for target in "$root"/fuzz/corpus/*/; do
  name=$(basename "$target")
  binary="$root/build-fuzz/fuzz/$name"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $name not built (its library is not there yet), skipped"
    continue
  fi
  # New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as
  # they are checked in.
  work="$root/build-fuzz/corpus/$name"
  findings="$root/build-fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "fuzz: $name for ${seconds}s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$target" \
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
