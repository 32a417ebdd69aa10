# FIR filters, single-rate and multi-rate, against scipy.signal.upfirdn and lfilter and against
# zero insertion, convolution and decimation spelled out in numpy; signals split into blocks.
import numpy as np
import pytest
import scipy.signal as ss
from conftest import EPS32, filter_in_blocks, random_splits, relative_error

import vantorel

# (up, down, up_phase, down_phase)
RATES = [
    (1, 1, 0, 0),
    (1, 2, 0, 1),
    (1, 4, 0, 3),
    (2, 1, 1, 0),
    (4, 1, 3, 0),
    (3, 2, 2, 1),
    (2, 3, 1, 2),
    (5, 3, 0, 2),
]
TAPS = [1, 2, 7, 32]


def resample_reference(taps, x, up, down, up_phase, down_phase):
    """Zero insertion at up_phase, convolution at the fine rate, every down-th from down_phase."""
    periods = x.size // down
    x = x[: periods * down].astype(np.float64)
    fine = np.zeros(periods * down * up)
    fine[up_phase::up] = x
    y = np.convolve(fine, taps.astype(np.float64))[: fine.size]
    return y[down_phase::down][: periods * up]


@pytest.mark.parametrize("ntaps", TAPS)
@pytest.mark.parametrize("rate", RATES, ids=lambda r: "up%d_down%d_phases%d%d" % r)
def test_matches_resampling_reference(rng, rate, ntaps):
    up, down, up_phase, down_phase = rate
    taps = rng.standard_normal(ntaps).astype(np.float32)
    x = rng.standard_normal(600 * down).astype(np.float32)
    y = vantorel.FirFilter(taps, up, down, up_phase, down_phase).filter(x)
    assert y.dtype == np.float32 and y.size == 600 * up
    # Each output is one double-precision sum rounded once.
    assert relative_error(y, resample_reference(taps, x, *rate)) <= EPS32


@pytest.mark.parametrize("up, down", [(1, 1), (3, 1), (1, 3), (3, 2), (2, 5)])
def test_matches_upfirdn(rng, up, down):
    taps = ss.firwin(31, 0.8 / max(up, down)).astype(np.float32)
    x = rng.standard_normal(1000).astype(np.float32)
    y = vantorel.FirFilter(taps, up, down).filter(x)
    reference = ss.upfirdn(taps.astype(np.float64), x.astype(np.float64), up, down)
    assert y.size == (x.size // down) * up
    assert relative_error(y, reference[: y.size]) <= EPS32
    if up == down == 1:
        assert relative_error(y, ss.lfilter(taps.astype(np.float64), [1.0], x)) <= EPS32


@pytest.mark.parametrize("ntaps", [1, 5, 40])
@pytest.mark.parametrize("rate", RATES[1:], ids=lambda r: "up%d_down%d_phases%d%d" % r)
def test_multirate_blocks_give_one_call_exactly(rng, rate, ntaps):
    taps = rng.standard_normal(ntaps).astype(np.float32)
    x = rng.standard_normal(1203).astype(np.float32)
    whole = vantorel.FirFilter(taps, *rate).filter(x)
    # Blocks of any length, most of them not whole periods of `down` inputs.
    split = filter_in_blocks(vantorel.FirFilter(taps, *rate), x, random_splits(rng, x.size, 23))
    np.testing.assert_array_equal(split, whole)


@pytest.mark.parametrize("ntaps", [1, 2, 9, 64])
def test_single_rate_blocks_continue_one_signal(rng, ntaps):
    taps = rng.standard_normal(ntaps).astype(np.float32)
    x = rng.standard_normal(1000).astype(np.float32)
    whole = vantorel.FirFilter(taps).filter(x)
    split = filter_in_blocks(vantorel.FirFilter(taps), x, random_splits(rng, x.size, 90))
    # The pairing of products depends on where a block starts: the last bit at most.
    assert relative_error(split, whole) <= 2 * EPS32
    assert relative_error(split, ss.lfilter(taps.astype(np.float64), [1.0], x)) <= 2 * EPS32


def test_leftover_inputs_wait_for_the_next_block():
    f = vantorel.FirFilter([1, 1], down=2)
    assert f.filter([1, 2, 3]).tolist() == [1]
    assert f.filter([]).size == 0
    assert f.filter([4, 5, 6]).tolist() == [5, 9]


def test_reset_forgets_history_and_leftovers(rng):
    taps = rng.standard_normal(6).astype(np.float32)
    x = rng.standard_normal(50).astype(np.float32)
    f = vantorel.FirFilter(taps, 2, 3, 1, 1)
    first = f.filter(x)
    f.filter(x[:7])
    f.reset()
    np.testing.assert_array_equal(f.filter(x), first)


def test_fewer_taps_than_up_gives_zeros_between():
    y = vantorel.FirFilter([2.0], up=2).filter([1, 2, 3])
    assert y.tolist() == [2, 0, 4, 0, 6, 0]
    assert np.signbit(y).sum() == 0


@pytest.mark.parametrize(
    "block",
    [np.arange(9, dtype=np.float64), np.arange(9, dtype=np.uint8), np.arange(18, dtype=np.float32)[::2]],
    ids=["float64", "uint8", "strided"],
)
def test_other_blocks_are_converted(block):
    y = vantorel.FirFilter([0.5, 0.25, 0.125], 2, 3).filter(block)
    assert y.dtype == np.float32
    expected = vantorel.FirFilter([0.5, 0.25, 0.125], 2, 3).filter(np.ascontiguousarray(block, np.float32))
    np.testing.assert_array_equal(y, expected)
