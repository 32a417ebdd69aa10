# FIR filtering, single-rate or multi-rate (up-sampling, filtering and down-sampling in one
# pass), with the history carried from block to block.
import ctypes

import numpy as np

from . import _lib


class FirFilter:
    """y[n] = sum t[k] x[n-k] on the signal up-sampled by `up`, keeping every `down`-th output.

    Input q sits at point up_phase + q*up of the up-sampled grid and output i at point
    down_phase + i*down; the zeros between inputs add no products. Every `down` inputs give
    `up` outputs: a block is filtered in whole periods of `down` inputs and the inputs left
    over are kept for the next block, so any split of a signal gives the outputs of one call.
    """

    def __init__(self, taps, up=1, down=1, up_phase=0, down_phase=0):
        self._taps = np.array(_lib.real_vector(taps, "taps"))
        if self._taps.size == 0:
            raise ValueError("taps must hold at least one coefficient")
        up, up_phase = _lib.factor_and_phase(up, up_phase, "up", "up_phase")
        down, down_phase = _lib.factor_and_phase(down, down_phase, "down", "down_phase")
        self.up, self.down = up, down
        self._tap_state = _lib.FirTapState()
        self._delay_state = _lib.FirDelayState()
        with _lib.lock:
            _lib.lib.zelsFirlInit(
                _lib.address(self._taps), self._taps.size, ctypes.byref(self._tap_state)
            )
        multi_rate = up != 1 or down != 1
        if multi_rate:
            st = self._tap_state
            st.upFactor, st.upPhase, st.downFactor, st.downPhase = up, up_phase, down, down_phase
            st.multiRate = 1
        delay_len = -(-self._taps.size // up) if multi_rate else self._taps.size
        self._delay = np.zeros(delay_len, np.float32)
        with _lib.lock:
            _lib.lib.zelsFirlInitDlyl(
                ctypes.byref(self._tap_state), _lib.address(self._delay), ctypes.byref(self._delay_state)
            )
        self.reset()

    def reset(self):
        """Clears the history and drops the inputs kept from the last block."""
        with _lib.lock:
            _lib.lib.zelsFirlSetDlyl(ctypes.byref(self._tap_state), None, ctypes.byref(self._delay_state))
        self._pending = np.empty(0, np.float32)

    def filter(self, block):
        """Filters one block of real samples: float32 outputs, `up` for every `down` inputs."""
        x = _lib.real_vector(block, "block")
        if self._pending.size:
            x = np.concatenate((self._pending, x))
        periods = x.size // self.down
        if periods * max(self.up, self.down) > _lib.INT32_MAX:
            raise ValueError(f"a block of {x.size} inputs gives more than 2**31 - 1 samples")
        self._pending = x[periods * self.down :].copy()
        y = np.empty(periods * self.up, np.float32)
        if periods:
            with _lib.lock:
                _lib.lib.zelsbFirl(
                    ctypes.byref(self._tap_state),
                    ctypes.byref(self._delay_state),
                    _lib.address(x),
                    _lib.address(y),
                    periods,
                )
        return y
