# Real FFT of power-of-two signals to their N/2 + 1 bins and back, along any axis of an N-D
# array, with numpy's n=, axis= and norm= conventions.
import math

import numpy as np

from . import _lib

MAX_ORDER = 29
_NORMS = (None, "backward", "ortho", "forward")
_gate = _lib.TableGate()
_SIZES = {2**order: order for order in range(MAX_ORDER + 1)}


def _order(n, name):
    """log2 n, or a ValueError naming the powers of two nearest to n."""
    n = _lib.integer(n, name)
    if 1 <= n <= 2**MAX_ORDER and not n & (n - 1):
        return n.bit_length() - 1
    if n < 1:
        raise ValueError(f"{name} must be a power of two from 1 to 2**{MAX_ORDER}, got {n}")
    if n > 2**MAX_ORDER:
        raise ValueError(f"{name} = {n} is above the largest size, 2**{MAX_ORDER} = {2**MAX_ORDER}")
    below = 1 << (n.bit_length() - 1)
    raise ValueError(
        f"{name} = {n} is not a power of two; the nearest sizes are {below} and {2 * below} "
        "(pad or truncate with n=)"
    )


def _norm(norm):
    if norm not in _NORMS:
        raise ValueError(f'norm must be None, "backward", "ortho" or "forward", got {norm!r}')
    return "backward" if norm is None else norm


def _transform(function, samps, order, flags):
    """One library call per row of samps, all rows under one entry of the table gate."""
    if not samps.shape[0]:
        return
    _gate.enter(function, order)
    try:
        if _lib.rows_in_library and samps.shape[0] > 1:
            inverse = int(function is _lib.lib.zelsCcsFft)
            _lib.lib.zelpyFftRows(
                inverse, samps.ctypes.data, _lib.row_stride(samps), samps.shape[0], order, flags
            )
        else:
            for address in _lib.row_addresses(samps):
                function(address, order, flags)
    finally:
        _gate.leave()


