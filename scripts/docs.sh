#!/usr/bin/env bash
# Builds the API reference with Doxygen into build/docs/html; any warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/docs
doxygen docs/Doxyfile
echo "API reference: $PWD/build/docs/html/index.html"
