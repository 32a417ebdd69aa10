#!/usr/bin/env bash
# Installs and packages one build, then builds tests/consumer against what a user gets and
# runs it. Linux: the installed tree through find_package and through pkg-config, and the
# two Debian packages extracted into a scratch root the same two ways. Windows: the zip,
# through find_package, pkg-config and an import library made from the .def with dlltool,
# each program run under Wine. Settings come from the environment (tests/CMakeLists.txt).
set -euo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${WORK_DIR:?}" "${PLATFORM:?}" "${VERSION:?}"
: "${CMAKE:?}" "${CPACK:?}" "${GENERATOR:?}" "${C_COMPILER:?}" "${CXX_COMPILER:?}" "${OBJDUMP:?}"
consumer=$SOURCE_DIR/tests/consumer
strict=(-std=c99 -Wall -Wextra -Wpedantic -Werror)

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The consumer's output, checked: it exits 0 and names the installed version.
expect_run() {
  local out
  out=$("$@" | tr -d '\r') || fail "$* exited with $?"
  [ "$out" = "vantorel $VERSION: consumer checks passed" ] || fail "$*: unexpected output '$out'"
  echo "  ran $*: $out"
}

# Builds the consumer with CMake against the tree at $1 into $2; extra arguments go to cmake.
cmake_consumer() {
  local prefix=$1 dir=$2
  shift 2
  "$CMAKE" -S "$consumer" -B "$dir" -G "$GENERATOR" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$dir.log" 2>&1 || { cat "$dir.log"; fail "cmake configure $dir"; }
  "$CMAKE" --build "$dir" >>"$dir.log" 2>&1 || { cat "$dir.log"; fail "cmake build $dir"; }
}

check_module() {
  "$CMAKE" "$@" -DDEF="$SOURCE_DIR/src/vantorel.def" -P "$SOURCE_DIR/cmake/check_exports.cmake" \
    >"$WORK_DIR/check.log" 2>&1 || { cat "$WORK_DIR/check.log"; fail "exports of the packaged module"; }
}

# A find_package request for the next major version must be refused.
expect_refused() {
  local dir=$WORK_DIR/refused
  if "$CMAKE" -S "$consumer" -B "$dir" -G "$GENERATOR" -DCMAKE_PREFIX_PATH="$1" \
    -DVANTOREL_REQUEST=$((${VERSION%%.*} + 1)).0 "${@:2}" >"$dir.log" 2>&1; then
    fail "find_package accepted version $((${VERSION%%.*} + 1)).0"
  fi
  grep -q "compatible with requested version" "$dir.log" || { cat "$dir.log"; fail "refused for another reason"; }
  rm -rf "$dir"
}

# pkg-config on the .pc files in $1; a tree extracted from Debian packages is read through
# PKG_CONFIG_SYSROOT_DIR=$sysroot, since its .pc file names the canonical /usr paths.
sysroot=
pc() {
  local dir=$1
  shift
  if [ -n "$sysroot" ]; then
    PKG_CONFIG_PATH=$dir PKG_CONFIG_SYSROOT_DIR=$sysroot pkg-config "$@"
  else
    PKG_CONFIG_PATH=$dir pkg-config "$@"
  fi
}

# A program linked with -static against libvantorel.a: it loads no vantorel module (on
# Linux no shared object at all, on Windows system DLLs only) and passes its checks.
expect_static() {
  local headers out
  headers=$("$OBJDUMP" -p "${@: -1}")
  if [ "$PLATFORM" = linux ]; then
    if grep -Eq "NEEDED|INTERP" <<<"$headers"; then fail "${*: -1} is not linked statically"; fi
  else
    if grep "DLL Name:" <<<"$headers" | grep -viEq "(kernel32|msvcrt)\.dll"; then
      fail "${*: -1} imports $(grep "DLL Name:" <<<"$headers" | tr -d '\n')"
    fi
  fi
  out=$("$@" | tr -d '\r') || fail "$* exited with $?"
  [ "$out" = "vantorel $VERSION: static consumer checks passed" ] || fail "$*: unexpected output '$out'"
  echo "  ran $*: $out"
}

