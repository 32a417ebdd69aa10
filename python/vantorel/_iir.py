# IIR filters, direct form and biquad cascades, for one channel or many: filter objects that
# carry their delay lines from block to block (readable as scipy's zi), and the functional
# lfilter and sosfilt.
import ctypes
import math
import weakref

import numpy as np

from . import _lib

# A library block holds its bytes plus a small header and must stay below 2**31 bytes.
_MAX_BLOCK_BYTES = _lib.INT32_MAX - 64


def _leading(value):
    return value == 0 or np.isnan(value)


def _free(state):
    with _lib.serial:
        _lib.lib.zelIirFree(ctypes.byref(state))


class _IirBase:
    """Coefficients normalised by the library into a tap state of our own that every channel
    shares, one delay line per channel (float32, or complex64 once the filter is complex),
    and for complex samples one library filter object whose delay line each channel's is
    swapped into."""

    def __init__(self, raw, size, order, channels, init_low, init_object):
        if order * 8 > _MAX_BLOCK_BYTES or raw.nbytes > _MAX_BLOCK_BYTES:
            raise ValueError(f"a filter of order {order} is too large for the library's blocks")
        self._raw = raw
        self._size = size
        self._order = order
        self._init_object = init_object
        self._shape = _lib.channel_shape(channels)
        self._taps = raw.copy()
        self._tap_state = _lib.IirTapState()
        init_low(_lib.IIR_TYPE_DIRECT, _lib.address(self._taps), size, ctypes.byref(self._tap_state))
        self._count = int(np.prod(self._shape, dtype=np.int64))
        self._tap_ref = ctypes.byref(self._tap_state)
        self._set_delay(np.zeros((self._count, order), np.float32))
        self._object = None

    def _set_delay(self, delay):
        """Takes `delay` as the channels' delay lines, with a delay-line record for each."""
        self._delay = delay
        self._delay_states = [_lib.IirDelayState(line) for line in _lib.row_addresses(delay)]
        self._delay_refs = [ctypes.byref(d) for d in self._delay_states]

    # ---- state --------------------------------------------------------------------------

    @property
    def order(self):
        """The number of delay values per channel."""
        return self._order

    @property
    def channels(self):
        """The channel shape; () for a single-channel filter."""
        return self._shape

    @property
    def is_complex(self):
        """True once the filter runs complex samples (after a complex block or state)."""
        return self._delay.dtype == np.complex64

    @property
    def state(self):
        """A copy of the delay lines in the library's layout: float32 values, complex64 once
        the filter is complex, of shape channels + (order,). Settable; a complex state turns
        the filter complex."""
        return self._delay.reshape(self._shape + (self._order,)).copy()

    @state.setter
    def state(self, values):
        values = np.asarray(values)
        if values.dtype.kind not in "biufc":
            raise TypeError(f"state must hold real or complex numbers, got dtype {values.dtype}")
        shape = self._shape + (self._order,)
        if values.shape != shape:
            what = f"{self._order} values" if not self._shape else f"shape {shape}"
            raise ValueError(f"state must hold {what}, got shape {values.shape}")
        if values.dtype.kind == "c" and not self.is_complex:
            self._make_complex()
        elif values.dtype.kind != "c" and self.is_complex:
            self._set_delay(np.zeros(self._delay.shape, np.float32))
        self._delay[...] = values.reshape(self._delay.shape)

    def reset(self):
        """Clears the delay lines, as in a new filter; the kind of sample stays."""
        self._delay[...] = 0

    def _make_complex(self):
        if self._object is None:
            state = _lib.IirState()  # zero-filled, so its marker is not the "set" marker
            with _lib.serial, _lib.failures("setting up a complex filter"):
                self._init_object(
                    _lib.IIR_TYPE_DIRECT, _lib.address(self._raw), self._size, ctypes.byref(state)
                )
            self._object = state
            self._finalizer = weakref.finalize(self, _free, state)
        self._set_delay(self._delay.astype(np.complex64))

    # ---- filtering ----------------------------------------------------------------------

    def filter(self, block, axis=-1):
        """Filters one block and returns the outputs, continuing the signal of earlier blocks.

        Parameters
        ----------
        block : array_like
            Samples, the shape `channels` besides `axis`. Real blocks give float32 outputs.
            A complex block gives complex64 outputs (real and imaginary parts filtered apart
            with the same coefficients) and turns the filter complex: later real blocks are
            then taken as complex samples with zero imaginary parts.
        axis : int, optional
            The sample axis (default -1).

        Returns
        -------
        numpy.ndarray
            The outputs, the block's shape.
        """
        if (
            type(block) is np.ndarray
            and block.dtype == np.float32
            and block.ndim == 1
            and not self._shape
            and self._delay.dtype == np.float32
            and block.flags.c_contiguous
        ):
            # One real channel in a float32 vector: straight to the kernel.
            _lib.axis_index(axis, 1)
            y = np.empty_like(block)
            if block.shape[0]:
                _lib.lib.zelsbIirl(
                    self._tap_ref, self._delay_refs[0], block.ctypes.data, y.ctypes.data, block.shape[0]
                )
            return y
        if _lib.is_complex(block) and not self.is_complex:
            self._make_complex()
        dtype = np.complex64 if self.is_complex else np.float32
        rows = _lib.Rows(block, axis, "block", "biufc" if self.is_complex else "biuf", dtype)
        if rows.lead != self._shape:
            raise ValueError(
                f"block must have shape channels {self._shape} besides axis {axis}, got {rows.lead}"
            )
        y = np.empty_like(rows.data)
        if rows.length:
            run = self._run_complex if self.is_complex else self._run_real
            run(rows.data, y)
        return rows.restore(y)

    def _run_real(self, x, y):
        if _lib.rows_in_library and x.shape[0] > 1:
            _lib.lib.zelpyIirRows(
                self._tap_ref,
                self._delay.ctypes.data,
                self._order,
                x.ctypes.data,
                y.ctypes.data,
                _lib.row_stride(x),
                x.shape[0],
                x.shape[1],
            )
            return
        run, tap_state, length = _lib.lib.zelsbIirl, self._tap_ref, x.shape[1]
        for delay, source, destination in zip(self._delay_refs, _lib.row_addresses(x), _lib.row_addresses(y)):
            run(tap_state, delay, source, destination, length)

    def _run_complex(self, x, y):
        nbytes = self._order * 8
        target = self._object.dlySt.delayLine
        for line, source, destination in zip(
            _lib.row_addresses(self._delay), _lib.row_addresses(x), _lib.row_addresses(y)
        ):
            if nbytes:
                ctypes.memmove(target, line, nbytes)
            _lib.lib.zelcsbIir(ctypes.byref(self._object), source, destination, x.shape[1])
            if nbytes:
                ctypes.memmove(line, target, nbytes)

    # ---- copies -------------------------------------------------------------------------

    def __getstate__(self):
        return {"arguments": self._arguments(), "channels": self._shape, "delay": self._delay.copy()}

    def __setstate__(self, saved):
        self.__init__(*saved["arguments"], channels=saved["channels"] or None)
        if saved["delay"].dtype == np.complex64:
            self._make_complex()
        self._delay[...] = saved["delay"]

    def _describe(self, text):
        if self._shape:
            text += f", channels={self._shape}"
        if self.is_complex:
            text += ", complex"
        return text + ")"


