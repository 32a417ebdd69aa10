#!/usr/bin/env python3
"""Reads the Google Benchmark JSON files, FFT accuracy and module timings that bench/run
collects in one directory, prints one table of ours against each peer (medians of the same
run) and writes the FFT timing chart as SVG.

    table.py RESULTS_DIR SVG_PATH
"""
import json
import math
import os
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

FIR_MULTI = [(3, 2, 64), (160, 147, 1024), (1, 2, 32), (2, 1, 32)]


def has_avx512():
    """Whether this machine runs the library's AVX-512 kernels (F, DQ and VL)."""
    try:
        with open("/proc/cpuinfo") as f:
            flags = next((line.split() for line in f if line.startswith("flags")), [])
    except OSError:
        return False
    return all(flag in flags for flag in ("avx512f", "avx512dq", "avx512vl"))


def rows():
    """(operation, size, file, ours, peer label, file, peer, target) for every line."""
    out = []
    for order in range(6, 21):
        ours = f"BM_RoundTrip_vantorel/{order}"
        out.append(("FFT round trip", f"2^{order}", "bench_fft", ours, "FFTW double",
                    "bench_fft", f"BM_RoundTrip_fftw/{order}", 1.0))
        out.append(("FFT round trip", f"2^{order}", "bench_fft", ours, "FFTW single",
                    "bench_fft", f"BM_RoundTrip_fftwf/{order}",
                    (1.0 if has_avx512() else 1.25) if order >= 8 else None))
    for sections in (4, 8):
        out.append(("biquad cascade", f"{sections} sect, 4096", "bench_iir",
                    f"BM_Biquad_vantorel/{sections}", "double DF2 loop", "bench_iir",
                    f"BM_Biquad_loop/{sections}", 0.6))
    for up, down, taps in FIR_MULTI:
        args = f"{up}/{down}/{taps}"
        out.append(("multi-rate FIR", f"U{up}/D{down} {taps} taps", "bench_fir",
                    f"BM_FirMulti_vantorel/{args}", "polyphase loop", "bench_fir",
                    f"BM_FirMulti_loop/{args}", 0.25))
    for taps in (16, 64, 256):
        out.append(("single-rate FIR", f"{taps} taps", "bench_fir", f"BM_FirSingle_vantorel/{taps}",
                    "double loop", "bench_fir", f"BM_FirSingle_loop/{taps}", 0.25))
    out.append(("zelsUpSample x4", "2^20 out", "bench_sampling", "BM_UpSample_vantorel/4/1048576",
                "memcpy 4 MiB", "bench_sampling", "BM_Memcpy/4194304", 1.2))
    out.append(("zelsDownSample /4", "2^20 in", "bench_sampling", "BM_DownSample_vantorel/4/1048576",
                "memcpy 1 MiB", "bench_sampling", "BM_Memcpy/1048576", None))
    out.append(("zelsDownSample /4", "2^20 in", "bench_sampling", "BM_DownSample_vantorel/4/1048576",
                "floor: read 4 MiB, write 1 MiB", "bench_sampling", "BM_DownSampleFloor/4/1048576", 1.15))
    out.append(("zelsbThresh1", "2^20", "bench_vector", "BM_Thresh_vantorel/1048576",
                "memcpy 4 MiB", "bench_vector", "BM_Memcpy/4194304", 1.0))
    out.append(("zelsbThresh1", "1024", "bench_vector", "BM_Thresh_vantorel/1024",
                "memcpy 4 KiB", "bench_vector", "BM_Memcpy/4096", 1.5))
    for op, name in (("zelsbAbs1", "Abs"), ("zelsbMpy1", "Mpy")):
        out.append((op, "1024", "bench_vector", f"BM_{name}_vantorel/1024", "memcpy 4 KiB",
                    "bench_vector", "BM_Memcpy/4096", 1.2))
        out.append((op, "2^20", "bench_vector", f"BM_{name}_vantorel/1048576", "memcpy 4 MiB",
                    "bench_vector", "BM_Memcpy/4194304", None))
    for n in (1024, 65536):
        out.append(("zelsbSqrt1", str(n), "bench_vecmath", f"BM_Sqrt_vantorel/{n}",
                    "sqrtf loop -O3 AVX2", "bench_vecmath", f"BM_Sqrt_loopAvx2/{n}",
                    2.5 if has_avx512() else 4.0))
    for n in (1024, 65536):
        out.append(("zelsbLn2", str(n), "bench_vecmath", f"BM_Ln_vantorel/{n}", "logf loop",
                    "bench_vecmath", f"BM_Ln_loop/{n}", 0.33))
    # Correctly rounded phases and parts against the C library's atan2, cos and sin in double.
    for op, name in (("zelcbCartToPolar", "CartToPolar"), ("zelcbPolarToCart", "PolarToCart")):
        out.append((op, "4096", "bench_trig", f"BM_{name}_vantorel", "libm double loop", "bench_trig",
                    f"BM_{name}_loop", 1.0))
    for order in (20, 24):
        out.append(("FFT tables (build)", f"2^{order}", "bench_trig", f"BM_TableBuild_vantorel/{order}",
                    "libm sine tables", "bench_trig", f"BM_TableBuild_libmSines/{order}", None))
    return out


