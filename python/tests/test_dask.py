# The Dask example on a LocalCluster of four worker processes bound to 127.0.0.1, started and
# stopped here: FIR, resampling, spectrogram and the IIR chain against one call over the whole
# signal, with filter objects pickled to the workers.
import sys
from pathlib import Path

import dask.array as da
import numpy as np
import pytest
import scipy.signal as ss

pytest.importorskip("dask.distributed")
from dask.distributed import Client, LocalCluster  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "examples"))
import dask_filter  # noqa: E402

import vantorel  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with LocalCluster(
        n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1", dashboard_address=None
    ) as cluster, Client(cluster) as c:
        yield c


def test_workers_are_four_processes_on_loopback(client):
    workers = client.scheduler_info()["workers"]
    assert len(workers) == 4
    assert all(address.startswith("tcp://127.0.0.1:") for address in workers)
    assert len({w["id"] for w in workers.values()}) == 4
    assert len(set(client.run(lambda: __import__("os").getpid()).values())) == 4


def test_every_stage_gives_the_bits_of_one_call(client):
    # Chunks of uneven sizes that are not multiples of the resampling period.
    report = dask_filter.run(client, samples=300_001, chunk=20_000)
    for name, chunks, shape, same in report:
        assert chunks >= 15, name
        assert same, name


def test_iir_chunks_of_odd_length_differ_in_the_last_bit_only(client):
    x = dask_filter.recording(100_001)
    sos = ss.butter(8, 0.1, output="sos")
    y = dask_filter.iir_chain(da.from_array(x, chunks=9_999), sos).compute()
    whole = vantorel.BiquadFilter(sos).filter(x)
    assert not np.array_equal(y, whole)
    np.testing.assert_allclose(y, whole, rtol=0, atol=32 * np.finfo(np.float32).eps * np.abs(whole).max())
