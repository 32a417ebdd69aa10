# Calls from many threads at once: transforms of orders whose tables other threads are still
# making, filters of their own; every result has the bits of the same call made alone.
import threading

import numpy as np
import scipy.signal as ss

import vantorel

THREADS = 8


def run_together(work):
    """Runs work(i) on THREADS threads started together; returns their results or raises."""
    results = [None] * THREADS
    errors = []
    barrier = threading.Barrier(THREADS)

    def run(i):
        try:
            barrier.wait()
            results[i] = work(i)
        except BaseException as e:  # reported in the main thread
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def test_transforms_while_other_threads_make_tables(rng):
    # Orders not used by any earlier test in this process: their tables are made here, by
    # whichever thread comes first, while the others transform orders that already exist.
    orders = list(range(19, 22))
    signals = [rng.standard_normal(2**o).astype(np.float32) for o in orders]

    def work(i):
        order_of_visits = np.random.default_rng(i).permutation(len(orders))
        return {
            int(k): (vantorel.rfft(signals[k]), vantorel.irfft(vantorel.rfft(signals[k])))
            for k in order_of_visits
        }

    results = run_together(work)
    for k, x in enumerate(signals):
        X = vantorel.rfft(x)
        y = vantorel.irfft(X)
        for r in results:
            np.testing.assert_array_equal(r[k][0], X)
            np.testing.assert_array_equal(r[k][1], y)


def test_filters_of_their_own_on_every_thread(rng):
    sos = ss.butter(8, 0.1, output="sos")
    b, a = ss.butter(3, 0.3)
    taps = ss.firwin(63, 0.2)
    x = rng.standard_normal((THREADS, 50000)).astype(np.float32)

    def work(i):
        biquad = vantorel.BiquadFilter(sos)
        direct = vantorel.IirFilter(b, a)
        fir = vantorel.FirFilter(taps, 3, 2)
        out = []
        for block in np.array_split(x[i], 7):
            out.append((biquad.filter(block), direct.filter(block), fir.filter(block)))
        return [np.concatenate(parts) for parts in zip(*out)] + [vantorel.upfirdn(taps, x[i], 2, 3)]

    results = run_together(work)
    for i, r in enumerate(results):
        expected = [vantorel.BiquadFilter(sos), vantorel.IirFilter(b, a), vantorel.FirFilter(taps, 3, 2)]
        blocks = np.array_split(x[i], 7)
        for got, f in zip(r[:3], expected):
            np.testing.assert_array_equal(got, np.concatenate([f.filter(block) for block in blocks]))
        np.testing.assert_array_equal(r[3], vantorel.upfirdn(taps, x[i], 2, 3))
