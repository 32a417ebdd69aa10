// The FFT kernels on AVX2: four double lanes, each point widened from float on load
// and rounded once on store. Compiled for AVX2, run only where the CPU has it.
#include "fft/fftlanes_avx2.h"

namespace vantorel {

const FftKernels kFftAvx2 = lanesKernels<Avx2Lanes, bitReversePermuteSse2>();

}  // namespace vantorel
