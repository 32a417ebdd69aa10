# The functional API against scipy.signal on scipy's own kinds of cases: axes, zi shapes and
# steady states, output lengths of upfirdn and resample_poly, and every row of an N-D call
# equal to the 1-D call of that row.
import numpy as np
import pytest
import scipy.signal as ss
from conftest import EPS32, relative_error

import vantorel

TOL = 64 * EPS32
SOS = {
    "butter5": ss.butter(5, 0.1, output="sos"),  # with a first-order section
    "ellip6": ss.ellip(6, 1, 40, 0.3, output="sos"),
    "bandpass": ss.butter(3, [0.1, 0.4], "band", output="sos"),
}
BA = {"butter4": ss.butter(4, 0.2), "fir3": ([0.25, 0.5, 0.25], [1.0]), "a0_is_2": ([1.0, 0.5], [2.0, -0.5])}
SHAPES = [((1000,), -1), ((3, 700), -1), ((700, 3), 0), ((2, 300, 3), 1), ((2, 3, 300), -1)]


def f32(c):
    return np.asarray(c, np.float32).astype(np.float64)


def rows_of(function, x, axis):
    """function applied to each 1-D row of x along axis."""
    return np.apply_along_axis(function, axis, x)


def zi_shape(x, axis, length, lead=()):
    shape = list(x.shape)
    shape[axis] = length
    return lead + tuple(shape)


@pytest.mark.parametrize("shape, axis", SHAPES, ids=str)
@pytest.mark.parametrize("name", SOS)
def test_sosfilt_matches_scipy_on_any_axis_with_and_without_zi(rng, name, shape, axis):
    sos = SOS[name]
    x = rng.standard_normal(shape).astype(np.float32)
    y = vantorel.sosfilt(sos, x, axis=axis)
    assert y.dtype == np.float32 and y.shape == x.shape
    assert relative_error(y, ss.sosfilt(f32(sos), x.astype(np.float64), axis=axis)) <= TOL
    np.testing.assert_array_equal(y, rows_of(lambda r: vantorel.sosfilt(sos, r), x, axis))
    # A steady state for a signal that starts at a level, as scipy's documentation uses it.
    axis %= x.ndim
    first = np.moveaxis(np.take(x, [0], axis=axis), axis, -1)  # the leading shape, then 1
    zi = vantorel.sosfilt_zi(sos).reshape((-1,) + (1,) * (x.ndim - 1) + (2,)) * first[None]
    zi = np.moveaxis(zi, -1, axis + 1)
    assert zi.shape == zi_shape(x, axis, 2, (sos.shape[0],))
    y, zf = vantorel.sosfilt(sos, x, axis=axis, zi=zi)
    yr, zfr = ss.sosfilt(f32(sos), x.astype(np.float64), axis=axis, zi=zi)
    assert zf.shape == zfr.shape
    assert relative_error(y, yr) <= TOL
    assert relative_error(zf, zfr) <= TOL


@pytest.mark.parametrize("shape, axis", SHAPES, ids=str)
@pytest.mark.parametrize("name", BA)
def test_lfilter_matches_scipy_on_any_axis_with_and_without_zi(rng, name, shape, axis):
    b, a = BA[name]
    x = rng.standard_normal(shape).astype(np.float32)
    y = vantorel.lfilter(b, a, x, axis=axis)
    assert relative_error(y, ss.lfilter(f32(b), f32(a), x.astype(np.float64), axis=axis)) <= TOL
    np.testing.assert_array_equal(y, rows_of(lambda r: vantorel.lfilter(b, a, r), x, axis))
    order = max(len(a), len(b)) - 1
    zi = rng.standard_normal(zi_shape(x, axis, order))
    y, zf = vantorel.lfilter(b, a, x, axis=axis, zi=zi)
    yr, zfr = ss.lfilter(f32(b), f32(a), x.astype(np.float64), axis=axis, zi=zi)
    assert zf.shape == zfr.shape
    assert relative_error(y, yr) <= TOL and relative_error(zf, zfr) <= TOL


@pytest.mark.parametrize("b, a", [([1, 2, 1], [1, -0.5, 0.25]), ([0.5], [1, -0.9]), ([1, 1], [2])], ids=str)
def test_steady_states_equal_scipys(b, a):
    np.testing.assert_allclose(vantorel.lfilter_zi(b, a), ss.lfilter_zi(b, a), rtol=1e-12, atol=1e-15)
    # A constant signal started from lfilter_zi stays at its steady output from the first sample.
    y, _ = vantorel.lfilter(b, a, np.full(50, 3.0), zi=3.0 * vantorel.lfilter_zi(b, a))
    np.testing.assert_allclose(y, y[-1], rtol=4 * EPS32)
    for sos in SOS.values():
        np.testing.assert_allclose(vantorel.sosfilt_zi(sos), ss.sosfilt_zi(sos), rtol=1e-12, atol=1e-15)


