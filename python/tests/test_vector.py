# Elementwise operations against numpy: bit patterns for abs and threshold, float32 products for
# scale, the correctly rounded results within one unit for sqrt and log, and polar conversion.
import numpy as np
import pytest

import vantorel

SIGN = np.uint32(0x80000000)
# +-0, +-1, subnormals, +-inf, NaNs of both signs with payloads.
SPECIAL_BITS = np.array(
    [0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x00000001, 0x807FFFFF,
     0x7F800000, 0xFF800000, 0x7FC00001, 0xFFC12345, 0x7F800001],
    np.uint32,
)


def with_specials(rng, n):
    return np.concatenate([rng.standard_normal(n).astype(np.float32) * 10, SPECIAL_BITS.view(np.float32)])


def ulps(a, b):
    """Distance in float32 units between finite values of one sign."""
    return np.abs(a.view(np.int32).astype(np.int64) - b.view(np.int32).astype(np.int64))


def test_abs_clears_the_sign_bit(rng):
    x = with_specials(rng, 101)
    y = vantorel.abs(x)
    np.testing.assert_array_equal(y.view(np.uint32), x.view(np.uint32) & ~SIGN)
    assert y is not x


def sign_magnitude_key(bits):
    """Orders patterns as the library compares them: by sign, then by magnitude bits."""
    magnitude = (bits & ~SIGN).astype(np.int64)
    return np.where(bits & SIGN, -magnitude - 1, magnitude)


@pytest.mark.parametrize("relop", ["less", "greater"])
@pytest.mark.parametrize("level", [0.0, -0.0, 1.5, -3.0, np.inf])
def test_threshold_compares_bit_patterns(rng, relop, level):
    x = with_specials(rng, 64)
    y = vantorel.threshold(x, level, relop)
    level_bits = np.array([level], np.float32).view(np.uint32)
    key, level_key = sign_magnitude_key(x.view(np.uint32)), sign_magnitude_key(level_bits)
    replace = key < level_key if relop == "less" else key > level_key
    expected = np.where(replace, level_bits, x.view(np.uint32))
    np.testing.assert_array_equal(y.view(np.uint32), expected)


@pytest.mark.parametrize("val", [3.0, -0.5, 0.0, 1e-30, np.float32(7.25)])
def test_scale_is_the_float32_product(rng, val):
    x = with_specials(rng, 77)
    with np.errstate(all="ignore"):
        expected = x * np.float32(val)
    np.testing.assert_array_equal(vantorel.scale(x, val).view(np.uint32), expected.view(np.uint32))


@pytest.mark.parametrize("n", [1, 2, 3, 100, 101, 1000])
def test_sqrt_within_one_unit_and_exact_tail(rng, n):
    x = np.abs(rng.standard_normal(n).astype(np.float32)) * np.float32(100) + np.float32(1e-3)
    y = vantorel.sqrt(x)
    exact = np.sqrt(x)
    assert ulps(y, exact).max() <= 1
    tail = n % 3
    np.testing.assert_array_equal(y[n - tail :], exact[n - tail :])


def test_sqrt_known_values():
    np.testing.assert_array_equal(vantorel.sqrt([4, 9, 2]), np.float32([2, 3, np.sqrt(2)]))
    assert vantorel.sqrt([6, 6, 6]).tolist() == [np.float32(2.44948959)] * 3
    assert vantorel.sqrt([6])[0] == np.float32(2.44948983)


@pytest.mark.parametrize("n", [1, 2, 7, 100, 1001])
def test_log_within_one_unit(rng, n):
    x = np.exp(rng.uniform(-80, 80, n)).astype(np.float32)
    y = vantorel.log(x)
    exact = np.log(x.astype(np.float64)).astype(np.float32)
    assert y.dtype == np.float32
    assert ulps(np.abs(y), np.abs(exact)).max() <= 1


def test_log_edges_in_pairs_and_alone():
    bits = vantorel.log([0, -1, -0.0, 1, np.inf, 1]).view(np.uint32)
    assert bits.tolist() == [0xFF800000, 0xFFC00000, 0xFFC00000, 0, 0x44317218, 0]
    assert vantorel.log([np.inf]).tolist() == [np.inf]


def test_cart_to_polar_and_back(rng):
    z = (rng.standard_normal(257) + 1j * rng.standard_normal(257)).astype(np.complex64)
    mag, phase = vantorel.cart_to_polar(z)
    assert mag.dtype == phase.dtype == np.float32
    z64 = z.astype(np.complex128)
    assert ulps(mag, np.abs(z64).astype(np.float32)).max() <= 1
    np.testing.assert_allclose(phase, np.angle(z64), rtol=2e-7, atol=1e-7)
    back = vantorel.polar_to_cart(mag, phase)
    assert back.dtype == np.complex64
    np.testing.assert_allclose(back, z, rtol=0, atol=4e-7 * np.abs(z).max())


def test_polar_edges():
    mag, phase = vantorel.cart_to_polar(np.array([3 + 4j, -1, -2j, complex(5, np.nan)], np.complex64))
    assert mag.tolist() == [5, 1, 2, 5]
    assert phase.view(np.uint32)[1] == 0x40490FDB and phase[3] == 0
    z = vantorel.polar_to_cart([2], [np.float32(np.pi / 2)])
    assert z[0].real == np.float32(-8.7422777e-08) and z[0].imag == 2


@pytest.mark.parametrize(
    "op", [vantorel.abs, vantorel.sqrt, vantorel.log, lambda x, out=None: vantorel.scale(x, 2, out=out),
           lambda x, out=None: vantorel.threshold(x, 1.0, "greater", out=out)],
    ids=["abs", "sqrt", "log", "scale", "threshold"],
)
def test_out_in_place_and_conversions(rng, op):
    x = np.abs(rng.standard_normal(50)) + 0.5
    expected = op(x.astype(np.float32))
    assert op(x).dtype == np.float32
    np.testing.assert_array_equal(op(x), expected)
    np.testing.assert_array_equal(op(np.repeat(x, 2)[::2]), expected)
    inplace = x.astype(np.float32)
    assert op(inplace, out=inplace) is inplace
    np.testing.assert_array_equal(inplace, expected)
    other = np.empty(50, np.float32)
    assert op(x, out=other) is other
    np.testing.assert_array_equal(other, expected)


def test_log_into_an_overlapping_out():
    buf = np.arange(1, 12, dtype=np.float32)
    expected = vantorel.log(buf[:10])
    assert vantorel.log(buf[:10], out=buf[1:]) is not None
    np.testing.assert_array_equal(buf[1:], expected)
