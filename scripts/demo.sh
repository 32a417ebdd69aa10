#!/usr/bin/env bash
# Installs the build tools (as root, with apt-get), builds the library and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${VANTOREL_SKIP_INSTALL:-0}" != 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y cmake ninja-build g++
fi

cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF
cmake --build build/demo
./build/demo/bin/signal_demo
echo
./build/demo/bin/vector_demo

# The examples, on their built-in signals; their plots and sound files go to build/demo/output.
out=build/demo/output
mkdir -p "$out"
for example in analyser stream_filter resample; do
  echo
  echo "== $example"
  (cd "$out" && "../bin/$example")
done
echo
echo "Output files:"
for file in analyser.svg analyser_spectrogram.svg stream_filter.svg tone_44100.wav tone_48000.wav; do
  echo "  $PWD/$out/$file"
done
echo "(open the .svg plots in a web browser; each program's --help tells how to run it on a WAV file)"