def rfft(x, n=None, axis=-1, norm=None):
    """Spectrum of a real signal: bins k = 0..n/2 of sum x[m] exp(-2 pi i k m / n).

    Parameters
    ----------
    x : array_like
        Real samples, any number of dimensions; converted to float32.
    n : int, optional
        Transform length, a power of two from 1 to 2**29. The signal is truncated or padded
        with zeros to n samples along `axis`. By default its own length there, which must
        then be a power of two.
    axis : int, optional
        Axis along which to transform (default -1, the last).
    norm : {None, "backward", "ortho", "forward"}, optional
        As numpy.fft.rfft: no scaling ("backward", the default), 1/sqrt(n) ("ortho") or 1/n
        ("forward"), one float32 product per value after the transform.

    Returns
    -------
    numpy.ndarray
        complex64 bins, the shape of `x` with n // 2 + 1 along `axis`. Im X[0] and
        Im X[n/2] are 0.

    Raises
    ------
    ValueError
        If n is not a power of two (the message names the nearest sizes) or `axis` is out
        of range.
    TypeError
        If `x` is complex or not numeric.
    MemoryError
        If the library cannot make the tables of this size.

    Examples
    --------
    >>> import numpy as np, vantorel
    >>> vantorel.rfft([1.0, 2.0, 3.0, 4.0])
    array([10.+0.j, -2.+2.j, -2.+0.j], dtype=complex64)
    >>> vantorel.rfft(np.ones((2, 3)), n=4)  # each row padded to 4 samples
    array([[3.+0.j, 0.-1.j, 1.+0.j],
           [3.+0.j, 0.-1.j, 1.+0.j]], dtype=complex64)
    >>> vantorel.rfft(np.ones(6))
    Traceback (most recent call last):
    ...
    ValueError: n = 6 is not a power of two; the nearest sizes are 4 and 8 (pad or truncate with n=)
    """
    a = np.asarray(x)
    if a.dtype.kind not in "biuf":
        raise TypeError(f"rfft takes a real signal, got dtype {a.dtype}")
    if a.ndim == 1 and n is None and norm is None and a.shape[0] in _SIZES:
        # One signal of a power-of-two length, the common call: no reshaping.
        _lib.axis_index(axis, 1)
        spectrum = np.empty(a.shape[0] // 2 + 1, np.complex64)
        spectrum.view(np.float32)[: a.shape[0]] = a
        _transform(
            _lib.lib.zelsRealFft,
            spectrum.view(np.float32).reshape(1, -1),
            _SIZES[a.shape[0]],
            _lib.FFT_FORWARD,
        )
        return spectrum
    norm = _norm(norm)
    rows = _lib.Rows(a, axis, "x", "biuf", np.float32) if a.ndim else None
    if rows is None:
        raise ValueError("x must have at least one dimension")
    n = rows.length if n is None else n
    order = _order(n, "n")
    bins = n // 2 + 1
    spectrum = np.empty((rows.count, bins), np.complex64)
    # The packed spectrum of n + 2 floats (2 for n = 1) is the bins read as complex64 pairs.
    samps = spectrum.view(np.float32)
    used = min(n, rows.length)
    samps[:, :used] = rows.data[:, :used]
    samps[:, used:n] = 0
    _transform(_lib.lib.zelsRealFft, samps, order, _lib.FFT_FORWARD)
    if norm != "backward":
        samps *= np.float32(1 / math.sqrt(n) if norm == "ortho" else 1 / n)
    return rows.restore(spectrum)


def irfft(X, n=None, axis=-1, norm=None):
    """Real signal of n samples from its bins k = 0..n/2, the inverse of rfft.

    Parameters
    ----------
    X : array_like
        Bins, real or complex, any number of dimensions; converted to complex64. The
        imaginary parts of X[0] and X[n/2] are not read.
    n : int, optional
        Output length, a power of two from 1 to 2**29; by default 2 * (m - 1) for m bins
        along `axis`. X is truncated or padded with zeros to n // 2 + 1 bins.
    axis : int, optional
        Axis along which to transform (default -1).
    norm : {None, "backward", "ortho", "forward"}, optional
        As numpy.fft.irfft: 1/n ("backward", the default, so irfft(rfft(x)) is x),
        1/sqrt(n) ("ortho") or none ("forward").

    Returns
    -------
    numpy.ndarray
        float32 samples, the shape of `X` with n along `axis`.

    Raises
    ------
    ValueError
        If n is not a power of two (the message names the nearest sizes), or no n is given
        and X has fewer than 2 bins.
    TypeError
        If `X` is not numeric.
    MemoryError
        If the library cannot make the tables of this size.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.irfft(vantorel.rfft([1.0, 2.0, 3.0, 4.0]))
    array([1., 2., 3., 4.], dtype=float32)
    >>> vantorel.irfft([4.0, 0.0, 0.0], norm="forward")
    array([4., 4., 4., 4.], dtype=float32)
    """
    norm = _norm(norm)
    rows = _lib.Rows(X, axis, "X", "biufc", np.complex64)
    if n is None:
        n = 2 * (rows.length - 1)
        if n < 1:
            raise ValueError(f"X has {rows.length} bins along axis {axis}: give n, or at least 2 bins")
    order = _order(n, "n")
    bins = n // 2 + 1
    spectrum = np.zeros((rows.count, bins), np.complex64)
    used = min(bins, rows.length)
    spectrum[:, :used] = rows.data[:, :used]
    samps = spectrum.view(np.float32)
    flags = _lib.FFT_INVERSE if norm == "backward" else _lib.FFT_INVERSE | _lib.FFT_NO_SCALE
    _transform(_lib.lib.zelsCcsFft, samps, order, flags)
    signal = samps[:, :n]
    if norm == "ortho":
        signal *= np.float32(1 / math.sqrt(n))
    if rows.count == 1 and rows.axis == len(rows.lead):
        return samps[0, :n].reshape(rows.lead + (n,))
    return rows.restore(np.ascontiguousarray(signal))