def _real_coefficients(values, name):
    values = np.asarray(values)
    if values.dtype.kind not in "biuf":
        raise TypeError(f"{name} must hold real numbers, got dtype {values.dtype}")
    return values


class IirFilter(_IirBase):
    """H(z) = (b[0] + b[1] z^-1 + ...) / (a[0] + a[1] z^-1 + ...), in direct form.

    The order is max(len(b), len(a)) - 1; the shorter list is padded with zeros. a[0] must be
    neither zero nor NaN; b[0] may be 0. The state holds the order's partial sums of the
    transposed direct form, normalised by a[0]: it is scipy.signal.lfilter's zi.

    Parameters
    ----------
    b, a : array_like
        Numerator and denominator, rounded to float32.
    channels : int or tuple of int, optional
        Independent channels, each with its own delay line.
    zi : array_like, optional
        The initial state in lfilter's layout, shape channels + (order,); it sets the
        channels when `channels` is not given.

    Examples
    --------
    >>> import vantorel
    >>> f = vantorel.IirFilter([1.0], [1.0, -0.5])
    >>> f.filter([1.0, 0.0, 0.0])
    array([1.  , 0.5 , 0.25], dtype=float32)
    >>> f.zi
    array([0.125])
    >>> f
    IirFilter(order 1)
    """

    def __init__(self, b, a, channels=None, zi=None):
        b = _lib.real_vector(_real_coefficients(b, "b"), "b")
        a = _lib.real_vector(_real_coefficients(a, "a"), "a")
        if b.size == 0 or a.size == 0:
            raise ValueError("b and a must each hold at least one coefficient")
        if _leading(a[0]):
            raise ValueError(f"a[0] must be neither zero nor NaN as a float32, got {a[0]}")
        order = max(b.size, a.size) - 1
        raw = np.zeros(2 * order + 2, np.float32)
        raw[: b.size] = b
        raw[order + 1 : order + 1 + a.size] = a
        self._b, self._a = b.copy(), a.copy()
        if zi is not None and channels is None:
            channels = np.shape(zi)[:-1] or None
        lib = _lib.lib
        super().__init__(raw, order, order, channels, lib.zelsIirlInit, lib.zelcsIirInit)
        if zi is not None:
            self.zi = zi

    def _arguments(self):
        return (self._b, self._a)

    @property
    def zi(self):
        """The state in scipy.signal.lfilter's layout, shape channels + (order,), float64 (or
        complex128). Settable."""
        return self.state.astype(np.complex128 if self.is_complex else np.float64)

    @zi.setter
    def zi(self, values):
        self.state = values

    def __repr__(self):
        return self._describe(f"IirFilter(order {self._order}")


