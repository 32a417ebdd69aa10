# FIR filtering, single-rate or multi-rate (up-sampling, filtering and down-sampling in one
# pass): filter objects that carry their history from block to block for one or many channels,
# and the functional upfirdn and resample_poly.
import ctypes
import math

import numpy as np

from . import _design, _lib


def _full_length(inputs, taps, up, down, up_phase=0, down_phase=0):
    """Outputs of zero insertion, full convolution and decimation: upfirdn's length."""
    if inputs == 0:
        return 0
    last = up_phase + (inputs - 1) * up + taps - 1 - down_phase
    return last // down + 1 if last >= 0 else 0


class _Rate:
    """A loaded tap state and a factory of delay lines for it."""

    def __init__(self, taps, up, down, up_phase, down_phase):
        self.taps = taps
        self.up, self.down, self.up_phase, self.down_phase = up, down, up_phase, down_phase
        self.tap_state = _lib.FirTapState()
        _lib.lib.zelsFirlInit(_lib.address(taps), taps.size, ctypes.byref(self.tap_state))
        self.multi_rate = up != 1 or down != 1
        if self.multi_rate:
            st = self.tap_state
            st.upFactor, st.upPhase, st.downFactor, st.downPhase = up, up_phase, down, down_phase
            st.multiRate = 1
        self.delay_len = -(-taps.size // up) if self.multi_rate else taps.size

    def delay_state(self, line, state=None):
        """A delay state on the float32 array `line` (delay_len values), cleared: `state`
        or a new record."""
        state = _lib.FirDelayState() if state is None else state
        _lib.lib.zelsFirlInitDlyl(ctypes.byref(self.tap_state), _lib.address(line), ctypes.byref(state))
        _lib.lib.zelsFirlSetDlyl(ctypes.byref(self.tap_state), None, ctypes.byref(state))
        return state

    def run(self, delay_state, source, destination, periods):
        _lib.lib.zelsbFirl(
            ctypes.byref(self.tap_state), ctypes.byref(delay_state), source, destination, periods
        )


class FirFilter:
    """FIR filter y[n] = sum t[k] x[n-k] on the signal up-sampled by `up`, keeping every
    `down`-th output, for one channel or many.

    Input q sits at point up_phase + q*up of the up-sampled grid and output i at point
    down_phase + i*down; the zeros between inputs add no products. Every `down` inputs give
    `up` outputs: a block is filtered in whole periods of `down` inputs and the inputs left
    over are kept for the next block. With up = down = 1 each output is one double-precision
    sum rounded once; blocks continue one signal, and where a block starts decides only how
    the products are paired (the last bit). In multi-rate mode any split of a signal gives
    the bits of one call.

    Parameters
    ----------
    taps : array_like
        Coefficients t[0..N-1], N >= 1; rounded to float32.
    up, down : int, optional
        Up- and down-sampling factors, 1 or more.
    up_phase, down_phase : int, optional
        Positions of the first input and of the first output on the fine grid.
    channels : int or tuple of int, optional
        Independent channels with their own history; blocks then have this shape besides
        the sample axis. By default one channel and 1-D blocks.

    Examples
    --------
    >>> import numpy as np, vantorel
    >>> f = vantorel.FirFilter([0.5, 0.5])
    >>> f.filter([1.0, 1.0, 3.0])
    array([0.5, 1. , 2. ], dtype=float32)
    >>> f.flush()
    array([1.5], dtype=float32)
    >>> stereo = vantorel.FirFilter([1.0, 0.0, 0.0], up=2, channels=2)
    >>> stereo.filter(np.array([[1.0, 2.0], [3.0, 4.0]]))
    array([[1., 0., 2., 0.],
           [3., 0., 4., 0.]], dtype=float32)
    >>> stereo
    FirFilter(3 taps, up=2, down=1, channels=(2,))
    """

    def __init__(self, taps, up=1, down=1, up_phase=0, down_phase=0, channels=None):
        taps = np.array(_lib.real_vector(taps, "taps"))
        if taps.size == 0:
            raise ValueError("taps must hold at least one coefficient")
        up, up_phase = _lib.factor_and_phase(up, up_phase, "up", "up_phase")
        down, down_phase = _lib.factor_and_phase(down, down_phase, "down", "down_phase")
        self._rate = _Rate(taps, up, down, up_phase, down_phase)
        self._shape = _lib.channel_shape(channels)
        count = int(np.prod(self._shape, dtype=np.int64))
        self._delay = np.zeros((count, self._rate.delay_len), np.float32)
        self._delay_records = (_lib.FirDelayState * count)()
        for record, line in zip(self._delay_records, self._delay):
            self._rate.delay_state(line, record)
        self._delay_states = list(self._delay_records)
        self.reset()

    @property
    def up(self):
        return self._rate.up

    @property
    def down(self):
        return self._rate.down

    @property
    def channels(self):
        """The channel shape; () for a single-channel filter."""
        return self._shape

    @property
    def taps(self):
        """A copy of the float32 coefficients. Set it to load coefficients of the same number
        between blocks; the history stays."""
        return self._rate.taps.copy()

    @taps.setter
    def taps(self, values):
        values = _lib.real_vector(values, "taps")
        if values.size != self._rate.taps.size:
            raise ValueError(f"taps must hold {self._rate.taps.size} coefficients, got {values.size}")
        _lib.lib.zelsFirlSetTaps(_lib.address(values), ctypes.byref(self._rate.tap_state))

    @property
    def state(self):
        """A copy of each channel's delay line in the library's layout, newest input first:
        float32 of shape channels + (delay length,). Settable."""
        return self._delay.reshape(self._shape + self._delay.shape[1:]).copy()

    @state.setter
    def state(self, values):
        values = np.asarray(values)
        shape = self._shape + self._delay.shape[1:]
        if values.dtype.kind not in "biuf":
            raise TypeError(f"state must hold real numbers, got dtype {values.dtype}")
        if values.shape != shape:
            raise ValueError(f"state must have shape {shape}, got {values.shape}")
        self._delay[...] = values.reshape(self._delay.shape)

    @property
    def pending(self):
        """A copy of the inputs kept for the next block (fewer than `down` per channel)."""
        return self._pending.reshape(self._shape + self._pending.shape[1:]).copy()

    def reset(self):
        """Clears the history, drops the inputs kept from the last block and starts a new signal."""
        self._delay[...] = 0
        self._pending = np.empty((self._delay.shape[0], 0), np.float32)
        self._inputs = 0
        self._outputs = 0

    def _rows(self, block, axis):
        rows = _lib.Rows(block, axis, "block", "biuf", np.float32)
        if rows.lead != self._shape:
            raise ValueError(
                f"block must have shape channels {self._shape} besides axis {axis}, got {rows.lead}"
            )
        return rows

    def filter(self, block, axis=-1):
        """Filters one block: `up` float32 outputs for every `down` inputs.

        Parameters
        ----------
        block : array_like
            Real samples, the shape `channels` besides `axis`.
        axis : int, optional
            The sample axis (default -1).

        Returns
        -------
        numpy.ndarray
            float32, the block's shape with the outputs along `axis`.
        """
        if (
            type(block) is np.ndarray
            and block.dtype == np.float32
            and block.ndim == 1
            and not self._shape
            and not self._pending.shape[1]
            and block.flags.c_contiguous
            and self._rate.down == 1
            and 0 < block.shape[0] * self._rate.up <= _lib.INT32_MAX
        ):
            # One channel, a float32 vector and nothing kept over: straight to the kernel.
            _lib.axis_index(axis, 1)
            y = np.empty(block.shape[0] * self._rate.up, np.float32)
            self._rate.run(self._delay_states[0], block.ctypes.data, y.ctypes.data, block.shape[0])
            self._inputs += block.shape[0]
            self._outputs += y.shape[0]
            return y
        rows = self._rows(block, axis)
        return rows.restore(self._run(rows.data))

    def _run(self, data):
        if self._pending.shape[1]:
            data = np.concatenate((self._pending, data), axis=1)
        up, down = self._rate.up, self._rate.down
        periods = data.shape[1] // down
        if periods * max(up, down) > _lib.INT32_MAX:
            raise ValueError(f"a block of {data.shape[1]} inputs gives more than 2**31 - 1 samples")
        y = np.empty((data.shape[0], periods * up), np.float32)
        if periods and _lib.rows_in_library and data.shape[0] > 1:
            _lib.lib.zelpyFirRows(
                ctypes.byref(self._rate.tap_state),
                self._delay_records,
                0,
                None,
                0,
                data.ctypes.data,
                _lib.row_stride(data),
                y.ctypes.data,
                _lib.row_stride(y),
                data.shape[0],
                periods,
            )
        elif periods:
            for state, source, destination in zip(
                self._delay_states, _lib.row_addresses(data), _lib.row_addresses(y)
            ):
                self._rate.run(state, source, destination, periods)
        self._pending = data[:, periods * down :].copy()
        self._inputs += periods * down
        self._outputs += periods * up
        return y

    def flush(self):
        """Returns the outputs still due from the signal so far and starts a new signal.

        They are the outputs that scipy.signal.upfirdn gives beyond those of the blocks: the
        inputs kept over and the filter's tail, as if zeros followed the signal. Afterwards
        the filter is as new (see `reset`).

        Returns
        -------
        numpy.ndarray
            float32 of shape channels + (count,).
        """
        r = self._rate
        inputs = self._inputs + self._pending.shape[1]
        total = _full_length(inputs, r.taps.size, r.up, r.down, r.up_phase, r.down_phase)
        due = max(0, total - self._outputs)
        periods = -(-due // r.up)
        zeros = np.zeros((self._delay.shape[0], periods * r.down - self._pending.shape[1]), np.float32)
        tail = self._run(zeros)[:, :due] if due else np.empty((self._delay.shape[0], 0), np.float32)
        self.reset()
        return tail.reshape(self._shape + tail.shape[1:])

    def __getstate__(self):
        r = self._rate
        return {
            "taps": r.taps.copy(),
            "rates": (r.up, r.down, r.up_phase, r.down_phase),
            "channels": self._shape,
            "delay": self._delay.copy(),
            "pending": self._pending.copy(),
            "counts": (self._inputs, self._outputs),
        }

    def __setstate__(self, saved):
        self.__init__(saved["taps"], *saved["rates"], channels=saved["channels"] or None)
        self._delay[...] = saved["delay"]
        self._pending = saved["pending"].copy()
        self._inputs, self._outputs = saved["counts"]

    def __repr__(self):
        r = self._rate
        text = f"FirFilter({r.taps.size} taps, up={r.up}, down={r.down}"
        if r.up_phase or r.down_phase:
            text += f", up_phase={r.up_phase}, down_phase={r.down_phase}"
        if self._shape:
            text += f", channels={self._shape}"
        return text + ")"


def _upfirdn(taps, data, up, down, out_len):
    """The first out_len outputs of zero insertion, filtering and decimation of each row of
    data (2-D float32), the signal followed by zeros: float32 of shape (rows, out_len). Each
    row is a new signal through a cleared delay line: one call for all rows where the library
    build loops over rows, else one per row."""
    rate = _Rate(taps, up, down, 0, 0)
    count, length = data.shape
    periods = -(-out_len // up)
    y = np.empty((count, out_len), np.float32)
    if count == 0 or out_len == 0:
        return y
    padded = np.zeros((count, periods * down), np.float32)
    used = min(length, periods * down)
    padded[:, :used] = data[:, :used]
    out = np.empty((count, periods * up), np.float32)
    if _lib.rows_in_library and count > 1:
        delay = np.empty((count, rate.delay_len), np.float32)
        records = (_lib.FirDelayState * count)()
        _lib.lib.zelpyFirRows(
            ctypes.byref(rate.tap_state),
            records,
            1,
            delay.ctypes.data,
            rate.delay_len,
            padded.ctypes.data,
            periods * down,
            out.ctypes.data,
            periods * up,
            count,
            periods,
        )
        y[...] = out[:, :out_len]
        return y
    line = np.zeros(rate.delay_len, np.float32)
    state = rate.delay_state(line)
    for source, destination in zip(_lib.row_addresses(padded), _lib.row_addresses(out)):
        _lib.lib.zelsFirlSetDlyl(ctypes.byref(rate.tap_state), None, ctypes.byref(state))
        rate.run(state, source, destination, periods)
    y[...] = out[:, :out_len]
    return y


def _taps(h):
    taps = np.array(_lib.real_vector(h, "h"))
    if taps.size == 0:
        raise ValueError("h must hold at least one coefficient")
    return taps


def upfirdn(h, x, up=1, down=1, axis=-1):
    """Up-sample by zero insertion, filter with h and down-sample, as scipy.signal.upfirdn.

    Parameters
    ----------
    h : array_like
        FIR coefficients (1-D), rounded to float32.
    x : array_like
        Real samples of any shape; converted to float32.
    up, down : int, optional
        Up- and down-sampling factors, 1 or more.
    axis : int, optional
        Axis along which to filter (default -1).

    Returns
    -------
    numpy.ndarray
        float32, the shape of x with ceil(((len - 1) * up + len(h)) / down) samples along
        `axis`, scipy's full length. Each output is one double-precision sum rounded once.

    Raises
    ------
    ValueError
        For an empty h, factors below 1, or more than 2**31 - 1 outputs per row.

    Examples
    --------
    >>> import vantorel
    >>> vantorel.upfirdn([1.0, 1.0], [1.0, 2.0, 3.0], up=2)
    array([1., 1., 2., 2., 3., 3.], dtype=float32)
    >>> vantorel.upfirdn([1.0, 1.0, 1.0], [1.0, 2.0, 3.0, 4.0], down=2)
    array([1., 6., 7.], dtype=float32)
    """
    taps = _taps(h)
    up, _ = _lib.factor_and_phase(up, 0, "up")
    down, _ = _lib.factor_and_phase(down, 0, "down")
    rows = _lib.Rows(x, axis, "x", "biuf", np.float32)
    out_len = _full_length(rows.length, taps.size, up, down)
    if -(-out_len // up) * max(up, down) > _lib.INT32_MAX:
        raise ValueError(f"{rows.length} samples give more than 2**31 - 1 outputs")
    return rows.restore(_upfirdn(taps, rows.data, up, down, out_len))


def resample_poly(x, up, down, axis=-1, window=("kaiser", 5.0)):
    """Resample by up/down with a polyphase FIR filter, as scipy.signal.resample_poly.

    The filter is scipy's: for a window it is the windowed-sinc low-pass of
    2 * 10 * max(up, down) + 1 taps at the lower Nyquist frequency, times `up`; an array
    is taken as the taps themselves. The output is delayed by half the filter and has
    ceil(len * up / down) samples, the tail flushed, as scipy gives it.

    Parameters
    ----------
    x : array_like
        Real samples of any shape; converted to float32.
    up, down : int
        The rate change up/down (reduced by their greatest common divisor).
    axis : int, optional
        Axis along which to resample. The default is -1, the last axis; note that
        scipy.signal.resample_poly's default is axis=0.
    window : tuple, str or array_like, optional
        ("kaiser", beta) (the default, beta 5), "hamming", "hann", "blackman", "bartlett",
        "boxcar", or the FIR taps.

    Returns
    -------
    numpy.ndarray
        float32, the shape of x with ceil(len * up / down) samples along `axis`.

    Raises
    ------
    ValueError
        For factors below 1 or a window that is not one of those above.

    Examples
    --------
    >>> import numpy as np, vantorel
    >>> y = vantorel.resample_poly(np.ones(40), 3, 2)
    >>> y.shape, np.abs(y[20:40] - 1).max() < 1e-3  # unit gain away from the ends
    ((60,), True)
    """
    up = _lib.integer(up, "up")
    down = _lib.integer(down, "down")
    if up < 1 or down < 1:
        raise ValueError(f"up and down must be at least 1, got {up} and {down}")
    rows = _lib.Rows(x, axis, "x", "biuf", np.float32)
    g = math.gcd(up, down)
    up, down = up // g, down // g
    if up == down == 1:
        return rows.restore(rows.data.copy())
    if isinstance(window, (list, np.ndarray)):
        h = np.asarray(window, np.float64)
        if h.ndim != 1 or not h.size:
            raise ValueError("window given as taps must be one-dimensional and not empty")
        half_len = (h.size - 1) // 2
    else:
        half_len = 10 * max(up, down)
        h = _design.lowpass(2 * half_len + 1, 1.0 / max(up, down), window)
    h = h * up
    n_in = rows.length
    n_out = -(-n_in * up // down)
    # Zeros in front of the filter put the outputs at its centre; more at the end when needed.
    pre_pad = down - half_len % down
    pre_remove = (half_len + pre_pad) // down
    post_pad = 0
    while _full_length(n_in, h.size + pre_pad + post_pad, up, down) < n_out + pre_remove:
        post_pad += 1
    taps = np.concatenate((np.zeros(pre_pad), h, np.zeros(post_pad))).astype(np.float32)
    y = _upfirdn(taps, rows.data, up, down, pre_remove + n_out)
    return rows.restore(y[:, pre_remove:])
