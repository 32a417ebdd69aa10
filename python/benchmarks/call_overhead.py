# Time per call of the filters on one block, against scipy.signal.sosfilt carrying its state on
# the same block: medians over repeated runs, in microseconds. A one-sample block shows the part
# of a call that does not depend on the block's length.
import statistics
import timeit

import numpy as np
import scipy.signal

import vantorel

REPEATS = 15


def sosfilt_stream(sos):
    zi = np.zeros((sos.shape[0], 2))

    def run(x):
        nonlocal zi
        y, zi = scipy.signal.sosfilt(sos, x, zi=zi)
        return y

    return run


def microseconds(run, x):
    number = max(1000, 20000 // (x.size // 64 + 1))
    runs = timeit.repeat(lambda: run(x), number=number, repeat=REPEATS)
    return statistics.median(runs) / number * 1e6


def main():
    sos = scipy.signal.butter(6, 0.1, output="sos")
    b, a = scipy.signal.sos2tf(sos)
    rng = np.random.default_rng(1)
    blocks = [rng.standard_normal(n).astype(np.float32) for n in (1024, 1)]
    print(f"{'µs per call':40s} {'1024 samples':>13s} {'1 sample':>9s}")
    for label, make in [
        ("vantorel.BiquadFilter(sos).filter(x)", lambda: vantorel.BiquadFilter(sos).filter),
        ("vantorel.IirFilter(b, a).filter(x)", lambda: vantorel.IirFilter(b, a).filter),
        ("scipy.signal.sosfilt(sos, x, zi=zi)", lambda: sosfilt_stream(sos)),
    ]:
        figures = [microseconds(make(), x) for x in blocks]
        print(f"{label:40s} {figures[0]:13.2f} {figures[1]:9.2f}")


if __name__ == "__main__":
    main()
