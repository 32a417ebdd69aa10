#!/usr/bin/env bash
# Builds the Linux shared library (reusing build/linux), installs the Python package into a fresh
# virtual environment over Debian's Python and numpy without any package index, then runs the
# README's Python example and the Python tests against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux
env=build/python-env
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target vantorel

rm -rf "$env" python/build
/usr/bin/python3 -m venv --system-site-packages "$env"
# The install places a copy of the library in the package, where it is found without settings.
VANTOREL_LIBRARY="$PWD/$build/bin/libvantorel.so" \
  "$env/bin/pip" install --no-index --no-build-isolation --disable-pip-version-check --quiet ./python
unset VANTOREL_LIBRARY

example=build/python-readme-example.py
awk '/^```python$/ {on = 1; next} /^```$/ {on = 0} on' README.md > "$example"
(cd build && "../$env/bin/python" "../$example")
"$env/bin/python" -m pytest -q -p no:cacheprovider python/tests
