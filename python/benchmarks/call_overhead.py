# Time per call of the filters on one block, against scipy.signal.sosfilt carrying its state on
# the same block: medians over repeated runs, in microseconds. A one-sample block shows the part
# of a call that does not depend on the block's length.
import statistics
import timeit

import numpy as np
import scipy.signal

import vantorel

REPEATS = 15


def microseconds(call, number):
    runs = timeit.repeat(call, number=number, repeat=REPEATS)
    return statistics.median(runs) / number * 1e6


def main():
    sos = scipy.signal.butter(6, 0.1, output="sos")
    rng = np.random.default_rng(1)
    print(f"{'call':46s} {'1024 samples':>13s} {'1 sample':>9s}")
    for label, make_call in [
        ("vantorel.BiquadFilter(sos).filter(x)", lambda x: vantorel.BiquadFilter(sos).filter),
        ("vantorel.IirFilter(*sos2tf(sos)).filter(x)",
         lambda x: vantorel.IirFilter(*scipy.signal.sos2tf(sos)).filter),
        ("scipy.signal.sosfilt(sos, x, zi=zi)", lambda x: lambda block, zi=np.zeros((3, 2)):
            scipy.signal.sosfilt(sos, block, zi=zi)),
    ]:
        figures = []
        for n in (1024, 1):
            x = rng.standard_normal(n).astype(np.float32)
            run = make_call(x)
            figures.append(microseconds(lambda: run(x), 20000 // max(1, n // 64)))
        print(f"{label:46s} {figures[0]:13.2f} {figures[1]:9.2f}")


if __name__ == "__main__":
    main()
