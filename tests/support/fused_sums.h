// Test support: the sums on the multiply-add units of core/pinned.h beside the adds and
// subtracts they replace, each compiled for the instruction set of the kernels that use them.
#pragma once

#include <stddef.h>

namespace vantorel::test {

// For i < n (a multiple of 8): sum[i] = a[i] + b[i] and dif[i] = a[i] - b[i] by addpd and
// subpd, fusedSum[i] and fusedDif[i] by pinned::fusedAdd and pinned::fusedSub, in the
// vector width given. Each variant may only run where the CPU has its instruction set.
struct FusedSums {
    double *sum, *dif, *fusedSum, *fusedDif;
};
void fusedSums128Fma(const double* a, const double* b, size_t n, const FusedSums& out);
void fusedSums256Fma(const double* a, const double* b, size_t n, const FusedSums& out);
void fusedSums512(const double* a, const double* b, size_t n, const FusedSums& out);

}  // namespace vantorel::test
