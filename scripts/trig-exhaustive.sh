#!/usr/bin/env bash
# The long checks of the library's sine, cosine and arctangent against GNU MPFR, outside the
# test command: every entry of the sine tables of orders 0..29, every float phase above pi/4
# whose remainder is smallest, and a random search for inputs next to a rounding boundary.
# Usage: bash scripts/trig-exhaustive.sh [threads] [maxOrder]   (about 1 minute on 6 threads)
set -euo pipefail
cd "$(dirname "$0")/.."
threads=${1:-6}
maxOrder=${2:-29}
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/linux --target trig_exhaustive >/dev/null
time build/linux/bin/trig_exhaustive tables "$maxOrder" "$threads"
build/linux/bin/trig_exhaustive phases "$threads"
build/linux/bin/trig_exhaustive search 300000000 "$threads" | grep -v '^atan2 ok\|^polar ok'
