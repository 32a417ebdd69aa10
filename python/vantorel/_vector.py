# Elementwise operations: absolute value, threshold, scaling, square root, logarithm, and the
# conversion of complex vectors between Cartesian and polar form, on arrays of any shape.
import numpy as np

from . import _lib

# One call handles at most this many elements: a multiple of 6, so that the groups of three
# (square root) and pairs (logarithm) stay those of one call over the whole array.
_CHUNK = (_lib.INT32_MAX // 6) * 6


def _values(x, kinds="biuf", dtype=np.float32, name="x"):
    a = np.asarray(x)
    if a.dtype.kind not in kinds:
        what = "real or complex numbers" if "c" in kinds else "real numbers"
        raise TypeError(f"{name} must hold {what}, got dtype {a.dtype}")
    return a, np.ascontiguousarray(a, dtype)


def _in_place(x, out, check=None):
    """The float32 array the library rewrites: `out` loaded with x, or x as a new array.

    `check` sees the converted values before anything is written.
    """
    given, vec = _values(x)
    if check is not None:
        check(vec)
    if out is None:
        return vec.copy() if vec is given else vec
    out = _lib.output(out, vec.shape, np.float32)
    if out is not vec:
        out[...] = vec
    return out


def _run(function, arrays, *args):
    """Calls function(*args, address of each array's chunk..., length) over the flat arrays.

    `args` may hold None where the arrays' addresses go, in order."""
    flat = [a.reshape(-1) for a in arrays]
    total = flat[0].size
    for start in range(0, total, _CHUNK):
        length = min(_CHUNK, total - start)
        addresses = iter(_lib.address(f[start:]) for f in flat)
        function(*[next(addresses) if a is None else a for a in args], length)


def abs(x, out=None):
    """Absolute value of each element, by clearing its sign bit.

    Parameters
    ----------
    x : array_like
        Real values of any shape; converted to float32.
    out : numpy.ndarray, optional
        A C-contiguous float32 array of x's shape that receives the result; ``out=x``
        rewrites a float32 array in place.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x. -0.0 becomes +0.0 and NaNs keep their payload.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.abs([[-1.5, 0.25], [-0.0, 3.0]])
    array([[1.5 , 0.25],
           [0.  , 3.  ]], dtype=float32)
    """
    vec = _in_place(x, out)
    _run(_lib.lib.zelsbAbs1, [vec], None)
    return vec


def threshold(x, level, relop="less", out=None):
    """Replaces by `level` every element below it (relop "less") or above it ("greater").

    Parameters
    ----------
    x : array_like
        Real values of any shape; converted to float32.
    level : float
        The threshold, rounded to float32.
    relop : {"less", "greater"}, optional
        Which side is replaced.
    out : numpy.ndarray, optional
        As for `abs`.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x. Elements compare as sign and magnitude bit patterns:
        -0.0 < +0.0, negative NaNs lie below -inf and positive NaNs above +inf.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.threshold([0.5, 2.0, -3.0], 1.0, "greater")
    array([ 0.5,  1. , -3. ], dtype=float32)
    """
    codes = {"less": _lib.REL_OP_LESS, "greater": _lib.REL_OP_GREATER}
    if relop not in codes:
        raise ValueError(f'relop must be "less" or "greater", got {relop!r}')
    level = _lib.real_scalar(level, "level")
    vec = _in_place(x, out)
    code = codes[relop]
    _run(lambda address, length: _lib.lib.zelsbThresh1(address, length, level, code), [vec], None)
    return vec


def scale(x, val, out=None):
    """val * x, one float32 product per element.

    Parameters
    ----------
    x : array_like
        Real values of any shape; converted to float32.
    val : float
        The factor, rounded to float32.
    out : numpy.ndarray, optional
        As for `abs`.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.scale([1.0, -2.0], 0.5)
    array([ 0.5, -1. ], dtype=float32)
    """
    val = _lib.real_scalar(val, "val")
    vec = _in_place(x, out)
    _run(lambda address, length: _lib.lib.zelsbMpy1(val, address, length), [vec], None)
    return vec


def _refuse_sign_bits(x):
    signs = x.reshape(-1).view(np.uint32) >> 31
    if signs.any():
        i = int(np.argmax(signs))
        where = np.unravel_index(i, x.shape) if x.ndim > 1 else i
        raise ValueError(f"sqrt needs elements with the sign bit clear; element {where} is {x.flat[i]}")


def sqrt(x, out=None):
    """Square root of each element, within one unit in the last place.

    Elements are taken in groups of three sharing one division, in the order of the
    flattened (C-order) array; the last len % 3 are correctly rounded.

    Parameters
    ----------
    x : array_like
        Real values of any shape with the sign bit clear; converted to float32.
    out : numpy.ndarray, optional
        As for `abs`.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x.

    Raises
    ------
    ValueError
        If an element has its sign bit set: negative values, -0.0 and negative NaNs.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.sqrt([4.0, 9.0, 2.25])
    array([2. , 3. , 1.5], dtype=float32)
    """
    vec = _in_place(x, out, _refuse_sign_bits)
    _run(_lib.lib.zelsbSqrt1, [vec], None)
    return vec


def log(x, out=None):
    """Natural logarithm of each element, within one unit in the last place.

    Elements are taken in pairs sharing one division, in the order of the flattened array;
    the last one of an odd count alone. In a pair, +0.0 gives -inf and an element with its
    sign bit set a NaN; +inf gives 709.78271484375 in a pair and +inf alone.

    Parameters
    ----------
    x : array_like
        Real values of any shape; converted to float32.
    out : numpy.ndarray, optional
        A C-contiguous float32 array of x's shape; may be x itself.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.log([1.0, 1.0])
    array([0., 0.], dtype=float32)
    """
    _, x = _values(x)
    dst = _lib.output(out, x.shape, np.float32)
    if dst.ctypes.data != x.ctypes.data and np.may_share_memory(dst, x):
        x = x.copy()  # the library allows the same array, not a partial overlap
    _run(_lib.lib.zelsbLn2, [x, dst], None, None)
    return dst


def cart_to_polar(z):
    """Magnitudes and phases of complex values.

    Parameters
    ----------
    z : array_like
        Complex (or real) values of any shape; converted to complex64.

    Returns
    -------
    mag, phase : numpy.ndarray
        float32 arrays of z's shape; phases in [-pi, pi] with pi as the float nearest it. An
        element with an imaginary part of +-0 or NaN gives (+0.0, +0.0) for a real part of
        +-0 or NaN, (-re, pi) for a negative one and (re, +0.0) for a positive one.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.cart_to_polar([3 + 4j, -2])
    (array([5., 2.], dtype=float32), array([0.9272952, 3.1415927], dtype=float32))
    """
    _, z = _values(z, "biufc", np.complex64, "z")
    mag = np.empty(z.shape, np.float32)
    phase = np.empty(z.shape, np.float32)
    _run(_lib.lib.zelcbCartToPolar, [z, mag, phase], None, None, None)
    return mag, phase


def polar_to_cart(mag, phase):
    """mag * (cos(phase) + i sin(phase)), each part rounded once.

    Parameters
    ----------
    mag, phase : array_like
        Real values of one shape; converted to float32.

    Returns
    -------
    numpy.ndarray
        complex64, the shape of mag.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.polar_to_cart([2.0], [0.0])
    array([2.+0.j], dtype=complex64)
    """
    _, mag = _values(mag, name="mag")
    _, phase = _values(phase, name="phase")
    if mag.shape != phase.shape:
        raise ValueError(f"mag and phase must have the same shape, got {mag.shape} and {phase.shape}")
    z = np.empty(mag.shape, np.complex64)
    _run(_lib.lib.zelcbPolarToCart, [mag, phase, z], None, None, None)
    return z
