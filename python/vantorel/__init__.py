"""numpy binding of the vantorel signal-processing library.

float32 and complex64 vectors in and out (other dtypes are converted, non-contiguous arrays
copied). Every argument is checked here and a bad one raises ValueError or TypeError: the
library itself ends the process on a failed check, so no such call reaches it.
"""
from ._fft import irfft, rfft
from ._fir import FirFilter
from ._iir import BiquadFilter, IirFilter
from ._lib import library_path
from ._sampling import downsample, upsample
from ._vector import abs, cart_to_polar, log, polar_to_cart, scale, sqrt, threshold

__all__ = [
    "rfft",
    "irfft",
    "IirFilter",
    "BiquadFilter",
    "FirFilter",
    "upsample",
    "downsample",
    "abs",
    "threshold",
    "scale",
    "sqrt",
    "log",
    "cart_to_polar",
    "polar_to_cart",
    "library_path",
]