def _zi_maps(sos32):
    """For each section, the matrix that turns the library's (w1, w2) into scipy's zi, and
    the scale between the two: zi = m @ w / k."""
    b = sos32[:, :3] / sos32[:, 3:4]
    a = sos32[:, 3:] / sos32[:, 3:4]
    gains = b[:, 0]
    k = np.cumprod(gains[::-1])[::-1]
    b0, b1, b2 = b.T
    a1, a2 = a[:, 1], a[:, 2]
    m = np.empty((len(b), 2, 2))
    m[:, 0, 0] = b1 - b0 * a1
    m[:, 0, 1] = b2 - b0 * a2
    m[:, 1, 0] = b2 - b0 * a2
    m[:, 1, 1] = a1 * b2 - a2 * b1
    return m, k


class BiquadFilter(_IirBase):
    """A cascade of biquad sections given as scipy's sos array, rows b0 b1 b2 a0 a1 a2.

    The library normalises every section by its a0 and its b0, which must be neither zero
    nor NaN as float32 values. A section whose numerator starts with zeros is a pure delay
    times a section that starts with its first non-zero coefficient: that section runs in the
    cascade and the delay is held at the cascade's output, which gives the same filter
    exactly (`zi` is then not available; `state`, copies and pickling are). The state holds
    w1, w2 of each section in turn, the last two intermediate values of its direct form II;
    `zi` gives the same state in scipy.signal.sosfilt's layout.

    Parameters
    ----------
    sos : array_like
        Sections of shape (n_sections, 6), rounded to float32.
    channels : int or tuple of int, optional
        Independent channels, each with its own delay line.
    zi : array_like, optional
        The initial state in sosfilt's layout, shape (n_sections,) + channels + (2,); it sets
        the channels when `channels` is not given.

    Examples
    --------
    >>> import numpy as np, vantorel
    >>> sos = [[0.5, 0.5, 0.0, 1.0, 0.0, 0.0]]
    >>> f = vantorel.BiquadFilter(sos, channels=2)
    >>> f.filter(np.array([[1.0, 1.0], [2.0, 0.0]]))
    array([[0.5, 1. ],
           [1. , 1. ]], dtype=float32)
    >>> f.zi.shape
    (1, 2, 2)
    >>> f
    BiquadFilter(1 sections, channels=(2,))
    """

    def __init__(self, sos, channels=None, zi=None):
        sos = _real_coefficients(sos, "sos")
        if sos.ndim != 2 or sos.shape[1] != 6 or sos.shape[0] == 0:
            raise ValueError(f"sos must have shape (sections, 6) with sections >= 1, got {sos.shape}")
        raw = np.array(sos, np.float32).reshape(-1)
        self._sos = raw.reshape(-1, 6).copy()
        sections = raw.reshape(-1, 6)
        # A numerator b0 = 0, b1, b2 is z^-1 times b1, b2, 0 (and 0, 0, b2 is z^-2 times b2, 0, 0).
        self._hold = 0
        for s in np.flatnonzero(sections[:, 0] == 0):
            shift = 1 if sections[s, 1] != 0 else 2
            if sections[s, 2] == 0 and shift == 2:
                raise ValueError(
                    f"section {s}: the numerator b0 b1 b2 is all zero, so the cascade's output is "
                    "zero; the library's biquad form needs a non-zero coefficient in each numerator"
                )
            sections[s, :3] = np.concatenate((sections[s, shift:3], np.zeros(shift, np.float32)))
            self._hold += shift
        for column, name in ((0, "b0"), (3, "a0")):
            bad = (sections[:, column] == 0) | np.isnan(sections[:, column])
            if bad.any():
                s = int(np.argmax(bad))
                raise ValueError(
                    f"section {s}: {name} must be neither zero nor NaN as a float32, got "
                    f"{sections[s, column]}: the library divides by it"
                )
        sections = sos.shape[0]
        if zi is not None and channels is None:
            channels = np.shape(zi)[1:-1] or None
        lib = _lib.lib
        super().__init__(raw, sections, 2 * sections, channels, lib.zelsIirlInitBq, lib.zelcsIirInitBq)
        self._held = np.zeros(self._shape + (self._hold,), np.float32)
        if zi is not None:
            self.zi = zi

    def _arguments(self):
        return (self._sos,)

    def filter(self, block, axis=-1):
        y = super().filter(block, axis)
        if not self._hold:
            return y
        # The delay of the leading zeros: the last outputs wait for the next block.
        axis = _lib.axis_index(axis, y.ndim)
        y = np.moveaxis(y, axis, -1)
        joined = np.concatenate((self._held.astype(y.dtype), y), axis=-1)
        self._held = joined[..., y.shape[-1] :].copy()
        return np.moveaxis(np.ascontiguousarray(joined[..., : y.shape[-1]]), -1, axis)

    filter.__doc__ = _IirBase.filter.__doc__

    def reset(self):
        super().reset()
        self._held = np.zeros(self._held.shape, self._held.dtype)

    reset.__doc__ = _IirBase.reset.__doc__

    def __getstate__(self):
        saved = super().__getstate__()
        saved["held"] = self._held.copy()
        return saved

    def __setstate__(self, saved):
        super().__setstate__(saved)
        self._held = saved["held"].copy()

    @property
    def zi(self):
        """The state in scipy.signal.sosfilt's layout, shape (n_sections,) + channels + (2,),
        float64 (or complex128), converted from the library's direct form II values.
        Settable; a state that no direct form II values give (a section whose zeros cancel
        its poles) is refused."""
        self._refuse_zi()
        m, k = _zi_maps(self._sos.astype(np.float64))
        w = self._delay.astype(np.complex128 if self.is_complex else np.float64)
        w = w.reshape(self._count, -1, 2).transpose(1, 0, 2)  # sections, channels, (w1, w2)
        zi = np.einsum("sij,scj->sci", m, w) / k[:, None, None]
        return zi.reshape((len(k),) + self._shape + (2,))

    @zi.setter
    def zi(self, values):
        self._refuse_zi()
        values = np.asarray(values)
        if values.dtype.kind not in "biufc":
            raise TypeError(f"zi must hold real or complex numbers, got dtype {values.dtype}")
        sections = self._sos.shape[0]
        shape = (sections,) + self._shape + (2,)
        if values.shape != shape:
            raise ValueError(f"zi must have shape {shape}, got {values.shape}")
        m, k = _zi_maps(self._sos.astype(np.float64))
        target = values.reshape(sections, self._count, 2)
        w = np.empty(target.shape, np.complex128 if values.dtype.kind == "c" else np.float64)
        for s in range(sections):
            solution, *_ = np.linalg.lstsq(m[s], target[s].T, rcond=None)
            scale = np.max(np.abs(target[s])) + np.max(np.abs(m[s])) * np.max(np.abs(solution), initial=0)
            if np.max(np.abs(m[s] @ solution - target[s].T), initial=0) > 1e-9 * scale:
                raise ValueError(
                    f"zi of section {s} is no state of the library's direct form II: the "
                    "section's zeros cancel one of its poles"
                )
            w[s] = solution.T * k[s]
        self.state = w.transpose(1, 0, 2).reshape(self._shape + (self._order,))

    def _refuse_zi(self):
        if self._hold:
            raise ValueError(
                "zi is not available for sections whose numerator starts with 0: their delay is "
                "held at the cascade's output, a state that sosfilt's layout does not describe"
            )

    def __repr__(self):
        return self._describe(f"BiquadFilter({self._sos.shape[0]} sections")


