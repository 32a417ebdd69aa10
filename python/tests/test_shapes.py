# N-D arrays in the elementwise and sampling functions: the result of one call over the whole
# array equals the calls on its parts; and the package's version is the library's.
import re
from pathlib import Path

import numpy as np
import pytest

import vantorel

HEADER = Path(__file__).resolve().parents[2] / "include" / "vantorel.h"


@pytest.mark.parametrize(
    "function",
    [
        vantorel.abs,
        lambda x: vantorel.threshold(x, 0.1),
        lambda x: vantorel.scale(x, 3.0),
        lambda x: vantorel.log(np.abs(x) + 1),
    ],
    ids=["abs", "threshold", "scale", "log"],
)
def test_elementwise_on_any_shape_is_the_flat_call(rng, function):
    x = rng.standard_normal((3, 4, 5)).astype(np.float32)
    y = function(x)
    assert y.shape == x.shape and y.dtype == np.float32
    np.testing.assert_array_equal(y.reshape(-1), function(x.reshape(-1)))
    np.testing.assert_array_equal(vantorel.sqrt(np.abs(x)).reshape(-1), vantorel.sqrt(np.abs(x).reshape(-1)))
    mag, phase = vantorel.cart_to_polar(x + 1j * x[::-1])
    assert mag.shape == x.shape
    np.testing.assert_array_equal(
        vantorel.polar_to_cart(mag, phase).reshape(-1),
        vantorel.polar_to_cart(mag.reshape(-1), phase.reshape(-1)),
    )


@pytest.mark.parametrize("length", [12, 13])  # whole periods of 3 and not
@pytest.mark.parametrize("axis", [0, 1, -1])
def test_sampling_along_any_axis_is_each_rows_call(rng, axis, length):
    x = rng.standard_normal((4, length, 3)).astype(np.float32)
    for function in (vantorel.upsample, vantorel.downsample):
        y, next_phase = function(x, 3, 1, axis=axis)
        rows = np.moveaxis(x, axis, -1).reshape(-1, x.shape[axis])
        expected = [function(row, 3, 1) for row in rows]
        assert {p for _, p in expected} == {next_phase}
        np.testing.assert_array_equal(
            np.moveaxis(y, axis, -1).reshape(len(rows), -1), np.stack([e for e, _ in expected])
        )


def test_version_is_the_headers():
    if not HEADER.is_file():
        pytest.skip("no source tree beside the tests")
    parts = [
        re.search(rf"#define VANTOREL_VERSION_{p} (\d+)", HEADER.read_text()).group(1)
        for p in ("MAJOR", "MINOR", "PATCH")
    ]
    assert vantorel.__version__ == ".".join(parts)
