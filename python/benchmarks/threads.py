# Speed-up of threads over one thread: T threads each filtering a signal of its own through a
# filter of its own, and T threads each transforming its own signals of one FFT order (tables
# made beforehand), against one thread doing all of the same work. Medians of repeated runs.
#
#     build/python-env/bin/python python/benchmarks/threads.py [threads]
import os
import statistics
import sys
import threading
import time

import numpy as np
import scipy.signal

import vantorel

REPEATS = 7


def run_threads(jobs, threads):
    """Wall time of running the jobs on `threads` threads (jobs split evenly between them)."""
    groups = [jobs[i::threads] for i in range(threads)]
    barrier = threading.Barrier(threads + 1)

    def work(group):
        barrier.wait()
        for job in group:
            job()

    workers = [threading.Thread(target=work, args=(g,)) for g in groups]
    for w in workers:
        w.start()
    barrier.wait()
    start = time.perf_counter()
    for w in workers:
        w.join()
    return time.perf_counter() - start


def median_time(make_jobs, threads):
    return statistics.median(run_threads(make_jobs(), threads) for _ in range(REPEATS))


def main():
    threads = int(sys.argv[1]) if len(sys.argv) > 1 else 4
    rng = np.random.default_rng(1)
    sos = scipy.signal.butter(8, 0.1, output="sos")
    signals = [rng.standard_normal(2**20).astype(np.float32) for _ in range(threads)]

    def filter_jobs():
        filters = [vantorel.BiquadFilter(sos) for _ in signals]
        return [lambda f=f, x=x: f.filter(x) for f, x in zip(filters, signals)]

    blocks = [rng.standard_normal((64, 2**14)).astype(np.float32) for _ in range(threads)]
    vantorel.rfft(blocks[0][0])  # the tables of the order exist before the timing

    def fft_jobs():
        return [lambda b=b: vantorel.rfft(b) for b in blocks]

    lock = threading.Lock()

    def locked_filter_jobs():
        """As filter_jobs, each call under one process-wide lock, as the binding once made them."""
        jobs = filter_jobs()

        def locked(job):
            with lock:
                job()

        return [lambda job=job: locked(job) for job in jobs]

    load = os.getloadavg()
    print(f"{os.cpu_count()} CPUs, load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} at the start")
    print(f"{'work':44s} {'1 thread':>10s} {f'{threads} threads':>10s} {'speed-up':>9s}")
    for label, make in [
        (f"{threads} biquad filters (8 sections), 2^20 samples each", filter_jobs),
        (f"{threads} x 64 rfft of 2^14 samples", fft_jobs),
        ("the filters, every call under one lock", locked_filter_jobs),
    ]:
        one = median_time(make, 1)
        many = median_time(make, threads)
        print(f"{label:44s} {one * 1e3:8.1f}ms {many * 1e3:8.1f}ms {one / many:9.2f}")
    load = os.getloadavg()
    print(f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} at the end")


if __name__ == "__main__":
    main()