# ---- Functional forms -----------------------------------------------------------------------

# Filters made by the functional forms, by their coefficients: a new call with the same
# coefficients shares the normalised tap state (which the library only reads) and gets delay
# lines of its own.
_templates = {}
_OWN = ("_delay", "_delay_states", "_delay_refs", "_object", "_finalizer", "_held", "_shape", "_count")


def _filter_like(cls, coefficients, channels):
    arrays = [np.asarray(c) for c in coefficients]
    if any(a.dtype.kind not in "biuf" for a in arrays):
        return cls(*coefficients, channels=channels)  # refused there with the reason
    key = (cls,) + tuple((a.dtype.str, a.shape, a.tobytes()) for a in arrays)
    template = _templates.get(key)
    if template is None:
        template = cls(*coefficients)
        if len(_templates) >= 64:
            _templates.clear()
        _templates[key] = template
    f = object.__new__(cls)
    f.__dict__.update((k, v) for k, v in template.__dict__.items() if k not in _OWN)
    f._shape = _lib.channel_shape(channels)
    f._count = math.prod(f._shape)
    f._set_delay(np.zeros((f._count, f._order), np.float32))
    f._object = None
    if cls is BiquadFilter:
        f._held = np.zeros(f._shape + (f._hold,), np.float32)
    return f