def test_complex_samples_in_the_functional_forms(rng):
    x = (rng.standard_normal((2, 400)) + 1j * rng.standard_normal((2, 400))).astype(np.complex64)
    sos = SOS["ellip6"]
    y = vantorel.sosfilt(sos, x)
    assert y.dtype == np.complex64
    assert relative_error(y, ss.sosfilt(f32(sos), x.astype(np.complex128))) <= TOL
    b, a = BA["butter4"]
    zi = rng.standard_normal((2, 4)) + 1j * rng.standard_normal((2, 4))
    y, zf = vantorel.lfilter(b, a, x, zi=zi)
    yr, zfr = ss.lfilter(f32(b), f32(a), x.astype(np.complex128), zi=zi)
    assert relative_error(y, yr) <= TOL and relative_error(zf, zfr) <= TOL


# (taps, up, down): the factor pairs and filter lengths of scipy's own upfirdn tests.
UPFIRDN = [
    (1, 1, 1),
    (7, 1, 1),
    (3, 2, 1),
    (3, 1, 2),
    (31, 3, 2),
    (31, 2, 3),
    (8, 5, 1),
    (9, 1, 5),
    (2, 7, 13),
]


@pytest.mark.parametrize("length", [1, 2, 7, 100, 9000])
@pytest.mark.parametrize("ntaps, up, down", UPFIRDN, ids=str)
def test_upfirdn_length_and_values_as_scipy(rng, ntaps, up, down, length):
    h = rng.standard_normal(ntaps).astype(np.float32)
    x = rng.standard_normal((3, length)).astype(np.float32)
    y = vantorel.upfirdn(h, x, up, down)
    reference = ss.upfirdn(f32(h), x.astype(np.float64), up, down)
    assert y.shape == reference.shape and y.dtype == np.float32
    assert relative_error(y, reference) <= 2 * EPS32
    # Every row has the bits of a call of its own.
    np.testing.assert_array_equal(y, np.stack([vantorel.upfirdn(h, row, up, down) for row in x]))


@pytest.mark.parametrize("shape, axis", SHAPES, ids=str)
def test_upfirdn_along_any_axis(rng, shape, axis):
    h = ss.firwin(15, 0.3)
    x = rng.standard_normal(shape).astype(np.float32)
    y = vantorel.upfirdn(h, x, 3, 2, axis=axis)
    reference = ss.upfirdn(f32(h), x.astype(np.float64), 3, 2, axis=axis)
    assert y.shape == reference.shape
    assert relative_error(y, reference) <= 2 * EPS32


@pytest.mark.parametrize("length", [1, 10, 147, 1001])
@pytest.mark.parametrize(
    "up, down, window",
    [
        (3, 2, ("kaiser", 5.0)),
        (2, 3, ("kaiser", 5.0)),
        (160, 147, ("kaiser", 5.0)),
        (1, 4, "hamming"),
        (5, 1, "hann"),
        (4, 6, ("kaiser", 8.0)),
        (3, 1, "blackman"),
        (2, 1, "array"),
    ],
    ids=str,
)
def test_resample_poly_gain_delay_and_length_as_scipy(rng, up, down, window, length):
    x = rng.standard_normal((2, length)).astype(np.float32)
    if window == "array":
        window = ss.firwin(21, 0.5)
    y = vantorel.resample_poly(x, up, down, window=window)
    reference = ss.resample_poly(x.astype(np.float64), up, down, axis=-1, window=window)
    assert y.shape == reference.shape == (2, -(-length * up // down))
    assert relative_error(y, reference) <= 8 * EPS32


def test_resample_poly_keeps_a_tone_in_place_and_level(rng):
    fs = 44100
    t = np.arange(4410) / fs
    x = np.sin(2 * np.pi * 1000 * t).astype(np.float32)
    y = vantorel.resample_poly(x, 160, 147)
    t48 = np.arange(y.size) / 48000
    middle = slice(500, -500)
    np.testing.assert_allclose(y[middle], np.sin(2 * np.pi * 1000 * t48)[middle], atol=2e-3)


def test_resample_poly_on_axis_0_and_identity(rng):
    x = rng.standard_normal((300, 2)).astype(np.float32)
    y = vantorel.resample_poly(x, 2, 3, axis=0)
    assert relative_error(y, ss.resample_poly(x.astype(np.float64), 2, 3, axis=0)) <= 8 * EPS32
    np.testing.assert_array_equal(vantorel.resample_poly(x, 4, 4, axis=0), x)
