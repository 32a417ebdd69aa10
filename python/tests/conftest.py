# Shared fixtures: a seeded random generator and the float32 rounding unit.
import numpy as np
import pytest

EPS32 = float(np.finfo(np.float32).eps)


@pytest.fixture
def rng():
    return np.random.default_rng(20261223)


def relative_error(y, reference):
    """Largest deviation from the reference, relative to the reference's largest magnitude."""
    reference = np.asarray(reference)
    return float(np.max(np.abs(np.asarray(y) - reference)) / np.max(np.abs(reference)))


def random_splits(rng, total, largest):
    """Block lengths, empty and one-sample blocks included, that add up to `total`."""
    lengths = [0, 1]
    while sum(lengths) < total:
        lengths.append(int(rng.integers(0, largest)))
    lengths[-1] -= sum(lengths) - total
    return lengths


def filter_in_blocks(filt, x, lengths):
    starts = np.cumsum([0] + lengths[:-1])
    return np.concatenate([filt.filter(x[s : s + n]) for s, n in zip(starts, lengths)])