def _state_in(zi, rows, length, name):
    """zi in scipy's layout (the state's length at the sample axis) as channels + (length,)."""
    zi = np.asarray(zi)
    expected = list(rows.lead)
    expected.insert(rows.axis, length)
    if zi.shape != tuple(expected):
        raise ValueError(f"{name} must have shape {tuple(expected)}, got {zi.shape}")
    return np.moveaxis(zi, rows.axis, -1)


def lfilter(b, a, x, axis=-1, zi=None):
    """Filter data along one axis with an IIR filter in direct form, as scipy.signal.lfilter.

    Parameters
    ----------
    b, a : array_like
        Numerator and denominator (1-D), rounded to float32; a[0] neither zero nor NaN.
    x : array_like
        Samples of any shape, real (float32) or complex (complex64).
    axis : int, optional
        The sample axis (default -1).
    zi : array_like, optional
        Initial state: the shape of x with max(len(a), len(b)) - 1 along `axis`.

    Returns
    -------
    y : numpy.ndarray
        float32 or complex64 outputs, the shape of x.
    zf : numpy.ndarray
        The final state, the shape of zi; returned only when zi is given.

    Raises
    ------
    ValueError
        For a[0] zero or NaN, coefficients that are not 1-D, or a zi of the wrong shape.
    TypeError
        For complex coefficients or data that are not numbers.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.lfilter([1.0], [1.0, -0.5], [1.0, 1.0, 1.0])
    array([1.  , 1.5 , 1.75], dtype=float32)
    >>> y, zf = vantorel.lfilter([1.0], [1.0, -0.5], [1.0, 1.0], zi=[1.0])
    >>> y, zf
    (array([2., 2.], dtype=float32), array([1.]))
    """
    rows = _lib.Rows(x, axis, "x", "biufc", np.complex64 if _lib.is_complex(x) else np.float32)
    f = _filter_like(IirFilter, (b, a), rows.lead or None)
    if zi is not None:
        f.zi = _state_in(zi, rows, f.order, "zi")
    y = rows.restore(f.filter(rows.data.reshape(rows.lead + (rows.length,))).reshape(rows.count, rows.length))
    if zi is None:
        return y
    return y, np.moveaxis(f.zi, -1, rows.axis)


