#!/usr/bin/env bash
# Long run: the lone-element logarithm of every positive finite float against GNU MPFR
# (Debian's libmpfr-dev), on the Linux build's shared library.
#   bash scripts/ln-alone-mpfr.sh [BUILD_DIR] [THREADS]   (default build/linux, 6)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
threads=${2:-6}
lib=$(cd "$build/bin" && pwd)
g++ -O2 -std=c++20 -Iinclude tests/long/ln_alone_mpfr.cpp "$lib/libvantorel.so" -Wl,-rpath,"$lib" -lmpfr -lpthread \
  -o "$build/ln_alone_mpfr"
"$build/ln_alone_mpfr" "$threads"
