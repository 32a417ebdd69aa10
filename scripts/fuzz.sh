#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each one for the given number of seconds (default 600), starting from its committed
# seed corpus fuzz/corpus/<target>. New inputs go to build/fuzz/corpus/<target>, a failing
# input to build/fuzz/<target>-crash-*. Prints the executions of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_SANITIZE=ON -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF >/dev/null
targets=$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build build/fuzz -j "$(nproc)" --target $targets

for t in $targets; do
  mkdir -p "build/fuzz/corpus/$t"
  log="build/fuzz/$t.log"
  if ! "build/fuzz/bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$t-" \
      "build/fuzz/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$t: failed, input kept as build/fuzz/$t-crash-*"
    exit 1
  fi
  echo "$t: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") executions in ${seconds} s, no finding"
done