def sosfilt(sos, x, axis=-1, zi=None):
    """Filter data along one axis with a cascade of biquad sections, as scipy.signal.sosfilt.

    Parameters
    ----------
    sos : array_like
        Sections of shape (n_sections, 6), rows b0 b1 b2 a0 a1 a2, rounded to float32;
        b0 and a0 of each section neither zero nor NaN.
    x : array_like
        Samples of any shape, real (float32) or complex (complex64).
    axis : int, optional
        The sample axis (default -1).
    zi : array_like, optional
        Initial state of shape (n_sections, ..., 2, ...): the shape of x with 2 along
        `axis`, behind the sections.

    Returns
    -------
    y : numpy.ndarray
        float32 or complex64 outputs, the shape of x.
    zf : numpy.ndarray
        The final state, the shape of zi; returned only when zi is given.

    Raises
    ------
    ValueError
        For sos not of shape (n_sections, 6), an a0 that is zero or NaN, an all-zero
        numerator, a zi of the wrong shape, or a zi given for sections whose numerator starts
        with 0 (see BiquadFilter).
    TypeError
        For complex coefficients or data that are not numbers.

    Examples
    --------
    >>> import numpy as np, vantorel
    >>> sos = [[1.0, 0.0, 0.0, 1.0, -0.5, 0.0]]
    >>> y, zf = vantorel.sosfilt(sos, np.ones(3), zi=vantorel.sosfilt_zi(sos))  # steady from the start
    >>> y
    array([2., 2., 2.], dtype=float32)
    """
    rows = _lib.Rows(x, axis, "x", "biufc", np.complex64 if _lib.is_complex(x) else np.float32)
    f = _filter_like(BiquadFilter, (sos,), rows.lead or None)
    if zi is not None:
        zi = np.asarray(zi)
        sections = f.order // 2
        if zi.ndim != len(rows.lead) + 2 or zi.shape[0] != sections:
            expected = list(rows.lead)
            expected.insert(rows.axis, 2)
            raise ValueError(f"zi must have shape {(sections,) + tuple(expected)}, got {zi.shape}")
        f.zi = np.moveaxis(zi, rows.axis + 1, -1)
    y = rows.restore(f.filter(rows.data.reshape(rows.lead + (rows.length,))).reshape(rows.count, rows.length))
    if zi is None:
        return y
    return y, np.moveaxis(f.zi, -1, rows.axis + 1)
