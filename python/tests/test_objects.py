# Filter objects that users keep and ship: scipy's zi read and set, multichannel filters that
# give each channel the bits of a filter of its own, FIR tails flushed as upfirdn gives them,
# and copies (deepcopy, pickle) that continue the signal bit for bit.
import copy
import pickle

import numpy as np
import pytest
import scipy.signal as ss
from conftest import EPS32, relative_error

import vantorel

TOL = 64 * EPS32
SOS = ss.ellip(6, 1, 40, 0.3, output="sos")
B, A = ss.butter(4, 0.2)


def f32(c):
    return np.asarray(c, np.float32).astype(np.float64)


MAKERS = {
    "biquad": lambda ch=None: vantorel.BiquadFilter(SOS, channels=ch),
    "direct": lambda ch=None: vantorel.IirFilter(B, A, channels=ch),
    "fir": lambda ch=None: vantorel.FirFilter(ss.firwin(21, 0.3), channels=ch),
    "fir_3_2": lambda ch=None: vantorel.FirFilter(ss.firwin(21, 0.3), up=3, down=2, up_phase=1, channels=ch),
}


@pytest.mark.parametrize("name", MAKERS)
def test_channels_give_each_channel_the_bits_of_its_own_filter(rng, name):
    x = rng.standard_normal((2, 3, 301)).astype(np.float32)
    many = MAKERS[name]((2, 3))
    blocks = [many.filter(x[..., :150]), many.filter(x[..., 150:])]
    # The same channels with the sample axis first.
    first = MAKERS[name]((2, 3))
    moved = [
        first.filter(np.moveaxis(x[..., :150], -1, 0), axis=0),
        first.filter(np.moveaxis(x[..., 150:], -1, 0), axis=0),
    ]
    for c in np.ndindex(2, 3):
        one = MAKERS[name]()
        for block, other, part in zip(blocks, moved, (x[c][:150], x[c][150:])):
            expected = one.filter(part)
            np.testing.assert_array_equal(block[c], expected)
            np.testing.assert_array_equal(other[(slice(None),) + c], expected)


@pytest.mark.parametrize("complex_", [False, True], ids=["real", "complex"])
def test_biquad_zi_is_sosfilts_state(rng, complex_):
    x = rng.standard_normal((2, 500))
    if complex_:
        x = x + 1j * rng.standard_normal((2, 500))
    f = vantorel.BiquadFilter(SOS, channels=2)
    f.filter(x[:, :200])
    _, zf = ss.sosfilt(f32(SOS), x[:, :200], zi=np.zeros((SOS.shape[0], 2, 2)))
    assert f.zi.shape == zf.shape == (SOS.shape[0], 2, 2)
    assert relative_error(f.zi, zf) <= TOL
    # Setting scipy's state continues as scipy does.
    g = vantorel.BiquadFilter(SOS, zi=zf)
    assert g.channels == (2,)
    np.testing.assert_allclose(g.zi, zf, rtol=0, atol=TOL * np.abs(zf).max())
    yr, _ = ss.sosfilt(f32(SOS), x[:, 200:], zi=zf)
    assert relative_error(g.filter(x[:, 200:].astype(np.complex64 if complex_ else np.float32)), yr) <= TOL


def test_direct_form_zi_and_leading_zero_numerator(rng):
    b, a = [0.0, 0.5, 0.25], [1.0, -0.3, 0.1]  # b0 = 0: the direct form runs it exactly
    x = rng.standard_normal(300).astype(np.float32)
    zi = rng.standard_normal(2)
    f = vantorel.IirFilter(b, a, zi=zi)
    y = f.filter(x)
    yr, zf = ss.lfilter(b, a, x.astype(np.float64), zi=zi)
    assert relative_error(y, yr) <= TOL and relative_error(f.zi, zf) <= TOL
    assert y[0] == np.float32(zi[0])  # b0 * x[0] adds nothing


# Sections whose numerators start with zeros: a delay held at the cascade's output.
LEADING_ZEROS = np.array(
    [[0.0, 0.5, 0.25, 1, -0.3, 0.1], [0.2, 0.3, 0.0, 1, 0.4, 0.0], [0, 0, 0.7, 1, 0.1, 0.2]]
)


