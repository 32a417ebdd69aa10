# Loading of the shared library, the records of its header as ctypes structures, the
# prototypes of the exported functions, and the argument conversions shared by the wrappers.
import ctypes
import ctypes.util
import math
import operator
import os
import sys
import threading
from pathlib import Path

import numpy as np

INT32_MAX = 2**31 - 1


# The package's own build first (it also has the error controls that make failures
# recoverable), then a copy of the plain shared library.
_FILE_NAMES = ("vantorel.dll",) if sys.platform == "win32" else ("libvantorel_python.so", "libvantorel.so")


def _find_library():
    """The path to load: VANTOREL_LIBRARY, else a copy next to the package, else the system's."""
    explicit = os.environ.get("VANTOREL_LIBRARY")
    if explicit:
        if not Path(explicit).is_file():
            raise OSError(f"VANTOREL_LIBRARY names {explicit!r}, which is not a file")
        return explicit
    for name in _FILE_NAMES:
        bundled = Path(__file__).with_name(name)
        if bundled.is_file():
            return str(bundled)
    found = ctypes.util.find_library("vantorel")
    if found is None:
        raise OSError(
            f"{_FILE_NAMES[-1]} not found: set VANTOREL_LIBRARY to its path, install the package "
            "with a copy of it, or put it on the system's library path"
        )
    return found


library_path = _find_library()
lib = ctypes.CDLL(library_path)


class ComplexFloat(ctypes.Structure):
    _fields_ = [("re", ctypes.c_float), ("im", ctypes.c_float)]


class FirTapState(ctypes.Structure):
    _fields_ = [
        ("taps", ctypes.c_void_p),
        ("tapsLen", ctypes.c_int32),
        ("upFactor", ctypes.c_int32),
        ("upPhase", ctypes.c_int32),
        ("downFactor", ctypes.c_int32),
        ("downPhase", ctypes.c_int32),
        ("multiRate", ctypes.c_int32),
        ("tapsLoaded", ctypes.c_int32),
        ("reserved", ctypes.c_int32),
    ]


class FirDelayState(ctypes.Structure):
    _fields_ = [
        ("delayLine", ctypes.c_void_p),
        ("delayLen", ctypes.c_int32),
        ("delayLoaded", ctypes.c_int32),
    ]


class IirTapState(ctypes.Structure):
    _fields_ = [
        ("order", ctypes.c_int32),
        ("taps", ctypes.c_void_p),
        ("iirType", ctypes.c_int32),
        ("kind", ctypes.c_int32),
    ]


class IirDelayState(ctypes.Structure):
    _fields_ = [("delayLine", ctypes.c_void_p)]


class IirState(ctypes.Structure):
    _fields_ = [
        ("tapSt", IirTapState),
        ("reserved", ctypes.c_int32),
        ("dlySt", IirDelayState),
        ("marker", ctypes.c_int32),
    ]


