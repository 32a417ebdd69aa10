#!/usr/bin/env bash
# Runs every test program of a Linux build (default build/linux) under valgrind memcheck, two at
# a time: any invalid access, use of an undefined value or leaked block fails the run.
# valgrind computes SSE arithmetic in round-to-nearest only (no other rounding mode, no
# flush-to-zero or denormals-are-zero) and x87 arithmetic in double precision, so the tests of
# the caller's floating-point environment and of the extended-precision logarithm are left out.
# Its virtual CPU has no AVX-512, so the kernels run at the AVX2 level there and the check of
# the CPU probe against the kernel's flags in /proc/cpuinfo is left out too. Its fused
# multiply-add does not keep the processor's NaN rules (a NaN subtracted through a·1 - b comes
# out with the other sign), so the tests that compare NaN payloads of the FMA sums and of the
# FFT variants that use them are left out as well; the transforms still run in every other test.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/linux}/bin
filter='-FpEnvironment.*:*CallersRoundingMode*:*UnderEveryControlWord*:SqrtLn.Ln*:Cpu.FeatureQueryAgreesWithTheKernelsView'
filter+=':FusedSums.*:FftKernelsTest.EveryVariantMatchesTheReferenceBitForBit'
filter+=':FftKernelsTest.CombiningStageVariantsMatchTheReferenceAtEverySpan'
filter+=':FftKernelsTest.KernelVariantsMatchTheReferenceAtEverySize'
filter+=':FftKernelsTest.PermutedTransformVariantsMatchTheReference'
mkdir -p "$bin/memcheck"

check() {
  local test=$1 log="$bin/memcheck/$(basename "$1").log"
  if valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
      --show-leak-kinds=definite,indirect,possible "$test" --gtest_filter="$filter" >"$log" 2>&1; then
    echo "$(basename "$test"): no memcheck error, no leak"
  else
    tail -n 60 "$log"
    echo "$(basename "$test"): FAILED under valgrind"
    return 1
  fi
}
export -f check
export bin filter
ls "$bin"/test_* | xargs -P 2 -I{} bash -c 'check {}'
