#!/usr/bin/env bash
# Installs the build tools (as root, with apt-get), then builds and runs every test:
# the Linux x86-64 build, the sanitizer build (ASan + UBSan), the 32-bit and 64-bit
# Windows DLLs with their tests under Wine, the Linux arm64 build under qemu-user, and the
# WebAssembly build with its tests, its npm package and its page (Node, headless Chromium).
# Each shipped build is also installed and packaged (Debian packages, zips) and a user's
# program is built against the result.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${VANTOREL_SKIP_INSTALL:-0}" != 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update
  apt-get install -y cmake ninja-build g++ pkg-config dpkg-dev googletest libbenchmark-dev libfftw3-dev \
    g++-mingw-w64-i686 binutils-mingw-w64-i686 wine32:i386 wine \
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64
  # The examples' checks and plot rendering, and the API reference.
  apt-get install -y python3 chromium doxygen
  # The Debian packages' check.
  apt-get install -y lintian
  apt-get install -y python3-numpy python3-scipy python3-pytest python3-venv python3-setuptools \
    python3-pip python3-wheel python3-dask python3-distributed
  # The LV2 plugin's headers and host (lv2apply), and the examples' WAV files (sox, alsa-utils).
  apt-get install -y lv2-dev lilv-utils sox alsa-utils
  # Fuzzing, ThreadSanitizer and memory checking.
  apt-get install -y clang libclang-rt-14-dev valgrind
  # The Linux arm64 build, its tests run under user-mode emulation.
  apt-get install -y g++-aarch64-linux-gnu qemu-user
  # WebAssembly: Debian's emscripten (its nodejs dependency is met by the installed
  # nodesource Node 20, which stays; its recommendations are not needed) and chromedriver for
  # the page's test.
  apt-get install -y --no-install-recommends emscripten chromium-driver
  # The references of the sine, cosine and arctangent tests.
  apt-get install -y libmpfr-dev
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
run build/linux -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_RENDER_PLOTS=ON -DCMAKE_INSTALL_PREFIX=/usr
echo "== Python binding, installed in a fresh virtual environment"
bash scripts/test-python.sh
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
echo "== Windows 64-bit DLL under Wine"
run build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
echo "== Linux arm64 (NEON kernels) under qemu-user"
run build/arm64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_INSTALL_PREFIX=/usr
bash scripts/neon-vectorised.sh build/arm64

echo "== WebAssembly (emscripten, SIMD128): test programs and the npm package under Node"
run build/wasm -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
echo "== The live spectrum page in headless Chromium"
bash scripts/test-web.sh build/wasm build/linux

echo "== API reference (Doxygen, warnings are errors)"
bash scripts/docs.sh

echo "== Same bits on all builds"
native=$(build/linux/bin/bits_digest)
for build in win32 win64; do
  windows=$(cd build/$build/bin && WINEDEBUG=-all WINEPREFIX="$PWD/../wineprefix" wine bits_digest.exe | tr -d '\r')
  if [ "$native" != "$windows" ]; then
    diff <(echo "$native") <(echo "$windows") || true
    echo "bits_digest: the Linux and the $build builds differ"
    exit 1
  fi
done
arm64=$(qemu-aarch64 -L /usr/aarch64-linux-gnu build/arm64/bin/bits_digest)
if [ "$native" != "$arm64" ]; then
  diff <(echo "$native") <(echo "$arm64") || true
  echo "bits_digest: the Linux x86-64 and the Linux arm64 builds differ"
  exit 1
fi
echo "Output hashes compared between the Linux x86-64, the Windows 32-bit, the Windows 64-bit and the Linux arm64 build:"
echo "bits_digest: $(echo "$native" | wc -l) passed, 0 failed"
# WebAssembly leaves the sign and payload of NaN results open: NaN outputs compare as NaNs,
# every other bit exactly.
native_nan=$(build/linux/bin/bits_digest --nan-class)
wasm=$(node --no-experimental-fetch build/wasm/bin/bits_digest.js --nan-class)
if [ "$native_nan" != "$wasm" ]; then
  diff <(echo "$native_nan") <(echo "$wasm") || true
  echo "bits_digest --nan-class: the Linux and the WebAssembly builds differ"
  exit 1
fi
echo "Output hashes compared between the Linux and the WebAssembly build (NaNs as NaNs):"
echo "bits_digest --nan-class: $(echo "$wasm" | wc -l) passed, 0 failed"