def load_medians(results):
    """{(file, run name): median real time in ns} from every <file>.json."""
    medians = {}
    for entry in os.listdir(results):
        if not entry.endswith(".json"):
            continue
        try:
            with open(os.path.join(results, entry)) as f:
                data = json.load(f)
        except json.JSONDecodeError:
            continue  # a program whose filter matched nothing writes no JSON
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
                medians[(entry[:-5], b["run_name"])] = b["real_time"] * UNIT_NS[b["time_unit"]]
    return medians


def fmt_ns(ns):
    if ns is None:
        return "missing"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def print_table(header, lines):
    widths = [max(len(str(c)) for c in col) for col in zip(header, *lines)]
    for i, line in enumerate([header] + lines):
        print("  ".join(str(c).ljust(w) for c, w in zip(line, widths)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


def main_table(medians):
    lines = []
    met = missed = 0
    for op, size, ofile, ours, peer_label, pfile, peer, target in rows():
        o, p = medians.get((ofile, ours)), medians.get((pfile, peer))
        ratio = o / p if o is not None and p is not None else None
        verdict = ""
        if ratio is not None and target is not None:
            verdict = "met" if ratio <= target else "MISSED"
            met, missed = met + (ratio <= target), missed + (ratio > target)
        lines.append((op, size, fmt_ns(o), peer_label, fmt_ns(p),
                      f"{ratio:.2f}" if ratio is not None else "missing",
                      f"<= {target}" if target is not None else "", verdict))
    print_table(("operation", "size", "ours", "peer", "peer time", "ratio", "target", ""), lines)
    print(f"\n{met} targets met, {missed} missed, medians of the same run (ratio = ours / peer)")


def accuracy_table(results):
    path = os.path.join(results, "fft_error.txt")
    if not os.path.exists(path):
        print("FFT accuracy: missing")
        return
    lines = []
    for line in open(path):
        order, ours, fftwf = line.split()
        lines.append((f"2^{order}", ours, fftwf, f"{float(ours) / float(fftwf):.2f}"))
    print("\nForward real FFT, rms error relative to the rms of FFTW's long-double spectrum")
    print_table(("size", "ours", "FFTW single", "ours / FFTW"), lines)


def read_host(path):
    """{(call, size): median over the rounds of the per-round medians}."""
    rounds = {}
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) == 3:
                rounds.setdefault((parts[0], parts[1]), []).append(float(parts[2]))
    return {key: sorted(v)[len(v) // 2] for key, v in rounds.items()}


def module_table(results):
    linux = read_host(os.path.join(results, "host_linux.txt"))
    wine = read_host(os.path.join(results, "host_wine.txt"))
    lines = []
    for key in linux or wine:
        lx, wn = linux.get(key), wine.get(key)
        # The FFT through the 32-bit DLL has the tighter target: it is the call hosts make most.
        target = 1.1 if key[0] == "fft_roundtrip" else 1.15
        ratio, verdict = "missing", ""
        if lx and wn:
            ratio, verdict = f"{wn / lx:.2f}", "met" if wn / lx <= target else "MISSED"
        lines.append((key[0], key[1], fmt_ns(lx), fmt_ns(wn), ratio, f"<= {target}", verdict))
    print("\nThe same calls through the loaded module: 32-bit DLL under Wine against Linux x86-64,"
          " medians of alternating rounds")
    if lines:
        print_table(("call", "size", "Linux", "Wine (32-bit)", "Wine / Linux", "target", ""), lines)
    else:
        print("missing")


def cpp_table(results):
    """The C++ interface against the C calls it makes (bench/cpp_overhead.cpp): medians of
    alternating batches, and the median of their ratios."""
    path = os.path.join(results, "cpp_overhead.json")
    lines = []
    if os.path.exists(path):
        with open(path) as f:
            for b in json.load(f).get("benchmarks", []):
                if "ratio" in b and not b.get("error_occurred"):
                    call, size = b["name"][3:].split("/")
                    lines.append((call, size, fmt_ns(b["c_ns"]), fmt_ns(b["cpp_ns"]), f"{b['ratio']:.3f}"))
    print("\nThe C++ interface (vantorel.hpp) against the C calls it makes, alternating batches")
    if lines:
        print_table(("call", "size", "C", "C++", "C++ / C"), lines)
    else:
        print("missing")


def write_svg(medians, path):
    series = [("ours", "BM_RoundTrip_vantorel", "#c0392b"), ("FFTW single", "BM_RoundTrip_fftwf", "#2471a3"),
              ("FFTW double", "BM_RoundTrip_fftw", "#229954")]
    points = {label: [(o, medians[("bench_fft", f"{name}/{o}")] / 2)
                      for o in range(6, 21) if ("bench_fft", f"{name}/{o}") in medians]
              for label, name, _ in series}
    width, height, left, right, top, bottom = 640, 420, 70, 20, 30, 50
    values = [t for pts in points.values() for _, t in pts]
    lo = 10 ** math.floor(math.log10(min(values))) if values else 1e2
    hi = 10 ** math.ceil(math.log10(max(values))) if values else 1e7
    x = lambda o: left + (o - 6) / 14 * (width - left - right)
    y = lambda t: top + (math.log10(hi) - math.log10(t)) / (math.log10(hi) - math.log10(lo)) * (height - top - bottom)
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="18" text-anchor="middle">Real FFT: time per transform '
           f'(half a forward + inverse round trip), median</text>']
    for o in range(6, 21):
        svg.append(f'<line x1="{x(o):.1f}" y1="{top}" x2="{x(o):.1f}" y2="{height - bottom}" stroke="#eee"/>')
        svg.append(f'<text x="{x(o):.1f}" y="{height - bottom + 16}" text-anchor="middle">2^{o}</text>')
    decade = lo
    while decade <= hi * 1.0001:
        svg.append(f'<line x1="{left}" y1="{y(decade):.1f}" x2="{width - right}" y2="{y(decade):.1f}" stroke="#ddd"/>')
        svg.append(f'<text x="{left - 6}" y="{y(decade) + 4:.1f}" text-anchor="end">{fmt_ns(decade)}</text>')
        decade *= 10
    svg.append(f'<text x="{width / 2}" y="{height - 12}" text-anchor="middle">transform size N (log axis)</text>')
    for i, (label, _, colour) in enumerate(series):
        pts = points[label]
        if len(pts) > 1:
            path_d = " ".join(f"{'M' if j == 0 else 'L'}{x(o):.1f},{y(t):.1f}" for j, (o, t) in enumerate(pts))
            svg.append(f'<path d="{path_d}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for o, t in pts:
            svg.append(f'<circle cx="{x(o):.1f}" cy="{y(t):.1f}" r="3" fill="{colour}"/>')
        svg.append(f'<text x="{left + 10}" y="{top + 16 + 16 * i}" fill="{colour}">'
                   f'{label}{"" if pts else " (missing)"}</text>')
    svg.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(svg) + "\n")


def main():
    results, svg_path = sys.argv[1], sys.argv[2]
    medians = load_medians(results)
    main_table(medians)
    accuracy_table(results)
    module_table(results)
    cpp_table(results)
    write_svg(medians, svg_path)
    print(f"\nwrote {svg_path}")


if __name__ == "__main__":
    main()