def _expected_sizes():
    """Record sizes under natural alignment: 32-bit integers and pointer-sized pointers."""
    p = ctypes.sizeof(ctypes.c_void_p)

    def pad(size, align):
        return -(-size // align) * align

    iir_tap = pad(pad(4, p) + p + 8, p)
    return {
        ComplexFloat: 8,
        FirTapState: pad(p + 32, p),
        FirDelayState: pad(p + 8, p),
        IirTapState: iir_tap,
        IirDelayState: p,
        IirState: pad(pad(iir_tap + 4, p) + p + 4, p),
    }


for _record, _size in _expected_sizes().items():
    if ctypes.sizeof(_record) != _size:
        raise ImportError(f"{_record.__name__} has {ctypes.sizeof(_record)} bytes, expected {_size}")

# Constants of the header.
FFT_FORWARD = 1
FFT_INVERSE = 2
FFT_INIT_ONLY = 4
FFT_NO_SCALE = 16
REL_OP_LESS = 0
REL_OP_GREATER = 1
IIR_TYPE_DIRECT = 1
IIR_STATE_MARKER = 31725

_i32 = ctypes.c_int32
_f32 = ctypes.c_float
_ptr = ctypes.c_void_p
_PROTOTYPES = {
    "zelsbAbs1": (None, [_ptr, _i32]),
    "zelsbThresh1": (None, [_ptr, _i32, _f32, _i32]),
    "zelsbMpy1": (None, [_f32, _ptr, _i32]),
    "zelsbSqrt1": (None, [_ptr, _i32]),
    "zelsbLn2": (None, [_ptr, _ptr, _i32]),
    "zelcbCartToPolar": (None, [_ptr, _ptr, _ptr, _i32]),
    "zelcbPolarToCart": (None, [_ptr, _ptr, _ptr, _i32]),
    "zelsFirlInit": (None, [_ptr, _i32, ctypes.POINTER(FirTapState)]),
    "zelsFirlSetTaps": (None, [_ptr, ctypes.POINTER(FirTapState)]),
    "zelsFirlInitDlyl": (None, [ctypes.POINTER(FirTapState), _ptr, ctypes.POINTER(FirDelayState)]),
    "zelsFirlSetDlyl": (None, [ctypes.POINTER(FirTapState), _ptr, ctypes.POINTER(FirDelayState)]),
    "zelsbFirl": (
        None,
        [ctypes.POINTER(FirTapState), ctypes.POINTER(FirDelayState), _ptr, _ptr, _i32],
    ),
    "zelsUpSample": (None, [_ptr, _i32, _ptr, ctypes.POINTER(_i32), _i32, ctypes.POINTER(_i32)]),
    "zelsDownSample": (None, [_ptr, _i32, _ptr, ctypes.POINTER(_i32), _i32, ctypes.POINTER(_i32)]),
    "zelsIirlInit": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirTapState)]),
    "zelsIirlInitBq": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirTapState)]),
    "zelsIirlInitDlyl": (None, [ctypes.POINTER(IirTapState), _ptr, ctypes.POINTER(IirDelayState)]),
    "zelsbIirl": (
        None,
        [ctypes.POINTER(IirTapState), ctypes.POINTER(IirDelayState), _ptr, _ptr, _i32],
    ),
    "zelsIirInit": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirState)]),
    "zelsIirInitBq": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirState)]),
    "zelcsIirInit": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirState)]),
    "zelcsIirInitBq": (None, [_i32, _ptr, _i32, ctypes.POINTER(IirState)]),
    "zelsbIir": (_i32, [ctypes.POINTER(IirState), _ptr, _ptr, _i32]),
    "zelcsbIir": (_i32, [ctypes.POINTER(IirState), _ptr, _ptr, _i32]),
    "zelIirFree": (_i32, [ctypes.POINTER(IirState)]),
    "zelsRealFft": (None, [_ptr, _i32, _i32]),
    "zelsCcsFft": (None, [_ptr, _i32, _i32]),
}
for _name, (_restype, _argtypes) in _PROTOTYPES.items():
    _function = getattr(lib, _name)
    _function.restype = _restype
    _function.argtypes = _argtypes


# Loops over the rows of an array, in the package's own library build: one call for all rows.
rows_in_library = hasattr(lib, "zelpyFftRows")
if rows_in_library:
    _isize = ctypes.c_ssize_t
    for _name, _argtypes in {
        "zelpyFftRows": [_i32, _ptr, _isize, _i32, _i32, _i32],
        "zelpyIirRows": [ctypes.POINTER(IirTapState), _ptr, _isize, _ptr, _ptr, _isize, _i32, _i32],
        "zelpyFirRows": [
            ctypes.POINTER(FirTapState),
            _ptr,
            _i32,
            _ptr,
            _isize,
            _ptr,
            _isize,
            _ptr,
            _isize,
            _i32,
            _i32,
        ],
    }.items():
        getattr(lib, _name).restype = None
        getattr(lib, _name).argtypes = _argtypes


