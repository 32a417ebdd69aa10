#!/usr/bin/env python3
"""Runs an example program on its default input (and the spectrum analyser also on a WAV file
written here) and checks what it computed against values derived independently: the known
tones of the test signals, the Butterworth magnitude formula, and the converted tone measured
from the output WAV file by zero crossings and a least-squares sine fit.

    check_examples.py analyser|filter|resample WORK_DIR [RUNNER...] PROGRAM
"""
import math
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = result.stdout.decode().replace("\r", "")
    print("$ " + " ".join(command) + "\n" + out + result.stderr.decode().replace("\r", ""))
    check(result.returncode == 0, "%s exits with 0" % os.path.basename(command[-1]))
    return out


def check_svg(path, x_label, y_label, min_points):
    check(os.path.exists(path), "%s written" % path)
    if not os.path.exists(path):
        return
    root = ET.parse(path).getroot()
    texts = [t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text")]
    check(x_label in texts and y_label in texts, "%s: axes labelled %r and %r" % (path, x_label, y_label))
    lines = [p.get("points").split() for p in root.iter("{http://www.w3.org/2000/svg}polyline")]
    check(bool(lines) and max(len(p) for p in lines) >= min_points,
          "%s: a curve of at least %d points" % (path, min_points))


def peaks_of(output):
    return [(float(f), float(l)) for f, l in re.findall(r"^\s+(-?[\d.]+) Hz\s+(-?[\d.]+) dB$", output, re.M)]


def check_peaks(found, expected, tolerance_hz, tolerance_db):
    check(len(found) == len(expected), "%d peaks reported (%d expected)" % (len(found), len(expected)))
    for (f, level), (want_f, want_level) in zip(found, expected):
        check(abs(f - want_f) <= tolerance_hz and abs(level - want_level) <= tolerance_db,
              "peak %.2f Hz %.2f dB, expected %.2f Hz %.2f dB" % (f, level, want_f, want_level))


def write_wav(path, samples, rate):
    data = b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32768)))) for s in samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16) + b"data" + struct.pack("<I", len(data)) +
                data)


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "%s is a WAV file" % path)
    fmt, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[20:36])
    check((fmt, channels, bits) == (1, 1, 16), "%s: mono 16-bit PCM" % path)
    size = struct.unpack("<I", data[40:44])[0]
    return rate, [s / 32768.0 for s in struct.unpack("<%dh" % (size // 2), data[44:44 + size])]


def analyser(program):
    out = run(program)
    # Built-in signal at 8000 Hz: 440 Hz at amplitude 1, 1250 Hz at 1/2, 3010 Hz at 1/10.
    check_peaks(peaks_of(out), [(440.0, 0.0), (1250.0, -6.02), (3010.0, -20.0)], 0.2, 0.5)
    check_svg("analyser.svg", "Frequency (Hz)", "Level (dB)", 2049)
    # A WAV file: 20000 samples at 16000 Hz, 5000 Hz at amplitude 0.7 and 700 Hz at 0.25.
    samples = [0.7 * math.sin(2 * math.pi * 5000 * n / 16000) + 0.25 * math.sin(2 * math.pi * 700.5 * n / 16000)
               for n in range(20000)]
    write_wav("two_tones.wav", samples, 16000)
    out = run(program + ["two_tones.wav", "two_tones.svg"])
    check("FFT of 16384 points" in out, "analyses the largest power of two of samples")
    check_peaks(peaks_of(out), [(5000.0, 20 * math.log10(0.7)), (700.5, 20 * math.log10(0.25))], 0.2, 0.5)
    check_svg("two_tones.svg", "Frequency (Hz)", "Level (dB)", 8193)


def butterworth_db(f, fc=1000.0, fs=48000.0, order=6):
    ratio = math.tan(math.pi * f / fs) / math.tan(math.pi * fc / fs)
    return -10 * math.log10(1 + ratio ** (2 * order))


def filter_(program):
    out = run(program)
    rows = [tuple(map(float, r)) for r in re.findall(r"^\s+([\d.]+) Hz\s+(-?[\d.]+) dB\s+(-?[\d.]+) dB$", out, re.M)]
    check(len(rows) == 4, "four probe frequencies reported")
    for f, measured, designed in rows:
        want = butterworth_db(f)
        check(abs(measured - want) <= 0.02 and abs(designed - want) <= 0.02,
              "%.2f Hz: measured %.3f dB, designed %.3f dB, Butterworth %.3f dB" % (f, measured, designed, want))
    near_cutoff = [r for r in rows if abs(r[0] - 1000.0) < 3.0]
    check(len(near_cutoff) == 1 and abs(near_cutoff[0][1] + 3.01) <= 0.1, "about -3 dB at the cut-off")
    check_svg("stream_filter.svg", "Frequency (Hz)", "Magnitude (dB)", 3000)


def zero_crossing_frequency(x, rate):
    """Frequency from the first and last upward zero crossings, linearly interpolated."""
    ups = [n + x[n] / (x[n] - x[n + 1]) for n in range(len(x) - 1) if x[n] < 0 <= x[n + 1]]
    return (len(ups) - 1) * rate / (ups[-1] - ups[0])


def sine_fit_residual_db(x, f, rate):
    """Level of what a least-squares sine at f leaves, relative to the sine."""
    w = 2 * math.pi * f / rate
    c = [math.cos(w * n) for n in range(len(x))]
    s = [math.sin(w * n) for n in range(len(x))]
    cc, ss, cs = sum(v * v for v in c), sum(v * v for v in s), sum(a * b for a, b in zip(c, s))
    xc, xs = sum(a * b for a, b in zip(x, c)), sum(a * b for a, b in zip(x, s))
    det = cc * ss - cs * cs
    a, b = (xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det
    residual = sum((v - a * p - b * q) ** 2 for v, p, q in zip(x, c, s)) / len(x)
    return 10 * math.log10(residual / ((a * a + b * b) / 2)), math.hypot(a, b)


def resample(program):
    out = run(program)
    reported = [float(f) for f in re.findall(r"tone at ([\d.]+) Hz", out)]
    check(len(reported) == 2 and all(abs(f - 997.0) <= 0.05 for f in reported),
          "tone reported at 997 Hz before and after: %s" % reported)
    rate, x = read_wav("tone_48000.wav")
    check(rate == 48000 and len(x) == 48000, "48000 samples at 48000 Hz (%d at %d)" % (len(x), rate))
    middle = x[1000:-1000]  # away from the edges, where the filter meets silence
    f = zero_crossing_frequency(middle, rate)
    check(abs(f - 997.0) <= 0.01, "zero crossings give %.4f Hz" % f)
    residual, amplitude = sine_fit_residual_db(middle, 997.0, rate)
    check(abs(20 * math.log10(amplitude / 0.5)) <= 0.05, "amplitude %.4f kept (0.5 in)" % amplitude)
    check(residual <= -60.0, "everything but the tone %.1f dB below it" % residual)
    # The filter's delay is compensated: the output starts in phase with the input sine.
    check(abs(x[4800] - 0.5 * math.sin(2 * math.pi * 997 * 4800 / 48000)) <= 0.01, "no time shift")


def main():
    kind, work, program = sys.argv[1], sys.argv[2], sys.argv[3:]
    program[-1] = os.path.abspath(program[-1])
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    {"analyser": analyser, "filter": filter_, "resample": resample}[kind](program)
    print("%d checks failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
