# Up-sampling by zero insertion and down-sampling by decimation along one axis, with the phase
# carried from block to block.
import ctypes

import numpy as np

from . import _lib


def _resample(function, data, out_len, factor, phase):
    """One call per row of data (a 2-D float32 array); every row gives out_len samples."""
    y = np.empty((data.shape[0], max(out_len, 1)), np.float32)  # never a null buffer
    dst_len = ctypes.c_int32()
    next_phase = ctypes.c_int32(phase)
    for source, destination in zip(_lib.row_addresses(data), _lib.row_addresses(y)):
        next_phase.value = phase
        function(source, data.shape[1], destination, ctypes.byref(dst_len), factor, ctypes.byref(next_phase))
    return y[:, :out_len], next_phase.value


def upsample(x, factor, phase=0, axis=-1):
    """Zero insertion: output phase + k*factor holds x[k], every other output +0.0.

    Parameters
    ----------
    x : array_like
        Real samples of any shape; converted to float32 and passed as bit patterns.
    factor : int
        Up-sampling factor, 1 or more.
    phase : int, optional
        Position of each input within its `factor` outputs, 0 to factor - 1.
    axis : int, optional
        Axis along which to up-sample (default -1).

    Returns
    -------
    y : numpy.ndarray
        float32, the shape of x with len * factor samples along `axis`.
    next_phase : int
        The phase for the next block, `phase` again.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.upsample([1.0, 2.0], 3, phase=1)
    (array([0., 1., 0., 0., 2., 0.], dtype=float32), 1)
    """
    rows = _lib.Rows(x, axis, "x", "biuf", np.float32)
    factor, phase = _lib.factor_and_phase(factor, phase)
    if rows.length * factor > _lib.INT32_MAX:
        raise ValueError(f"{rows.length} samples up-sampled by {factor} exceed 2**31 - 1 outputs")
    out_len = rows.length * factor
    if rows.length == 0 or rows.count == 0:
        return rows.restore(np.empty((rows.count, out_len), np.float32)), phase
    data = rows.data
    if rows.data.size <= _lib.INT32_MAX:
        # Every input gives its own `factor` outputs: all rows in one call.
        data = data.reshape(1, -1)
    y, next_phase = _resample(_lib.lib.zelsUpSample, data, data.shape[1] * factor, factor, phase)
    return rows.restore(y.reshape(rows.count, out_len)), next_phase


def downsample(x, factor, phase=0, axis=-1):
    """Decimation: keeps x[phase], x[phase + factor], ... along `axis`.

    Parameters
    ----------
    x : array_like
        Real samples of any shape; converted to float32 and passed as bit patterns.
    factor : int
        Down-sampling factor, 1 or more.
    phase : int, optional
        Offset of the first sample kept, 0 to factor - 1.
    axis : int, optional
        Axis along which to down-sample (default -1).

    Returns
    -------
    y : numpy.ndarray
        float32, the shape of x with the kept samples along `axis`.
    next_phase : int
        The offset in the next block of the next sample to keep, so that a signal
        down-sampled block by block gives the samples of one call.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.downsample([0.0, 1.0, 2.0, 3.0, 4.0], 2)
    (array([0., 2., 4.], dtype=float32), 1)
    """
    rows = _lib.Rows(x, axis, "x", "biuf", np.float32)
    factor, phase = _lib.factor_and_phase(factor, phase)
    count = max(0, -(-(rows.length - phase) // factor))
    if rows.length == 0 or rows.count == 0:
        return rows.restore(np.empty((rows.count, 0), np.float32)), phase
    data = rows.data
    if rows.length % factor == 0 and data.size <= _lib.INT32_MAX:
        # Rows of whole periods: one call over all of them keeps the same samples.
        data = data.reshape(1, -1)
    y, next_phase = _resample(
        _lib.lib.zelsDownSample, data, count * data.shape[1] // rows.length, factor, phase
    )
    return rows.restore(y.reshape(rows.count, count)), next_phase
