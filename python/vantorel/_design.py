# Filter design helpers computed in double precision with numpy alone: the windowed-sinc
# low-pass of resample_poly and the steady-state initial conditions of lfilter and sosfilt.
import numpy as np

_WINDOWS = {
    "hamming": np.hamming,
    "hann": np.hanning,
    "hanning": np.hanning,
    "blackman": np.blackman,
    "bartlett": np.bartlett,
    "boxcar": np.ones,
}


def window(shape, length):
    """A symmetric window of `length` points: ("kaiser", beta) or one of _WINDOWS by name."""
    if isinstance(shape, tuple) and len(shape) == 2 and shape[0] == "kaiser":
        return np.kaiser(length, float(shape[1]))
    if isinstance(shape, str) and shape in _WINDOWS:
        return _WINDOWS[shape](length)
    names = ", ".join(f'"{n}"' for n in _WINDOWS)
    raise ValueError(f'window must be ("kaiser", beta), {names} or an array of taps, got {shape!r}')


def lowpass(numtaps, cutoff, shape):
    """Windowed-sinc low-pass of numtaps taps, cutoff relative to Nyquist, unit gain at DC."""
    m = np.arange(numtaps) - 0.5 * (numtaps - 1)
    h = cutoff * np.sinc(cutoff * m) * window(shape, numtaps)
    return h / np.sum(h)


def lfilter_zi(b, a):
    """Steady-state state of lfilter's transposed direct form II for a unit step input.

    Parameters
    ----------
    b, a : array_like
        Numerator and denominator coefficients; a[0] must not be zero.

    Returns
    -------
    numpy.ndarray
        float64, max(len(a), len(b)) - 1 values: ``lfilter(b, a, x, zi=zi * x[0])`` starts
        a signal that begins at the level x[0] without a transient.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.lfilter_zi([0.5], [1.0, -0.5])
    array([0.5])
    """
    b = np.atleast_1d(np.asarray(b, np.float64))
    a = np.atleast_1d(np.asarray(a, np.float64))
    if b.ndim != 1 or a.ndim != 1 or not b.size or not a.size:
        raise ValueError("b and a must be one-dimensional and hold at least one coefficient")
    if a[0] == 0:
        raise ValueError("a[0] must not be zero")
    b, a = b / a[0], a / a[0]
    n = max(len(a), len(b))
    a = np.pad(a, (0, n - len(a)))
    b = np.pad(b, (0, n - len(b)))
    companion = np.zeros((n - 1, n - 1))
    if n > 1:
        companion[0] = -a[1:]
        companion[np.arange(1, n - 1), np.arange(n - 2)] = 1
    return np.linalg.solve(np.eye(n - 1) - companion.T, b[1:] - a[1:] * b[0])


def sosfilt_zi(sos):
    """Steady-state state of each biquad section for a unit step input, as sosfilt wants it.

    Parameters
    ----------
    sos : array_like
        Sections of shape (n_sections, 6), rows b0 b1 b2 a0 a1 a2.

    Returns
    -------
    numpy.ndarray
        float64 of shape (n_sections, 2).

    Examples
    --------
    >>> import vantorel
    >>> vantorel.sosfilt_zi([[1.0, 0.0, 0.0, 1.0, -0.5, 0.0]])  # y = x + 0.5 y[n-1]: 2 at steady state
    array([[1., 0.]])
    """
    sos = np.asarray(sos, np.float64)
    if sos.ndim != 2 or sos.shape[1] != 6 or not sos.shape[0]:
        raise ValueError(f"sos must have shape (n_sections, 6), got {sos.shape}")
    zi = np.empty((sos.shape[0], 2))
    scale = 1.0
    for s, section in enumerate(sos):
        b, a = section[:3], section[3:]
        zi[s] = scale * lfilter_zi(b, a)
        scale *= b.sum() / a.sum()
    return zi
