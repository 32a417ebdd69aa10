#!/usr/bin/env bash
# Installs the build tools (as root, with apt-get), then builds and runs every test:
# the Linux x86-64 build, the sanitizer build (ASan + UBSan) and the 32-bit Windows
# DLL with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${VANTOREL_SKIP_INSTALL:-0}" != 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update
  apt-get install -y cmake ninja-build g++ pkg-config googletest libbenchmark-dev libfftw3-dev \
    g++-mingw-w64-i686 binutils-mingw-w64-i686 wine32:i386 wine
  # Fuzzing, ThreadSanitizer and memory checking.
  apt-get install -y clang libclang-rt-14-dev valgrind
fi

jobs=$(nproc)
run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Linux x86-64"
run build/linux -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON
echo "== Linux test programs under valgrind memcheck"
bash scripts/memcheck.sh build/linux
echo "== Linux, AddressSanitizer + UndefinedBehaviorSanitizer"
run build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=ON
echo "== Fuzz targets, 25 s each (longer runs: bash scripts/fuzz.sh SECONDS)"
bash scripts/fuzz.sh 25
echo "== Eight threads under ThreadSanitizer"
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TSAN=ON \
  -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target tsan_threads
TSAN_OPTIONS=halt_on_error=1:exitcode=66 build/tsan/bin/tsan_threads
echo "== Windows 32-bit DLL under Wine"
run build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake

echo "== Same bits on both builds"
native=$(build/linux/bin/bits_digest)
windows=$(cd build/win32/bin && WINEDEBUG=-all WINEPREFIX="$PWD/../wineprefix" wine bits_digest.exe | tr -d '\r')
if [ "$native" != "$windows" ]; then
  diff <(echo "$native") <(echo "$windows") || true
  echo "bits_digest: the builds differ"
  exit 1
fi
echo "Output hashes compared between the Linux and the Windows build:"
echo "bits_digest: $(echo "$native" | wc -l) passed, 0 failed"
