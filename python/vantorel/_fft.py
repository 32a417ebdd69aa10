# Real FFT of a power-of-two signal to its N/2 + 1 bins, and back.
import numpy as np

from . import _lib

MAX_ORDER = 29


def _order(n, name):
    if n < 1 or n & (n - 1) or n > 2**MAX_ORDER:
        raise ValueError(f"{name} must be a power of two from 1 to 2**{MAX_ORDER}, got {n}")
    return n.bit_length() - 1


def rfft(x, out=None):
    """The spectrum X[k] = sum x[n] exp(-2 pi i nk/N), k = 0..N/2, of a real signal of N samples.

    N is a power of two from 1 to 2**29. Returns complex64 bins; Im X[0] and Im X[N/2] are 0.
    `out`, a complex64 array of N/2 + 1 bins, receives the result without a new allocation.
    """
    x = np.asarray(x)
    if x.dtype.kind not in "biuf":
        raise TypeError(f"rfft takes a real signal, got dtype {x.dtype}")
    if x.ndim != 1:
        raise ValueError(f"x must be one-dimensional, got shape {x.shape}")
    n = x.shape[0]
    order = _order(n, "len(x)")
    spectrum = _lib.output(out, (n // 2 + 1,), np.complex64)
    # The packed spectrum of N + 2 floats (2 for N = 1) is the bins read as complex64 pairs.
    samps = spectrum.view(np.float32)
    samps[:n] = x
    with _lib.lock:
        _lib.lib.zelsRealFft(_lib.address(samps), order, _lib.FFT_FORWARD)
    return spectrum


def irfft(X, n):
    """The real signal of n samples whose bins k = 0..n/2 are X, scaled by 1/n.

    So irfft(rfft(x), len(x)) returns x within float rounding. n is a power of two from 1 to
    2**29 and X holds n/2 + 1 bins; the imaginary parts of X[0] and X[n/2] are not read.
    """
    n = _lib.integer(n, "n")
    order = _order(n, "n")
    X = np.asarray(X)
    if X.dtype.kind not in "biufc":
        raise TypeError(f"X must hold real or complex numbers, got dtype {X.dtype}")
    if X.shape != (n // 2 + 1,):
        raise ValueError(f"X must hold n/2 + 1 = {n // 2 + 1} bins for n = {n}, got shape {X.shape}")
    spectrum = np.empty(n // 2 + 1, np.complex64)
    spectrum[:] = X
    samps = spectrum.view(np.float32)
    with _lib.lock:
        _lib.lib.zelsCcsFft(_lib.address(samps), order, _lib.FFT_INVERSE)
    return samps[:n]
