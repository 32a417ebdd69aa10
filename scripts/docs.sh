#!/usr/bin/env bash
# Builds the API reference with Doxygen into build/docs/html; any warning fails the build,
# and so does a page a reader could not find their way through: an enum without a name, or
# a folder page without a description.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/docs
doxygen docs/Doxyfile
html=build/docs/html
if grep -l 'anonymous enum' "$html"/*.html; then
  echo "docs: the pages above show an enum without a name"
  exit 1
fi
for page in "$html"/dir_*.html; do
  if ! grep -q 'Detailed Description' "$page"; then
    echo "docs: $page, a folder's page, has no description"
    exit 1
  fi
done
echo "API reference: $PWD/$html/index.html"
