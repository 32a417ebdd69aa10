# Real transforms against numpy.fft on random signals, for every order up to 2**18.
import numpy as np
import pytest
from conftest import EPS32

import vantorel


def rms_error(y, reference):
    return np.linalg.norm(y - reference) / np.linalg.norm(reference)


# float32 rounding grows with the number of stages: a quarter unit per stage, plus one.
def bound(order):
    return EPS32 * (1 + order / 4)


@pytest.mark.parametrize("order", range(0, 19))
def test_rfft_matches_numpy(rng, order):
    x = rng.standard_normal(2**order).astype(np.float32)
    X = vantorel.rfft(x)
    assert X.dtype == np.complex64 and X.shape == (2**order // 2 + 1,)
    assert rms_error(X, np.fft.rfft(x.astype(np.float64))) <= bound(order)
    assert X[0].imag == 0 and X[-1].imag == 0


@pytest.mark.parametrize("order", range(0, 19))
def test_irfft_matches_numpy_and_inverts_rfft(rng, order):
    n = 2**order
    X = (rng.standard_normal(n // 2 + 1) + 1j * rng.standard_normal(n // 2 + 1)).astype(np.complex64)
    y = vantorel.irfft(X, n)
    assert y.dtype == np.float32 and y.shape == (n,)
    # numpy, like the library, reads neither Im X[0] nor Im X[n/2].
    assert rms_error(y, np.fft.irfft(X.astype(np.complex128), n)) <= bound(order)
    x = rng.standard_normal(n).astype(np.float32)
    assert rms_error(vantorel.irfft(vantorel.rfft(x), n), x) <= 2 * bound(order)


def test_impulse_and_constant():
    impulse = np.zeros(64, np.float32)
    impulse[0] = 1
    np.testing.assert_array_equal(vantorel.rfft(impulse), np.ones(33, np.complex64))
    X = vantorel.rfft(np.ones(16))
    assert X[0] == 16
    np.testing.assert_allclose(np.abs(X[1:]), 0, atol=1e-6)


@pytest.mark.parametrize(
    "x",
    [
        np.arange(32, dtype=np.float64) - 7.5,
        np.arange(32, dtype=np.int16) - 7,
        (np.arange(64, dtype=np.float32) * 0.25)[::2],
    ],
    ids=["float64", "int16", "strided"],
)
def test_other_inputs_are_converted(x):
    X = vantorel.rfft(x)
    assert X.dtype == np.complex64
    np.testing.assert_array_equal(X, vantorel.rfft(np.ascontiguousarray(x, np.float32)))
    y = vantorel.irfft(X.astype(np.complex128), len(x))
    assert y.dtype == np.float32
    np.testing.assert_array_equal(y, vantorel.irfft(X, len(x)))


# numpy's own cases for n=: truncation, zero-padding, and the default of irfft.
@pytest.mark.parametrize(
    "length, n",
    [(16, None), (20, 16), (12, 16), (1, 8), (64, 1), (5, 2)],
    ids=["own", "truncated", "padded", "one-sample", "n1", "n2"],
)
def test_rfft_n_truncates_or_pads_as_numpy(rng, length, n):
    x = rng.standard_normal(length).astype(np.float32)
    X = vantorel.rfft(x, n=n)
    reference = np.fft.rfft(x.astype(np.float64), n=n)
    assert X.shape == reference.shape
    np.testing.assert_allclose(X, reference, rtol=0, atol=4 * EPS32 * np.abs(reference).max())


@pytest.mark.parametrize("bins, n", [(9, None), (9, 8), (9, 32), (3, 2), (2, 1)], ids=str)
def test_irfft_n_truncates_or_pads_as_numpy(rng, bins, n):
    X = (rng.standard_normal(bins) + 1j * rng.standard_normal(bins)).astype(np.complex64)
    y = vantorel.irfft(X, n=n)
    reference = np.fft.irfft(X.astype(np.complex128), n=n)
    assert y.shape == reference.shape and y.dtype == np.float32
    np.testing.assert_allclose(y, reference, rtol=0, atol=8 * EPS32 * np.abs(reference).max())


@pytest.mark.parametrize("norm", [None, "backward", "ortho", "forward"])
@pytest.mark.parametrize("order", [0, 3, 10])
def test_norm_modes_as_numpy(rng, norm, order):
    n = 2**order
    x = rng.standard_normal(n).astype(np.float32)
    X = vantorel.rfft(x, norm=norm)
    reference = np.fft.rfft(x.astype(np.float64), norm=norm)
    assert rms_error(X, reference) <= bound(order) + EPS32
    y = vantorel.irfft(X, n, norm=norm)
    assert rms_error(y, np.fft.irfft(X.astype(np.complex128), n, norm=norm)) <= bound(order) + EPS32
    assert rms_error(y, x) <= 2 * bound(order) + 2 * EPS32


@pytest.mark.parametrize(
    "shape, axis", [((3, 64), -1), ((64, 5), 0), ((2, 32, 3), 1), ((4, 2, 16), -1)], ids=str
)
def test_any_axis_gives_each_row_the_bits_of_a_1d_call(rng, shape, axis):
    x = rng.standard_normal(shape).astype(np.float32)
    X = vantorel.rfft(x, axis=axis)
    np.testing.assert_array_equal(X, np.apply_along_axis(vantorel.rfft, axis, x))
    reference = np.fft.rfft(x.astype(np.float64), axis=axis)
    assert X.shape == reference.shape
    np.testing.assert_allclose(X, reference, rtol=0, atol=8 * EPS32 * np.abs(reference).max())
    y = vantorel.irfft(X, axis=axis)
    assert y.shape == x.shape and (y.flags.c_contiguous or axis not in (-1, x.ndim - 1))
    np.testing.assert_array_equal(y, np.apply_along_axis(vantorel.irfft, axis, X))
    np.testing.assert_allclose(y, x, rtol=0, atol=1e-5)


def test_empty_rows_and_zero_channels():
    assert vantorel.rfft(np.zeros((0, 8))).shape == (0, 5)
    assert vantorel.irfft(np.zeros((3, 0, 5), np.complex64), axis=-1).shape == (3, 0, 8)