def row_stride(a):
    """The distance of a 2-D array's rows in elements."""
    return a.strides[0] // a.itemsize


# ---- Threads -----------------------------------------------------------------------------
# ctypes releases the interpreter lock during every call, so calls from several threads run at
# once. The library allows that for calls that cannot fail, on records and buffers of their own,
# and for transforms of orders whose tables exist; the arguments are checked here first, so the
# calls below fail only where the library allocates: FFT tables and the complex filter objects.


class TableGate:
    """Transforms of an order with tables share the gate; making tables takes it alone.

    A failed table request empties the whole cache, so it must not run while any transform
    reads tables. `ready` holds the (function name, order) pairs whose tables are cached.
    """

    def __init__(self):
        self._condition = threading.Condition(threading.Lock())
        self._running = 0
        self.ready = set()

    def enter(self, function, order):
        key = (function.__name__, order)
        with self._condition:
            if key not in self.ready:
                while self._running:
                    self._condition.wait()
                try:
                    with failures(f"making the tables of 2**{order} points"):
                        function(None, order, FFT_INIT_ONLY)
                except MemoryError:
                    self.ready.clear()  # the library has released every table
                    raise
                self.ready.add(key)
            self._running += 1

    def leave(self):
        with self._condition:
            self._running -= 1
            if not self._running:
                self._condition.notify_all()


# Calls that allocate (the complex filter objects' set-up and release) and so may fail, one at
# a time: a report writes the shared error context. Reentrant, because a garbage collection
# inside a set-up may release another filter object on the same thread.
serial = threading.RLock()

# ---- Recoverable errors ------------------------------------------------------------------
# A library built for this binding also exports the embedder's error controls: there a failed
# check or allocation returns after its report instead of ending the process. The handler below
# keeps each report on the reporting thread, and `failures` turns them into exceptions.
_HANDLER_TYPE = ctypes.CFUNCTYPE(
    ctypes.c_int32, ctypes.c_int32, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32
)
_local = threading.local()
STATUS_NO_MEMORY = -4


def _reports():
    if not hasattr(_local, "reports"):
        _local.reports = []
    return _local.reports


@_HANDLER_TYPE
def _record_report(status, function, message, unit, line):
    _reports().append((status, function.decode(), message.decode() if message else None))
    return status


recoverable = hasattr(lib, "zelSetErrorMode") and hasattr(lib, "zelSetErrorHandler")
if recoverable:
    lib.zelSetErrorMode.restype = ctypes.c_int32
    lib.zelSetErrorMode.argtypes = [ctypes.c_int32]
    lib.zelSetErrorHandler.restype = ctypes.c_void_p
    lib.zelSetErrorHandler.argtypes = [_HANDLER_TYPE]
    lib.zelSetErrorMode(1)
    lib.zelSetErrorHandler(_record_report)


class failures:
    """Raises the reports of the calls made inside it: MemoryError or ValueError."""

    def __init__(self, what):
        self.what = what

    def __enter__(self):
        _reports().clear()

    def __exit__(self, kind, value, traceback):
        reports = _reports()
        if kind is not None or not reports:
            reports.clear()
            return False
        first = reports[0]
        text = "; ".join(f"{f}: {m}" for _, f, m in reports if m is not None)
        reports.clear()
        error = MemoryError if first[0] == STATUS_NO_MEMORY else ValueError
        raise error(f"{self.what} failed in the library: {text}")


# ---- Argument conversion -----------------------------------------------------------------


def _vector(x, name, kinds, dtype):
    """x as a contiguous 1-D array of dtype, refused unless its kind is one of `kinds`."""
    a = np.asarray(x)
    if a.dtype.kind not in kinds:
        what = "real or complex numbers" if "c" in kinds else "real numbers"
        raise TypeError(f"{name} must hold {what}, got dtype {a.dtype}")
    if a.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, got shape {a.shape}")
    if a.size > INT32_MAX:
        raise ValueError(f"{name} has {a.size} elements, more than 2**31 - 1")
    return np.ascontiguousarray(a, dtype=dtype)


