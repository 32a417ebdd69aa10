# Up- and down-sampling against numpy slicing, with the phase carried from block to block and
# samples passed as bit patterns.
import numpy as np
import pytest
from conftest import random_splits

import vantorel

# -0.0, a signalling NaN payload, a negative quiet NaN, the smallest subnormal, -inf.
SPECIAL = np.array([0x80000000, 0x7F800001, 0xFFC12345, 0x00000001, 0xFF800000], np.uint32).view(np.float32)


@pytest.mark.parametrize("factor, phase", [(1, 0), (2, 1), (3, 0), (3, 2), (8, 5)])
def test_upsample_inserts_zeros(rng, factor, phase):
    x = np.concatenate([rng.standard_normal(20).astype(np.float32), SPECIAL])
    y, next_phase = vantorel.upsample(x, factor, phase)
    expected = np.zeros(x.size * factor, np.float32)
    expected[phase::factor] = x
    np.testing.assert_array_equal(y.view(np.uint32), expected.view(np.uint32))
    assert y.dtype == np.float32 and next_phase == phase


@pytest.mark.parametrize("factor, phase", [(1, 0), (2, 1), (3, 2), (4, 3), (7, 0)])
def test_downsample_blocks_give_one_slice(rng, factor, phase):
    x = np.concatenate([rng.standard_normal(200).astype(np.float32), SPECIAL])
    kept = []
    p = phase
    start = 0
    for n in random_splits(rng, x.size, 9):
        y, p = vantorel.downsample(x[start : start + n], factor, p)
        assert y.dtype == np.float32 and 0 <= p < factor
        kept.append(y)
        start += n
    np.testing.assert_array_equal(np.concatenate(kept).view(np.uint32), x[phase::factor].view(np.uint32))


def test_downsample_block_shorter_than_phase():
    y, p = vantorel.downsample([7, 8], 4, 3)
    assert y.size == 0 and p == 1
    y, p = vantorel.downsample(np.arange(7), 3, 1)
    assert y.tolist() == [1, 4] and p == 0


def test_other_inputs_are_converted():
    y, _ = vantorel.upsample(np.arange(10, dtype=np.int64)[::2], 2)
    assert y.dtype == np.float32 and y.tolist() == [0, 0, 2, 0, 4, 0, 6, 0, 8, 0]
    y, _ = vantorel.downsample(np.arange(10, dtype=np.float64), 3)
    assert y.dtype == np.float32 and y.tolist() == [0, 3, 6, 9]
