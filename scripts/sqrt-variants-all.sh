#!/usr/bin/env bash
# Long run: every fast square-root variant the CPU runs against the scalar reference over all
# 2^32 float patterns, each in all three places of a group (about 25 seconds on 4 threads of
# an AMD EPYC), on the Linux build's static library.
#   bash scripts/sqrt-variants-all.sh [BUILD_DIR] [THREADS]   (default build/linux, 6)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
threads=${2:-6}
cmake --build "$build" --target vantorel_static >/dev/null
g++ -O2 -std=c++20 -ffp-contract=off -Iinclude -Isrc tests/long/sqrt_variants_all.cpp "$build/libvantorel.a" -lpthread \
  -o "$build/sqrt_variants_all"
"$build/sqrt_variants_all" "$threads"