def real_vector(x, name="x"):
    """x as a contiguous float32 vector; a copy only when x is not one already."""
    return _vector(x, name, "biuf", np.float32)


def is_complex(x):
    return np.asarray(x).dtype.kind == "c"


def output(out, shape, dtype, name="out"):
    """A new array, or the caller's `out` once it is checked to fit exactly."""
    if out is None:
        return np.empty(shape, dtype)
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{name} must be a numpy array, got {type(out).__name__}")
    if out.dtype != dtype:
        raise TypeError(f"{name} must have dtype {np.dtype(dtype)}, got {out.dtype}")
    if out.shape != shape:
        raise ValueError(f"{name} must have shape {shape}, got {out.shape}")
    if not (out.flags.c_contiguous and out.flags.writeable):
        raise ValueError(f"{name} must be contiguous and writeable")
    return out


def real_scalar(value, name):
    """A real number as the Python float of its float32 value."""
    a = np.asarray(value)
    if a.dtype.kind not in "biuf" or a.ndim != 0:
        raise TypeError(f"{name} must be a real number, got {value!r}")
    return float(a.astype(np.float32))


def integer(value, name):
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, got {type(value).__name__}") from None


def factor_and_phase(factor, phase, name="factor", phase_name="phase"):
    factor = integer(factor, name)
    phase = integer(phase, phase_name)
    if not 1 <= factor <= INT32_MAX:
        raise ValueError(f"{name} must be at least 1 (and below 2**31), got {factor}")
    if not 0 <= phase < factor:
        raise ValueError(f"{phase_name} must lie in 0..{name}-1 = 0..{factor - 1}, got {phase}")
    return factor, phase


def address(a):
    return a.ctypes.data


def channel_shape(channels):
    """The channel shape of a filter: () for one channel, (c,) for an int, a tuple as given."""
    if channels is None:
        return ()
    if isinstance(channels, tuple):
        shape = tuple(integer(c, "channels") for c in channels)
    else:
        shape = (integer(channels, "channels"),)
    if any(c < 1 for c in shape):
        raise ValueError(f"channels must be positive, got {channels!r}")
    return shape


def axis_index(axis, ndim, name="axis"):
    if type(axis) is not int:
        axis = integer(axis, name)
    if not -ndim <= axis < ndim:
        raise ValueError(f"{name} {axis} is out of range for an array of {ndim} dimensions")
    return axis % ndim


class Rows:
    """An N-D array seen as rows along one axis: `data` holds them as a C-contiguous 2-D array
    of the wanted dtype (a copy only where needed); `restore` puts results of the same layout
    back into the caller's shape with the axis where it was."""

    def __init__(self, x, axis, name, kinds, dtype):
        a = np.asarray(x)
        if a.dtype.kind not in kinds:
            what = "real or complex numbers" if "c" in kinds else "real numbers"
            raise TypeError(f"{name} must hold {what}, got dtype {a.dtype}")
        if a.ndim == 0:
            raise ValueError(f"{name} must have at least one dimension")
        self.axis = axis_index(axis, a.ndim)
        self.last = self.axis == a.ndim - 1
        if not self.last:
            a = np.moveaxis(a, self.axis, -1)
        self.lead = a.shape[:-1]
        self.length = a.shape[-1]
        if self.length > INT32_MAX:
            raise ValueError(f"{name} has {self.length} samples along axis {axis}, more than 2**31 - 1")
        self.count = math.prod(self.lead)
        self.data = np.ascontiguousarray(a, dtype).reshape(self.count, self.length)

    def restore(self, y):
        """y, one row per row of data, in the caller's layout."""
        y = y.reshape(self.lead + y.shape[1:])
        return y if self.last else np.moveaxis(y, -1, self.axis)


def row_addresses(a):
    """The address of each row of a C-contiguous 2-D array."""
    base, stride = a.ctypes.data, a.strides[0]
    return [base + i * stride for i in range(a.shape[0])]
