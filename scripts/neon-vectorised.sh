#!/usr/bin/env bash
# Evidence, without timings, that the arm64 build's NEON units run their arithmetic in
# vector lanes: per unit, the count of two-double (v.2d) and four-float (v.4s) arithmetic
# instructions, of widening and narrowing conversions, of interleaving loads and stores,
# and of scalar double arithmetic (the leftovers). Fails if a unit lacks the vector work it
# is written for. Timings under qemu say nothing about a real CPU, so none are taken.
#   bash scripts/neon-vectorised.sh [BUILD_DIR]   (default build/arm64)
set -euo pipefail
build=${1:-build/arm64}
objdump=aarch64-linux-gnu-objdump
count() { grep -cE "$1" "$2" || true; }
status=0
printf "%-16s %6s %6s %6s %6s %6s %6s %6s %8s %8s\n" unit fadd.2d fsub.2d fmul.2d fdiv.2d fmul.4s fcvtl fcvtn ldN/stN scalar
for unit in fft/zelfftk fir/firkern iir/iirkern iir/iirbiquad vector/rootln vector/veckern sampling/samplkern; do
  object=$(find "$build" -path "*src/${unit}_neon.cpp.o" | head -1)
  [ -n "$object" ] || { echo "no object for ${unit}_neon.cpp in $build"; exit 1; }
  listing=$(mktemp)
  "$objdump" -d --no-show-raw-insn "$object" >"$listing"
  add=$(count 'fadd\s+v[0-9]+\.2d' "$listing")
  sub=$(count 'fsub\s+v[0-9]+\.2d' "$listing")
  mul=$(count 'fmul\s+v[0-9]+\.2d' "$listing")
  div=$(count 'fdiv\s+v[0-9]+\.2d' "$listing")
  mul4=$(count 'fmul\s+v[0-9]+\.4s' "$listing")
  widen=$(count 'fcvtl2?\s' "$listing")
  narrow=$(count 'fcvtn2?\s' "$listing")
  interleaved=$(count '\s(ld|st)[234]\s' "$listing")
  scalar=$(count '(fadd|fsub|fmul|fdiv)\s+d[0-9]+' "$listing")
  rm -f "$listing"
  printf "%-16s %6d %6d %6d %6d %6d %6d %6d %8d %8d\n" "$(basename "$unit")_neon" "$add" "$sub" "$mul" "$div" \
    "$mul4" "$widen" "$narrow" "$interleaved" "$scalar"
  case $unit in
    vector/veckern) need=$mul4 ;;
    sampling/samplkern) need=$interleaved ;;
    *) need=$((add * mul)) ;;
  esac
  if [ "$need" -eq 0 ]; then
    echo "  ${unit}_neon.cpp: no vector instructions of the kind it is written for"
    status=1
  fi
done
exit $status
