#!/usr/bin/env bash
# Packs the package as it would be published, installs the tarball into a fresh folder the
# way a user does (no registry: the package has no dependencies) and runs a user's script
# there, which imports the package by its name; then type-checks a TypeScript user of the
# same calls against the package's declarations (TypeScript from the npm registry).
#   tarball.sh PACKAGE_DIR WORK_DIR NODE NPM
set -euo pipefail
package_dir=$1 work_dir=$2 node=$3 npm=$4
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work_dir"
mkdir -p "$work_dir/pack" "$work_dir/app"
tarball=$(cd "$package_dir" && "$npm" pack --silent --pack-destination "$work_dir/pack")
echo "packed $tarball"
tar -tzf "$work_dir/pack/$tarball" | sort
cp "$work_dir/pack/$tarball" "$work_dir/app/"
cp "$here/consumer/package.json" "$here/consumer/user.mjs" "$here/consumer/user.ts" "$here/consumer/tsconfig.json" \
  "$work_dir/app/"
cd "$work_dir/app"
"$npm" install --offline --no-audit --no-fund "./$tarball"
"$node" user.mjs
"$npm" install --no-audit --no-fund --no-save typescript@5.9.3
"$node" node_modules/typescript/bin/tsc -p tsconfig.json
echo "user.ts type-checks against the package's declarations"
