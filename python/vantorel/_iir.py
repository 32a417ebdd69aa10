# IIR filters over the library's filter objects: direct form and biquad cascades, for real and
# complex blocks, with the delay line carried from block to block.
import ctypes
import weakref

import numpy as np

from . import _lib

# A library block holds its bytes plus a small header and must stay below 2**31 bytes.
_MAX_BLOCK_BYTES = _lib.INT32_MAX - 64


def _leading(value):
    return value == 0 or np.isnan(value)


def _free(state):
    with _lib.lock:
        _lib.lib.zelIirFree(ctypes.byref(state))


class _IirBase:
    """The coefficients, one library filter object, and whether it runs real or complex samples."""

    def __init__(self, taps, size, order, init_real, init_complex):
        if order * 8 > _MAX_BLOCK_BYTES or taps.nbytes > _MAX_BLOCK_BYTES:
            raise ValueError(f"a filter of order {order} is too large for the library's blocks")
        self._taps = taps
        self._size = size
        self._order = order
        self._init = {False: init_real, True: init_complex}
        self._complex = False
        self._make_object()

    def _make_object(self):
        state = _lib.IirState()  # zero-filled, so its marker is not the "set" marker
        with _lib.lock:
            self._init[self._complex](
                _lib.IIR_TYPE_DIRECT, _lib.address(self._taps), self._size, ctypes.byref(state)
            )
        self._state = state
        self._finalizer = weakref.finalize(self, _free, state)

    def _switch(self, to_complex):
        """Replaces the object by one for the other kind of sample, its delay line cleared."""
        self._finalizer()
        self._complex = to_complex
        self._make_object()

    @property
    def order(self):
        """The number of delay values."""
        return self._order

    @property
    def is_complex(self):
        """True once the filter runs complex samples (after a complex block or state)."""
        return self._complex

    @property
    def state(self):
        """A copy of the delay line: float32 values, or complex64 once the filter is complex."""
        values = np.empty(self._order, np.complex64 if self._complex else np.float32)
        if self._order:
            ctypes.memmove(_lib.address(values), self._state.dlySt.delayLine, values.nbytes)
        return values

    @state.setter
    def state(self, values):
        values = np.asarray(values)
        if values.dtype.kind not in "biufc":
            raise TypeError(f"state must hold real or complex numbers, got dtype {values.dtype}")
        if values.shape != (self._order,):
            raise ValueError(f"state must hold {self._order} values, got shape {values.shape}")
        to_complex = values.dtype.kind == "c"
        if to_complex != self._complex:
            self._switch(to_complex)
        values = np.ascontiguousarray(values, np.complex64 if to_complex else np.float32)
        if self._order:
            ctypes.memmove(self._state.dlySt.delayLine, _lib.address(values), values.nbytes)

    def reset(self):
        """Clears the delay line, as in a new filter; the kind of sample stays."""
        if self._order:
            nbytes = self._order * (8 if self._complex else 4)
            ctypes.memset(self._state.dlySt.delayLine, 0, nbytes)

    def filter(self, block):
        """Filters one block and returns the outputs, continuing the signal of earlier blocks.

        Real blocks give float32 outputs. A complex block gives complex64 outputs (real and
        imaginary parts filtered apart with the same coefficients) and turns the filter complex:
        later real blocks are then taken as complex samples with zero imaginary parts.
        """
        if _lib.is_complex(block) and not self._complex:
            self.state = self.state.astype(np.complex64)
        if self._complex:
            x = _lib.complex_vector(block, "block")
            run = _lib.lib.zelcsbIir
        else:
            x = _lib.real_vector(block, "block")
            run = _lib.lib.zelsbIir
        y = np.empty_like(x)
        if x.size:
            with _lib.lock:
                run(ctypes.byref(self._state), _lib.address(x), _lib.address(y), x.size)
        return y


class IirFilter(_IirBase):
    """H(z) = (b[0] + b[1] z^-1 + ...) / (a[0] + a[1] z^-1 + ...), in direct form.

    The order is max(len(b), len(a)) - 1; the shorter list is padded with zeros. a[0] must be
    neither zero nor NaN. The state holds the order's partial sums of the transposed direct form,
    normalised by a[0], as scipy.signal.lfilter's zi and zf do.
    """

    def __init__(self, b, a):
        b = _lib.real_vector(b, "b")
        a = _lib.real_vector(a, "a")
        if b.size == 0 or a.size == 0:
            raise ValueError("b and a must each hold at least one coefficient")
        if _leading(a[0]):
            raise ValueError(f"a[0] must be neither zero nor NaN as a float32, got {a[0]}")
        order = max(b.size, a.size) - 1
        taps = np.zeros(2 * order + 2, np.float32)
        taps[: b.size] = b
        taps[order + 1 : order + 1 + a.size] = a
        lib = _lib.lib
        super().__init__(taps, order, order, lib.zelsIirInit, lib.zelcsIirInit)


class BiquadFilter(_IirBase):
    """A cascade of biquad sections given as scipy's sos array, rows b0 b1 b2 a0 a1 a2.

    Each section's b0 and a0 must be neither zero nor NaN as float32 values (the coefficients
    are normalised by both). The state holds w1, w2 of each section in turn, the last two
    intermediate values of its direct form II.
    """

    def __init__(self, sos):
        sos = np.asarray(sos)
        if sos.dtype.kind not in "biuf":
            raise TypeError(f"sos must hold real numbers, got dtype {sos.dtype}")
        if sos.ndim != 2 or sos.shape[1] != 6 or sos.shape[0] == 0:
            raise ValueError(f"sos must have shape (sections, 6) with sections >= 1, got {sos.shape}")
        taps = np.array(sos, np.float32).reshape(-1)
        for s in range(sos.shape[0]):
            for name, value in (("b0", taps[6 * s]), ("a0", taps[6 * s + 3])):
                if _leading(value):
                    raise ValueError(
                        f"section {s}: {name} must be neither zero nor NaN as a float32, got {value}"
                    )
        lib = _lib.lib
        sections = sos.shape[0]
        super().__init__(taps, sections, 2 * sections, lib.zelsIirInitBq, lib.zelcsIirInitBq)