# Links embed_consumer with -static and the flags of pkg-config --static for the tree at $1, into $2.
pkgconfig_static() {
  local pcdir
  pcdir=$(dirname "$(find "$1" -name vantorel.pc)")
  # shellcheck disable=SC2046
  "$C_COMPILER" "${strict[@]}" -static $(pc "$pcdir" --static --cflags vantorel) \
    "$consumer/embed_consumer.c" -o "$2" $(pc "$pcdir" --static --libs vantorel)
}

# The C++ example built with -static against the installed vantorel.hpp and libvantorel.a of
# the tree at $1, into $2, and run (under the emulator in $3, if any).
cpp_static() {
  local pcdir out
  pcdir=$(dirname "$(find "$1" -name vantorel.pc)")
  # shellcheck disable=SC2046
  "$CXX_COMPILER" -std=c++17 -Wall -Wextra -Werror -static $(pc "$pcdir" --static --cflags vantorel) \
    "$SOURCE_DIR/examples/cpp_peak.cpp" -o "$2" $(pc "$pcdir" --static --libs vantorel)
  out=$(${3:-} "$2" | tr -d '\r') || fail "$2 exited with $?"
  grep -q "^peak at 439.5 Hz" <<<"$out" && grep -q "^caught: zelsRealFft: No working Twd memory (status -4)$" <<<"$out" ||
    fail "$2: unexpected output '$out'"
  echo "  ran $2: $(head -1 <<<"$out")"
}

# Builds with the flags pkg-config gives for the tree at $1, into $2.
pkgconfig_consumer() {
  local pcdir
  pcdir=$(dirname "$(find "$1" -name vantorel.pc)")
  [ "$(pc "$pcdir" --modversion vantorel)" = "$VERSION" ] || fail "pkg-config version"
  # shellcheck disable=SC2046
  "$C_COMPILER" "${strict[@]}" $(pc "$pcdir" --cflags vantorel) "$consumer/consumer.c" \
    -o "$2" $(pc "$pcdir" --libs vantorel)
}

rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"

