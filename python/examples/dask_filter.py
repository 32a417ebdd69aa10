"""A recording longer than one call would like, filtered on a Dask cluster.

The recording is a chunked dask.array. Each stage runs chunk by chunk on the workers:

- FIR low-pass: ``map_overlap`` hands every chunk the last len(taps) - 1 samples of the chunk
  before it, so each output sees the inputs it needs; the outputs are bit-identical to one
  FirFilter call over the whole signal.
- Resampling by up/down: the same with whole periods of `down` inputs: chunk lengths and the
  overlap are multiples of `down`, and the overlap covers the filter's history.
- Spectrogram: Hann-windowed frames of `nperseg` samples every `hop` samples; each chunk gets
  the first nperseg - hop samples of the next one and transforms the frames that start in it.
- IIR (biquad cascade): no overlap can stand in for an IIR filter's infinite memory, so the
  filter's state is handed from chunk to chunk: a chain of tasks, each filtering one chunk with
  the filter object (pickled to the worker) that the task before it returns. The chunks run
  one after another, spread over the workers. With chunks of even length the bits are those of
  one call (the library steps through samples in pairs); an odd length shifts the pairing and
  changes the last bit of some outputs.

Run it with ``python dask_filter.py [samples] [chunk]``: it starts a LocalCluster of four worker
processes on 127.0.0.1, compares every result with one call over the whole signal, and stops
the cluster.
"""
import copy
import sys

import dask
import dask.array as da
import numpy as np
import scipy.signal

import vantorel


def fir_lowpass(x, taps):
    """FIR filter of a 1-D dask array, chunk by chunk with the history from the chunk before."""
    depth = len(taps) - 1
    if depth > min(x.chunks[0]):
        x = x.rechunk(max(depth, x.chunksize[0]))

    def chunk(block, block_info=None):
        y = vantorel.FirFilter(taps).filter(block)
        first = block_info[0]["chunk-location"][0] == 0
        return y if first or not depth else y[depth:]

    return da.map_overlap(
        chunk, x, depth={0: (depth, 0)}, boundary="none", trim=False, dtype=np.float32, chunks=x.chunks
    )


