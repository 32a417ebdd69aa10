# Elementwise operations: absolute value, threshold, scaling, square root, logarithm, and the
# conversion of complex vectors between Cartesian and polar form.
import numpy as np

from . import _lib


def _in_place(x, out, check=None):
    """The float32 array the library rewrites: `out` loaded with x, or x as a new array.

    `check` sees the converted values before anything is written.
    """
    given = np.asarray(x)
    vec = _lib.real_vector(given)
    if check is not None:
        check(vec)
    if out is None:
        return vec.copy() if vec is given else vec
    out = _lib.output(out, vec.shape, np.float32)
    if out is not vec:
        out[...] = vec
    return out


def _run(function, vec, *args):
    if vec.size:
        with _lib.lock:
            function(*args)
    return vec


def abs(x, out=None):
    """|x| by clearing each sign bit: -0.0 becomes +0.0 and NaNs keep their payload.

    With out=x a float32 vector is rewritten in place.
    """
    vec = _in_place(x, out)
    return _run(_lib.lib.zelsbAbs1, vec, _lib.address(vec), vec.size)


def threshold(x, level, relop="less", out=None):
    """Replaces by `level` every element below it (relop "less") or above it ("greater").

    Elements compare as sign and magnitude bit patterns: -0.0 < +0.0, negative NaNs lie below
    -inf and positive NaNs above +inf. With out=x a float32 vector is rewritten in place.
    """
    codes = {"less": _lib.REL_OP_LESS, "greater": _lib.REL_OP_GREATER}
    if relop not in codes:
        raise ValueError(f'relop must be "less" or "greater", got {relop!r}')
    level = _lib.real_scalar(level, "level")
    vec = _in_place(x, out)
    return _run(_lib.lib.zelsbThresh1, vec, _lib.address(vec), vec.size, level, codes[relop])


def scale(x, val, out=None):
    """val * x, one float32 product per element. With out=x the vector is rewritten in place."""
    val = _lib.real_scalar(val, "val")
    vec = _in_place(x, out)
    return _run(_lib.lib.zelsbMpy1, vec, val, _lib.address(vec), vec.size)


def _refuse_sign_bits(x):
    signs = x.view(np.uint32) >> 31
    if signs.any():
        i = int(np.argmax(signs))
        raise ValueError(f"sqrt needs elements with the sign bit clear; element {i} is {x[i]}")


def sqrt(x, out=None):
    """The square root of each element, within one unit in the last place.

    Elements are taken in groups of three sharing one division; the last len % 3 are correctly
    rounded. Every element must have its sign bit clear: negative values, -0.0 and negative NaNs
    are refused with ValueError. With out=x a float32 vector is rewritten in place.
    """
    vec = _in_place(x, out, _refuse_sign_bits)
    return _run(_lib.lib.zelsbSqrt1, vec, _lib.address(vec), vec.size)


def log(x, out=None):
    """The natural logarithm of each element, within one unit in the last place.

    Elements are taken in pairs sharing one division; the last one of an odd length alone.
    In a pair, +0.0 gives -inf and an element with its sign bit set a NaN; +inf gives
    709.78271484375 in a pair and +inf alone. `out` may be x itself.
    """
    x = _lib.real_vector(x)
    dst = _lib.output(out, x.shape, np.float32)
    if dst.ctypes.data != x.ctypes.data and np.may_share_memory(dst, x):
        x = x.copy()  # the library allows the same array, not a partial overlap
    return _run(_lib.lib.zelsbLn2, dst, _lib.address(x), _lib.address(dst), x.size)


def cart_to_polar(z):
    """(|z|, arg z) as two float32 vectors, phases in [-pi, pi] with pi as the float nearest it.

    An element with an imaginary part of +-0 or NaN gives (+0.0, +0.0) for a real part of
    +-0 or NaN, (-re, pi) for a negative one and (re, +0.0) for a positive one.
    """
    z = _lib.complex_vector(z, "z")
    mag = np.empty(z.size, np.float32)
    phase = np.empty(z.size, np.float32)
    _run(
        _lib.lib.zelcbCartToPolar, mag, _lib.address(z), _lib.address(mag), _lib.address(phase), z.size
    )
    return mag, phase


def polar_to_cart(mag, phase):
    """mag * (cos(phase) + i sin(phase)) as complex64, each part rounded once."""
    mag = _lib.real_vector(mag, "mag")
    phase = _lib.real_vector(phase, "phase")
    if mag.shape != phase.shape:
        raise ValueError(f"mag and phase must have the same shape, got {mag.shape} and {phase.shape}")
    z = np.empty(mag.size, np.complex64)
    _run(
        _lib.lib.zelcbPolarToCart, z, _lib.address(mag), _lib.address(phase), _lib.address(z), mag.size
    )
    return z