if [ "$PLATFORM" = linux ]; then
  : "${NM:?}"
  # A cross build (arm64): the consumers use its toolchain and run under its emulator.
  cross=()
  emulator=()
  if [ -n "${TOOLCHAIN:-}" ]; then
    cross=(-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN")
    read -r -a emulator <<<"${EMULATOR:?}"
  fi
  echo "== cmake --install"
  tree=$WORK_DIR/tree
  "$CMAKE" --install "$BUILD_DIR" --prefix "$tree" >/dev/null
  so=$(find "$tree" -name "libvantorel.so.$VERSION")
  libdir=$(dirname "$so")
  [ "$(readlink "$libdir/libvantorel.so.${VERSION%%.*}")" = "libvantorel.so.$VERSION" ] || fail "SONAME link"
  [ "$(readlink "$libdir/libvantorel.so")" = "libvantorel.so.${VERSION%%.*}" ] || fail "development link"
  [ -f "$tree/include/vantorel.h" ] || fail "header not installed"
  [ -f "$tree/include/vantorel_embed.h" ] && [ -f "$libdir/libvantorel.a" ] || fail "static library not installed"
  grep -qx "prefix=$tree" "$libdir/pkgconfig/vantorel.pc" || fail "the .pc file does not name $tree"
  cmake_consumer "$tree" "$WORK_DIR/tree-cmake" "${cross[@]}"
  expect_run "${emulator[@]}" "$WORK_DIR/tree-cmake/consumer"
  expect_static "${emulator[@]}" "$WORK_DIR/tree-cmake/embed_consumer"
  pkgconfig_static "$tree" "$WORK_DIR/tree-pc-static"
  expect_static "${emulator[@]}" "$WORK_DIR/tree-pc-static"
  [ -f "$tree/include/vantorel.hpp" ] || fail "vantorel.hpp not installed"
  cpp_static "$tree" "$WORK_DIR/tree-cpp" "${emulator[*]}"
  expect_refused "$tree" "${cross[@]}"
  pkgconfig_consumer "$tree" "$WORK_DIR/tree-pc"
  LD_LIBRARY_PATH=$libdir expect_run "${emulator[@]}" "$WORK_DIR/tree-pc"

  echo "== Debian packages, extracted with dpkg -x"
  "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK_DIR/deb" >"$WORK_DIR/cpack.log" 2>&1 ||
    { cat "$WORK_DIR/cpack.log"; fail cpack; }
  runtime=$(echo "$WORK_DIR"/deb/libvantorel${VERSION%%.*}_"$VERSION"_*.deb)
  dev=$(echo "$WORK_DIR"/deb/libvantorel-dev_"$VERSION"_*.deb)
  [ -f "$runtime" ] && [ -f "$dev" ] || fail "packages: $(ls "$WORK_DIR/deb")"
  # The runtime package holds the shared object and its SONAME link only; the header and
  # the development link belong to the -dev package, which depends on exactly this version.
  runtime_files=$(dpkg-deb -c "$runtime")
  grep -q "/libvantorel.so.${VERSION%%.*} -> libvantorel.so.$VERSION" <<<"$runtime_files" || fail "runtime link"
  if grep -Eq "vantorel\.h|libvantorel\.so -> " <<<"$runtime_files"; then fail "development files in $runtime"; fi
  dev_files=$(dpkg-deb -c "$dev")
  for f in /usr/include/vantorel.h /usr/include/vantorel_embed.h /libvantorel.a; do
    grep -q "$f\$" <<<"$dev_files" || fail "$f not in $dev"
  done
  if grep -q "libvantorel\.a" <<<"$runtime_files"; then fail "static library in $runtime"; fi
  [ "$(dpkg-deb -f "$dev" Depends)" = "libvantorel${VERSION%%.*} (= $VERSION)" ] || fail "Depends of $dev"
  grep -q "^libc6 " <<<"$(dpkg-deb -f "$runtime" Depends)" || fail "Depends of $runtime"
  if [ -n "${DEB_ARCH:-}" ]; then
    for deb in "$runtime" "$dev"; do
      [ "$(dpkg-deb -f "$deb" Architecture)" = "$DEB_ARCH" ] || fail "Architecture of $deb"
    done
    # The C library version in Depends covers every versioned symbol the module takes.
    needs=$("$OBJDUMP" -T "$(find "$BUILD_DIR/bin" -name "libvantorel.so.$VERSION")" |
      grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
    min=$(dpkg-deb -f "$runtime" Depends | sed -n 's/^libc6 (>= \([0-9.]*\)).*/\1/p')
    dpkg --compare-versions "$needs" le "$min" || fail "Depends libc6 >= $min, the module needs $needs"
    echo "  $(basename "$runtime"), $(basename "$dev"): Architecture $DEB_ARCH, C library symbols up to $needs"
  fi
  shlibs=$(dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./shlibs)
  grep -q "^libvantorel ${VERSION%%.*} libvantorel${VERSION%%.*} " <<<"$shlibs" || fail "shlibs: $shlibs"
  # ldconfig runs through the trigger; no maintainer script is left.
  [ "$(dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./triggers)" = "activate-noawait ldconfig" ] || fail "triggers"
  if dpkg-deb --ctrl-tarfile "$runtime" | tar -t | grep -Eq "postinst|postrm"; then fail "maintainer scripts"; fi
  # The documentation package: changelog, the examples' sources, the HTML reference if built.
  doc=$(echo "$WORK_DIR"/deb/libvantorel-doc_"$VERSION"_all.deb)
  [ -f "$doc" ] || fail "no documentation package: $(ls "$WORK_DIR/deb")"
  doc_files=$(dpkg-deb -c "$doc")
  wanted=(/usr/share/doc/libvantorel-doc/changelog.gz /usr/share/doc/libvantorel-doc/examples/cpp_peak.cpp)
  [ -f "$BUILD_DIR/reference/html/index.html" ] && wanted+=(/usr/share/doc/libvantorel-doc/html/index.html)
  for f in "${wanted[@]}"; do grep -q "$f\$" <<<"$doc_files" || fail "$f not in $doc"; done
  if command -v lintian >/dev/null; then
    echo "== lintian"
    lintian --fail-on error,warning "$runtime" "$dev" "$doc" 2>&1 | grep -v "root privileges" || true
    lintian --fail-on error,warning "$runtime" "$dev" "$doc" >/dev/null 2>&1 || fail "lintian"
  else
    echo "== lintian is not installed: the packages are not checked"
  fi
  root=$WORK_DIR/root
  dpkg -x "$runtime" "$root"
  dpkg -x "$dev" "$root"
  check_module -DMODE=elf -DTOOL="$NM" -DOBJDUMP="$OBJDUMP" -DSONAME="libvantorel.so.${VERSION%%.*}" \
    -DMODULE="$(find "$root" -name "libvantorel.so.$VERSION")"
  grep -qx "prefix=/usr" "$(find "$root" -name vantorel.pc)" || fail "the packaged .pc file does not name /usr"
  sysroot=$root
  cmake_consumer "$root/usr" "$WORK_DIR/deb-cmake" "${cross[@]}"
  expect_run "${emulator[@]}" "$WORK_DIR/deb-cmake/consumer"
  expect_static "${emulator[@]}" "$WORK_DIR/deb-cmake/embed_consumer"
  pkgconfig_static "$root/usr" "$WORK_DIR/deb-pc-static"
  expect_static "${emulator[@]}" "$WORK_DIR/deb-pc-static"
  cpp_static "$root/usr" "$WORK_DIR/deb-cpp" "${emulator[*]}"
  pkgconfig_consumer "$root/usr" "$WORK_DIR/deb-pc"
  LD_LIBRARY_PATH=$(dirname "$(find "$root" -name "libvantorel.so.$VERSION")") expect_run "${emulator[@]}" "$WORK_DIR/deb-pc"
else
  : "${TOOLCHAIN:?}" "${DLLTOOL:?}" "${EMULATOR:?}"
  echo "== zip package"
  "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -G ZIP -B "$WORK_DIR/zip" >"$WORK_DIR/cpack.log" 2>&1 ||
    { cat "$WORK_DIR/cpack.log"; fail cpack; }
  zip=$(echo "$WORK_DIR"/zip/vantorel-"$VERSION"-win*.zip)
  [ -f "$zip" ] || fail "zip: $(ls "$WORK_DIR/zip")"
  mkdir "$WORK_DIR/unzipped"
  (cd "$WORK_DIR/unzipped" && "$CMAKE" -E tar xf "$zip")
  tree=$WORK_DIR/unzipped/$(basename "$zip" .zip)
  for f in bin/vantorel.dll lib/libvantorel.dll.a lib/libvantorel.a lib/vantorel.def include/vantorel.h \
    include/vantorel_embed.h include/vantorel.hpp README.md LICENSE; do
    [ -f "$tree/$f" ] || fail "$f not in $(basename "$zip")"
  done
  check_module -DMODE=pe -DTOOL="$OBJDUMP" -DMODULE="$tree/bin/vantorel.dll"

  # Each program runs beside a copy of the DLL, as an application ships it, and must
  # import it by name.
  run_windows() {
    grep -q "DLL Name: vantorel.dll" <<<"$("$OBJDUMP" -p "$1")" || fail "$1 does not import vantorel.dll"
    cp "$tree/bin/vantorel.dll" "$(dirname "$1")/"
    expect_run "$EMULATOR" "$1"
  }
  cmake_consumer "$tree" "$WORK_DIR/zip-cmake" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"
  run_windows "$WORK_DIR/zip-cmake/consumer.exe"
  expect_static "$EMULATOR" "$WORK_DIR/zip-cmake/embed_consumer.exe"
  expect_refused "$tree" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"
  mkdir "$WORK_DIR/zip-pc"
  pkgconfig_consumer "$tree" "$WORK_DIR/zip-pc/consumer.exe"
  run_windows "$WORK_DIR/zip-pc/consumer.exe"
  pkgconfig_static "$tree" "$WORK_DIR/zip-pc/embed_consumer.exe"
  expect_static "$EMULATOR" "$WORK_DIR/zip-pc/embed_consumer.exe"
  cpp_static "$tree" "$WORK_DIR/zip-pc/cpp_peak.exe" "$EMULATOR"
  # A host whose tools make their own import library from the .def.
  mkdir "$WORK_DIR/def"
  "$DLLTOOL" -d "$tree/lib/vantorel.def" -l "$WORK_DIR/def/vantorel-own.a"
  "$C_COMPILER" "${strict[@]}" -I"$tree/include" "$consumer/consumer.c" "$WORK_DIR/def/vantorel-own.a" \
    -o "$WORK_DIR/def/consumer.exe"
  run_windows "$WORK_DIR/def/consumer.exe"
fi
echo "consumers: all passed"