def test_sections_with_leading_zeros_are_the_same_filter(rng):
    x = rng.standard_normal((2, 500)).astype(np.float32)
    reference = ss.sosfilt(f32(LEADING_ZEROS), x.astype(np.float64))
    y = vantorel.sosfilt(LEADING_ZEROS, x)
    assert relative_error(y, reference) <= TOL
    assert not y[:, :3].any()  # three samples of delay
    # In blocks shorter than the delay (of even lengths, which keep the pairing of samples),
    # with channels, copied on the way.
    f = vantorel.BiquadFilter(LEADING_ZEROS, channels=2)
    parts = [f.filter(x[:, :2]), f.filter(x[:, 2:4])]
    g = pickle.loads(pickle.dumps(f))
    parts.append(g.filter(x[:, 4:]))
    np.testing.assert_array_equal(np.concatenate(parts, axis=1), y)
    complex_ = vantorel.BiquadFilter(LEADING_ZEROS).filter(x[0] + 1j * x[1])
    assert relative_error(complex_, reference[0] + 1j * reference[1]) <= TOL
    with pytest.raises(ValueError, match="zi is not available"):
        f.zi


@pytest.mark.parametrize(
    "up, down, up_phase, down_phase", [(1, 1, 0, 0), (3, 2, 0, 0), (2, 5, 0, 0), (4, 1, 0, 0), (3, 2, 2, 1)]
)
@pytest.mark.parametrize("ntaps", [1, 6, 31])
def test_flush_gives_upfirdns_tail(rng, up, down, up_phase, down_phase, ntaps):
    h = rng.standard_normal(ntaps).astype(np.float32)
    x = rng.standard_normal(203).astype(np.float32)
    f = vantorel.FirFilter(h, up, down, up_phase, down_phase)
    y = np.concatenate([f.filter(x[:100]), f.filter(x[100:]), f.flush()])
    fine = np.zeros(up_phase + (x.size - 1) * up + 1)
    fine[up_phase::up] = x
    full = np.convolve(fine, f32(h))[down_phase::down]
    # Blocks give `up` outputs per input even where the tail is shorter (fewer taps than up).
    assert y.size == max(full.size, x.size // down * up)
    assert relative_error(y[: full.size], full) <= 2 * EPS32 and not y[full.size :].any()
    if up_phase == down_phase == 0:
        np.testing.assert_array_equal(y[: full.size], vantorel.upfirdn(h, x, up, down))
    # flush starts a new signal.
    assert f.flush().size == 0
    np.testing.assert_array_equal(
        f.filter(x), vantorel.FirFilter(h, up, down, up_phase, down_phase).filter(x)
    )


def test_fir_taps_state_and_pending():
    f = vantorel.FirFilter([1.0, 2.0, 3.0], down=2, channels=2)
    f.filter(np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]))
    assert f.taps.tolist() == [1, 2, 3]
    assert f.state.shape == (2, 3) and f.state[:, 0].tolist() == [2, 5]  # newest input first
    assert f.pending.tolist() == [[3], [6]]
    f.taps = [0.0, 0.0, 1.0]
    assert f.filter(np.array([[9.0], [9.0]])).tolist() == [[1], [4]]  # x[n-2]


MADE = {
    "biquad": lambda: vantorel.BiquadFilter(SOS, channels=2),
    "biquad_complex": lambda: vantorel.BiquadFilter(SOS),
    "direct": lambda: vantorel.IirFilter(B, A),
    "fir": lambda: vantorel.FirFilter(ss.firwin(21, 0.3)),
    "fir_pending": lambda: vantorel.FirFilter(ss.firwin(21, 0.3), 2, 3, channels=(2,)),
}


@pytest.mark.parametrize("name", MADE)
@pytest.mark.parametrize("how", ["deepcopy", "pickle"])
def test_copies_continue_bit_for_bit(rng, name, how):
    f = MADE[name]()
    shape = f.channels + (157,)
    x = rng.standard_normal(shape).astype(np.float32)
    if name.endswith("complex"):
        x = (x + 1j * rng.standard_normal(shape)).astype(np.complex64)
    f.filter(x)
    twin = copy.deepcopy(f) if how == "deepcopy" else pickle.loads(pickle.dumps(f))
    assert repr(twin) == repr(f)
    np.testing.assert_array_equal(twin.filter(x), f.filter(x))
    if isinstance(f, vantorel.FirFilter):
        np.testing.assert_array_equal(twin.flush(), f.flush())


def test_reprs():
    assert repr(vantorel.BiquadFilter(SOS)) == "BiquadFilter(3 sections)"
    assert repr(vantorel.IirFilter(B, A, channels=(2, 4))) == "IirFilter(order 4, channels=(2, 4))"
    assert (
        repr(vantorel.FirFilter([1, 2], 3, 2, 1, 0))
        == "FirFilter(2 taps, up=3, down=2, up_phase=1, down_phase=0)"
    )
