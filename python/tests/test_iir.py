# IIR filters against scipy.signal.lfilter and sosfilt: real and complex blocks, signals split
# into blocks, the state read, saved and restored.
import numpy as np
import pytest
import scipy.signal as ss
from conftest import EPS32, filter_in_blocks, random_splits, relative_error

import vantorel

# Within a few dozen float32 units of the largest output for these well-conditioned filters;
# the reference runs in double with the same float32 coefficients.
TOL = 32 * EPS32

DIRECT = {
    "butter4": ss.butter(4, 0.2),
    "cheby1_3": ss.cheby1(3, 1, 0.3),
    "ellip2": ss.ellip(2, 1, 40, 0.4),
    "order0": ([3.0], [2.0]),
    "order1": ([1.0, 0.0], [1.0, -0.5]),
    "b_longer": ([1.0, 2.0, 3.0, -1.0], [2.0, 0.5]),
    "a_longer": ([0.5], [1.0, -0.9, 0.2]),
}
SOS = {
    "butter8": ss.butter(8, 0.05, output="sos"),
    "cheby2_6": ss.cheby2(6, 40, 0.3, output="sos"),
    "bandpass": ss.butter(4, [0.1, 0.3], "band", output="sos"),
    "ellip8": ss.ellip(8, 0.5, 60, 0.2, output="sos"),
    "one_section": np.array([[1.0, 1.0, 0.0, 1.0, 0.0, 0.0]]),
}


def as32(c):
    return np.asarray(c, np.float32).astype(np.float64)


def lfilter32(b, a, x, zi=None):
    """lfilter in double with the float32 coefficients; returns outputs and final state."""
    b, a = as32(b), as32(a)
    order = max(len(b), len(a)) - 1
    zi = np.zeros(order) if zi is None else zi
    return ss.lfilter(b, a, x, zi=zi) if order else (ss.lfilter(b, a, x), np.zeros(0))


def signal(rng, n, complex_=False):
    x = rng.standard_normal(n)
    if complex_:
        x = x + 1j * rng.standard_normal(n)
    return x.astype(np.complex64 if complex_ else np.float32)


@pytest.mark.parametrize("complex_", [False, True], ids=["real", "complex"])
@pytest.mark.parametrize("name", DIRECT)
def test_direct_form_matches_lfilter(rng, name, complex_):
    b, a = DIRECT[name]
    x = signal(rng, 3000, complex_)
    f = vantorel.IirFilter(b, a)
    y = f.filter(x)
    reference, zf = lfilter32(b, a, x.astype(np.complex128 if complex_ else np.float64))
    assert y.dtype == x.dtype
    assert relative_error(y, reference) <= TOL
    # The delay line holds lfilter's final state.
    state = f.state
    assert state.dtype == x.dtype and state.shape == (f.order,)
    np.testing.assert_allclose(state, zf, rtol=0, atol=TOL * np.max(np.abs(reference)))


@pytest.mark.parametrize("complex_", [False, True], ids=["real", "complex"])
@pytest.mark.parametrize("name", SOS)
def test_biquads_match_sosfilt(rng, name, complex_):
    sos = SOS[name]
    x = signal(rng, 3000, complex_)
    y = vantorel.BiquadFilter(sos).filter(x)
    assert y.dtype == x.dtype
    assert relative_error(y, ss.sosfilt(as32(sos), x.astype(np.complex128))) <= TOL


@pytest.mark.parametrize("complex_", [False, True], ids=["real", "complex"])
@pytest.mark.parametrize(
    "make",
    [lambda: vantorel.IirFilter(*DIRECT["butter4"]), lambda: vantorel.IirFilter(*DIRECT["order1"]),
     lambda: vantorel.BiquadFilter(SOS["ellip8"])],
    ids=["butter4", "order1", "ellip8"],
)
def test_blocks_continue_one_signal(rng, make, complex_):
    x = signal(rng, 2000, complex_)
    whole = make().filter(x)
    split = filter_in_blocks(make(), x, random_splits(rng, x.size, 40))
    # Block boundaries may change which samples are paired in a step: the last bits only.
    assert split.dtype == whole.dtype
    assert relative_error(split, whole) <= TOL


def test_state_set_as_lfilter_zi(rng):
    b, a = DIRECT["cheby1_3"]
    zi = rng.standard_normal(3)
    x = signal(rng, 500)
    f = vantorel.IirFilter(b, a)
    f.state = zi
    reference, zf = lfilter32(b, a, x.astype(np.float64), zi=np.float32(zi).astype(np.float64))
    assert relative_error(f.filter(x), reference) <= TOL
    np.testing.assert_allclose(f.state, zf, rtol=0, atol=TOL * np.max(np.abs(reference)))


@pytest.mark.parametrize("complex_", [False, True], ids=["real", "complex"])
@pytest.mark.parametrize(
    "make",
    [lambda: vantorel.IirFilter(*DIRECT["ellip2"]), lambda: vantorel.BiquadFilter(SOS["butter8"])],
    ids=["direct", "biquad"],
)
def test_save_restore_and_reset_repeat_exactly(rng, make, complex_):
    x = signal(rng, 301, complex_)
    f = make()
    first = f.filter(x[:100])
    saved = f.state
    rest = f.filter(x[100:])
    f.state = saved
    np.testing.assert_array_equal(f.filter(x[100:]), rest)
    f.reset()
    np.testing.assert_array_equal(f.state, np.zeros_like(saved))
    np.testing.assert_array_equal(f.filter(x[:100]), first)


def test_complex_block_continues_a_real_signal(rng):
    sos = SOS["cheby2_6"]
    x = signal(rng, 400, True)
    x[:150] = x[:150].real
    f = vantorel.BiquadFilter(sos)
    head = f.filter(x[:150].real)
    assert head.dtype == np.float32 and not f.is_complex
    tail = f.filter(x[150:])
    assert f.is_complex
    assert f.filter(np.ones(3, np.float32)).dtype == np.complex64
    y = np.concatenate([head, tail])
    assert relative_error(y, ss.sosfilt(as32(sos), x.astype(np.complex128))) <= TOL
    # A real state turns the filter back to real samples.
    f.state = np.zeros(f.order, np.float32)
    assert not f.is_complex and f.filter(np.ones(3)).dtype == np.float32


def test_order0_scales_and_one_section_is_fir():
    np.testing.assert_array_equal(vantorel.IirFilter([3], [2]).filter([2, -4, 1]), [3, -6, 1.5])
    impulse = np.array([1, 0, 0, 0], np.float32)
    np.testing.assert_array_equal(vantorel.BiquadFilter(SOS["one_section"]).filter(impulse), [1, 1, 0, 0])
    assert vantorel.IirFilter([3], [2]).state.shape == (0,)


@pytest.mark.parametrize(
    "block",
    [np.arange(8, dtype=np.float64), np.arange(8, dtype=np.int32), np.arange(16, dtype=np.float32)[::2]],
    ids=["float64", "int32", "strided"],
)
def test_other_blocks_are_converted(block):
    y = vantorel.IirFilter(*DIRECT["butter4"]).filter(block)
    assert y.dtype == np.float32
    np.testing.assert_array_equal(
        y, vantorel.IirFilter(*DIRECT["butter4"]).filter(np.ascontiguousarray(block, np.float32))
    )
    z = vantorel.BiquadFilter(SOS["butter8"]).filter(block.astype(np.complex128))
    assert z.dtype == np.complex64
