#!/usr/bin/env bash
# Builds the Python package's own library (the shared library's functions plus the error
# controls that make failures recoverable; reusing build/linux), installs the package into a
# fresh virtual environment over Debian's Python, numpy, scipy and dask without any package
# index, checks that the install left the source tree as it was and that the wheel is tagged
# for its platform, then runs the README's Python example, the docstring examples and the
# Python tests against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux
env=build/python-env
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target vantorel vantorel_python

rm -rf "$env" build/python-wheel
/usr/bin/python3 -m venv --system-site-packages "$env"
before=$(git status --porcelain --ignored -- python)
# The install places a copy of the library in the package, where it is found without settings.
export VANTOREL_LIBRARY="$PWD/$build/bin/libvantorel_python.so"
pip=("$env/bin/pip" --disable-pip-version-check --quiet)
"${pip[@]}" install --no-index --no-build-isolation ./python
"${pip[@]}" wheel --no-index --no-build-isolation --no-deps -w build/python-wheel ./python
unset VANTOREL_LIBRARY
after=$(git status --porcelain --ignored -- python)
if [ "$before" != "$after" ]; then
  echo "installing the package changed the source tree:"; diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
wheel=$(ls build/python-wheel/vantorel-*.whl)
case "$wheel" in
  *-py3-none-linux_x86_64.whl) echo "wheel: ${wheel##*/}" ;;
  *) echo "the wheel $wheel is not tagged for linux_x86_64"; exit 1 ;;
esac

example=build/python-readme-example.py
awk '/^```python$/ {on = 1; next} /^```$/ {on = 0} on' README.md > "$example"
(cd build && "../$env/bin/python" "../$example")
package=$("$env/bin/python" -c 'import os, vantorel; print(os.path.dirname(vantorel.__file__))')
"$env/bin/python" -m pytest -q -p no:cacheprovider --doctest-modules "$package" python/tests
# The same functions over the plain shared library, which loops over rows in Python.
VANTOREL_LIBRARY="$PWD/$build/bin/libvantorel.so" "$env/bin/python" -m pytest -q -p no:cacheprovider \
  python/tests/test_scipy_api.py python/tests/test_objects.py python/tests/test_fft.py python/tests/test_threads.py