def resample(x, taps, up, down):
    """Multi-rate FIR (up-sampling by `up`, filtering, down-sampling by `down`) of a 1-D dask
    array: `up` outputs for every `down` inputs, as FirFilter(taps, up, down).filter(x)."""
    history = -(-len(taps) // up)  # inputs that one output may reach back over
    depth = -(-history // down) * down
    size = max(-(-x.chunksize[0] // down) * down, depth)
    x = x[: x.shape[0] // down * down].rechunk(size)
    out_chunks = tuple(c // down * up for c in x.chunks[0])

    def chunk(block, block_info=None):
        y = vantorel.FirFilter(taps, up, down).filter(block)
        first = block_info[0]["chunk-location"][0] == 0
        return y if first else y[depth // down * up :]

    return da.map_overlap(
        chunk, x, depth={0: (depth, 0)}, boundary="none", trim=False, dtype=np.float32, chunks=(out_chunks,)
    )


def frames_power(x, nperseg):
    """|rfft|^2 of Hann-windowed frames, the rows of x (2-D numpy)."""
    window = np.hanning(nperseg + 1)[:-1].astype(np.float32)  # periodic Hann
    spectrum = vantorel.rfft(x * window, axis=-1)
    return (spectrum.real**2 + spectrum.imag**2).astype(np.float32)


def frames(x, nperseg, hop):
    """The frames of a 1-D numpy signal that start every hop samples and fit in it."""
    count = (len(x) - nperseg) // hop + 1 if len(x) >= nperseg else 0
    return np.lib.stride_tricks.as_strided(x, (count, nperseg), (hop * x.strides[0], x.strides[0]))


def spectrogram(x, nperseg, hop):
    """Power spectrogram of a 1-D dask array: one row per frame, nperseg // 2 + 1 bins."""
    total = x.shape[0]
    count = (total - nperseg) // hop + 1
    size = max(-(-x.chunksize[0] // hop) * hop, nperseg)
    x = x.rechunk(size)
    starts = np.cumsum((0,) + x.chunks[0][:-1])
    per_chunk = tuple(int(max(0, min(count - s // hop, c // hop))) for s, c in zip(starts, x.chunks[0]))
    depth = nperseg - hop

    def chunk(block, block_info=None):
        i = block_info[0]["chunk-location"][0]
        return frames_power(frames(block, nperseg, hop)[: per_chunk[i]], nperseg)

    return da.map_overlap(
        chunk,
        x,
        depth={0: (0, depth)},
        boundary="none",
        trim=False,
        dtype=np.float32,
        chunks=(per_chunk, (nperseg // 2 + 1,)),
        new_axis=1,
    )


def _iir_step(f, block):
    f = copy.deepcopy(f)
    return f.filter(block), f


def iir_chain(x, sos):
    """Biquad cascade over a 1-D dask array: the filter's state handed from chunk to chunk."""
    f = vantorel.BiquadFilter(sos)
    pieces = []
    for block, length in zip(x.to_delayed(), x.chunks[0]):
        y, f = dask.delayed(_iir_step, nout=2, pure=True)(f, block)
        pieces.append(da.from_delayed(y, (length,), np.float32))
    return da.concatenate(pieces)


def recording(samples, seed=7):
    """Two tones in noise, float32."""
    rng = np.random.default_rng(seed)
    t = np.arange(samples) / 48000.0
    x = np.sin(2 * np.pi * 440 * t) + 0.3 * np.sin(2 * np.pi * 9000 * t) + 0.1 * rng.standard_normal(samples)
    return x.astype(np.float32)


def run(client, samples=2**21, chunk=2**17):
    """Every stage on the cluster against one call over the whole signal; returns a report."""
    x = recording(samples)
    signal = da.from_array(x, chunks=chunk)
    taps = scipy.signal.firwin(129, 0.25)
    up, down = 2, 3
    resample_taps = up * scipy.signal.firwin(61, 1 / 3)
    sos = scipy.signal.butter(8, 0.1, output="sos")
    nperseg, hop = 1024, 512

    stages = {
        "FIR 129 taps": (fir_lowpass(signal, taps), vantorel.FirFilter(taps).filter(x)),
        f"resample {up}/{down}, 61 taps": (
            resample(signal, resample_taps, up, down),
            vantorel.FirFilter(resample_taps, up, down).filter(x),
        ),
        f"spectrogram {nperseg}/{hop}": (
            spectrogram(signal, nperseg, hop),
            frames_power(frames(x, nperseg, hop), nperseg),
        ),
        "IIR 8 sections, state handed on": (iir_chain(signal, sos), vantorel.BiquadFilter(sos).filter(x)),
    }
    computed = dask.compute(*[s[0] for s in stages.values()])
    report = []
    for (name, (lazy, whole)), result in zip(stages.items(), computed):
        same = result.shape == whole.shape and np.array_equal(result, whole)
        report.append((name, lazy.numblocks[0], result.shape, same))
    return report


def main():
    from dask.distributed import Client, LocalCluster

    samples = int(sys.argv[1]) if len(sys.argv) > 1 else 2**22
    chunk = int(sys.argv[2]) if len(sys.argv) > 2 else 2**18
    with LocalCluster(
        n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1", dashboard_address=None
    ) as cluster, Client(cluster) as client:
        print(
            f"{len(client.scheduler_info()['workers'])} workers at",
            ", ".join(sorted(client.scheduler_info()["workers"])),
        )
        print(f"{samples} samples in chunks of {chunk}")
        for name, chunks, shape, same in run(client, samples, chunk):
            print(f"{name:34s} {chunks:4d} chunks  output {shape}  bit-identical to one call: {same}")


if __name__ == "__main__":
    main()
