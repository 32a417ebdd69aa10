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
    assert X.dtype == np.complex64 and X.shape == (2 ** order // 2 + 1,)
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


def test_rfft_into_out(rng):
    x = rng.standard_normal(256).astype(np.float32)
    out = np.full(129, np.nan, np.complex64)
    assert vantorel.rfft(x, out=out) is out
    np.testing.assert_array_equal(out, vantorel.rfft(x))
