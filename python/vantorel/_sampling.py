# Up-sampling by zero insertion and down-sampling by decimation, with the phase carried from
# block to block.
import ctypes

import numpy as np

from . import _lib


def _resample(function, x, out_len, factor, phase):
    if x.size == 0:
        return np.empty(0, np.float32), phase
    y = np.empty(max(out_len, 1), np.float32)  # never an empty buffer, whose address may be null
    dst_len = ctypes.c_int32()
    next_phase = ctypes.c_int32(phase)
    with _lib.lock:
        function(
            _lib.address(x), x.size, _lib.address(y), ctypes.byref(dst_len), factor, ctypes.byref(next_phase)
        )
    return y[: dst_len.value], next_phase.value


def upsample(x, factor, phase=0):
    """Zero insertion: output phase + k*factor holds x[k], every other output +0.0.

    Returns the len(x)*factor outputs and the phase of the next block, which is `phase` again.
    Samples pass as bit patterns.
    """
    x = _lib.real_vector(x)
    factor, phase = _lib.factor_and_phase(factor, phase)
    if x.size * factor > _lib.INT32_MAX:
        raise ValueError(f"{x.size} samples up-sampled by {factor} exceed 2**31 - 1 outputs")
    return _resample(_lib.lib.zelsUpSample, x, x.size * factor, factor, phase)


def downsample(x, factor, phase=0):
    """Decimation: keeps x[phase], x[phase + factor], ...

    Returns those samples and the phase of the next block (the offset in it of the next sample
    to keep), so a signal down-sampled block by block gives the samples of one call. Samples
    pass as bit patterns.
    """
    x = _lib.real_vector(x)
    factor, phase = _lib.factor_and_phase(factor, phase)
    count = max(0, -(-(x.size - phase) // factor))
    return _resample(_lib.lib.zelsDownSample, x, count, factor, phase)
