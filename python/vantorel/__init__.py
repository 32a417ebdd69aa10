"""numpy binding of the vantorel signal-processing library.

Real FFTs, IIR and FIR filters, up- and down-sampling and elementwise operations on float32
and complex64 arrays of any shape (other dtypes are converted, non-contiguous arrays copied),
as filter objects that carry their state from block to block and as functions with
scipy.signal's and numpy.fft's names and conventions. Arguments are checked here and a bad
one raises ValueError or TypeError before the library is called; with the library build that
this package ships, a failure inside the library (an allocation) raises MemoryError too.
"""
from ._design import lfilter_zi, sosfilt_zi
from ._fft import irfft, rfft
from ._fir import FirFilter, resample_poly, upfirdn
from ._iir import BiquadFilter, IirFilter, lfilter, sosfilt
from ._lib import library_path, recoverable
from ._sampling import downsample, upsample
from ._vector import abs, cart_to_polar, log, polar_to_cart, scale, sqrt, threshold

__version__ = "1.0.0"

__all__ = [
    "rfft",
    "irfft",
    "IirFilter",
    "BiquadFilter",
    "FirFilter",
    "lfilter",
    "lfilter_zi",
    "sosfilt",
    "sosfilt_zi",
    "upfirdn",
    "resample_poly",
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
    "recoverable",
    "__version__",
]
