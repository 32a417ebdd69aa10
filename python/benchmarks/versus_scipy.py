# The functional API against its numpy/scipy counterpart: the largest deviation from the peer
# run in double on the same values (relative to the peer's largest magnitude), and the ratio of
# medians ours / peer, both given the same float32 array (as a user would call them; scipy
# keeps float32 in float32), at 1 k, 64 k and 1 M samples and for 8 channels of 64 k samples,
# measured in the same run.
#
#     build/python-env/bin/python python/benchmarks/versus_scipy.py [--quick]
import os
import statistics
import sys
import timeit

import numpy as np
import scipy.signal as ss

import vantorel

SIZES = [("1k", (1024,)), ("64k", (65536,)), ("1M", (2**20,)), ("8x64k", (8, 65536))]
SOS = ss.butter(8, 0.1, output="sos")
B, A = ss.butter(4, 0.2)
TAPS = ss.firwin(63, 0.3)


def cases():
    """(name, ours, peer, input kind) with both taking the same float32 array."""
    sos32, b32, a32 = (np.asarray(c, np.float32).astype(np.float64) for c in (SOS, B, A))
    taps32 = TAPS.astype(np.float32).astype(np.float64)
    return [
        ("rfft", vantorel.rfft, np.fft.rfft, "real"),
        ("irfft", vantorel.irfft, np.fft.irfft, "spectrum"),
        ("sosfilt 8 sections", lambda x: vantorel.sosfilt(SOS, x), lambda x: ss.sosfilt(sos32, x), "real"),
        ("lfilter order 4", lambda x: vantorel.lfilter(B, A, x), lambda x: ss.lfilter(b32, a32, x), "real"),
        (
            "upfirdn 63 taps, 3/2",
            lambda x: vantorel.upfirdn(TAPS, x, 3, 2),
            lambda x: ss.upfirdn(taps32, x, 3, 2),
            "real",
        ),
        (
            "resample_poly 160/147",
            lambda x: vantorel.resample_poly(x, 160, 147),
            lambda x: ss.resample_poly(x, 160, 147, axis=-1),
            "real",
        ),
    ]


def median_seconds(function, x, budget):
    function(x)
    once = min(timeit.repeat(lambda: function(x), number=1, repeat=3))
    number = max(1, int(budget / 5 / max(once, 1e-9)))
    return statistics.median(timeit.repeat(lambda: function(x), number=number, repeat=5)) / number


def main():
    quick = "--quick" in sys.argv
    budget = 0.05 if quick else 0.3
    rng = np.random.default_rng(1)
    load = os.getloadavg()
    print(
        f"{os.cpu_count()} CPUs, load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}; numpy {np.__version__}, "
        f"scipy {__import__('scipy').__version__}; ratio = ours / peer time, medians of the same run"
    )
    header = f"{'function':24s} {'peer':22s}" + "".join(f" {label:>16s}" for label, _ in SIZES)
    print(header)
    print(f"{'':47s}" + "".join(f" {'max err  ratio':>16s}" for _ in SIZES))
    peers = {"rfft": "numpy.fft.rfft", "irfft": "numpy.fft.irfft"}
    for name, ours, peer, kind in cases():
        cells = []
        for _, shape in SIZES:
            if kind == "real":
                x = rng.standard_normal(shape).astype(np.float32)
            else:
                bins = shape[:-1] + (shape[-1] // 2 + 1,)
                x = (rng.standard_normal(bins) + 1j * rng.standard_normal(bins)).astype(np.complex64)
            mine, theirs = ours(x), peer(x.astype(np.complex128 if kind == "spectrum" else np.float64))
            error = np.max(np.abs(mine - theirs)) / np.max(np.abs(theirs))
            ratio = median_seconds(ours, x, budget) / median_seconds(peer, x, budget)
            cells.append(f" {error:8.1e} {ratio:6.2f}")
        label = peers.get(name, "scipy.signal." + name.split()[0])
        print(f"{name:24s} {label:22s}" + "".join(cells))


if __name__ == "__main__":
    main()
