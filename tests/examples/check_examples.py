#!/usr/bin/env python3
"""Runs an example program on its default input (and the spectrum analyser also on a WAV file
written here) and checks what it computed against values derived independently: the known
tones of the test signals, the Butterworth magnitude formula, and the converted tone measured
from the output WAV file by zero crossings and a least-squares sine fit. Plots are checked for
their axes, curves, peak labels that do not overlap, and the spectrogram's image.

    check_examples.py analyser|filter|resample WORK_DIR [RUNNER...] PROGRAM
"""
import base64
import math
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
# An upper bound of a 12 px sans-serif character's width, and a label's height (the plots'
# own layout uses the same figures).
LABEL_CHAR_WIDTH, LABEL_HEIGHT = 7.7, 14.0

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


def label_boxes(root):
    """The boxes of the marker labels, and of the dots they belong to."""
    boxes = []
    for t in root.iter(SVG + "text"):
        if t.get("class") != "marker-label":
            continue
        x, y, width = float(t.get("x")), float(t.get("y")), LABEL_CHAR_WIDTH * len(t.text)
        x0 = x - width if t.get("text-anchor") == "end" else x
        boxes.append((t.text, (x0, y - LABEL_HEIGHT + 3, x0 + width, y + 3)))
    dots = [(float(c.get("cx")), float(c.get("cy"))) for c in root.iter(SVG + "circle") if c.get("r") == "4"]
    return boxes, dots


def apart(a, b):
    return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]


def check_labels(path, root, want):
    boxes, dots = label_boxes(root)
    check(len(boxes) == want, "%s: %d peak labels (%d peaks)" % (path, len(boxes), want))
    clashes = [(p[0], q[0]) for i, p in enumerate(boxes) for q in boxes[i + 1:] if not apart(p[1], q[1])]
    covered = [p[0] for p in boxes for (x, y) in dots if not apart(p[1], (x - 4, y - 4, x + 4, y + 4))]
    check(not clashes and not covered, "%s: no label overlaps another or a dot %s" % (path, clashes + covered))


def check_svg(path, x_label, y_label, min_points, labels=None):
    check(os.path.exists(path), "%s written" % path)
    if not os.path.exists(path):
        return
    root = ET.parse(path).getroot()
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    check(x_label in texts and y_label in texts, "%s: axes labelled %r and %r" % (path, x_label, y_label))
    lines = [p.get("points").split() for p in root.iter(SVG + "polyline")]
    check(bool(lines) and max(len(p) for p in lines) >= min_points,
          "%s: a curve of at least %d points" % (path, min_points))
    if labels is not None:
        check_labels(path, root, labels)


def spectrogram_image(path):
    """The palette indices of the spectrogram's embedded PNG, rows top first, or None."""
    check(os.path.exists(path), "%s written" % path)
    if not os.path.exists(path):
        return None
    root = ET.parse(path).getroot()
    images = [i.get("href") for i in root.iter(SVG + "image")]
    prefix = "data:image/png;base64,"
    check(len(images) == 1 and images[0].startswith(prefix), "%s: one embedded PNG image" % path)
    png = base64.b64decode(images[0][len(prefix):])
    check(png[:8] == b"\x89PNG\r\n\x1a\n", "%s: a PNG signature" % path)
    pos, idat, chunks = 8, b"", []
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", png[pos + 8 + length:pos + 12 + length])[0]
        check(zlib.crc32(kind + body) == crc, "%s: CRC of the %s chunk" % (path, kind.decode()))
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        chunks.append(kind)
        pos += 12 + length
    check(chunks[0] == b"IHDR" and chunks[-1] == b"IEND" and (depth, colour) == (8, 3),
          "%s: an 8-bit palette PNG (%d x %d)" % (path, width, height))
    raw = zlib.decompress(idat)
    check(len(raw) == height * (width + 1), "%s: %d scanlines of %d pixels" % (path, height, width))
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    check("Time (s)" in texts and "Frequency (Hz)" in texts and "dB" in texts, "%s: axes and scale labelled" % path)
    return [raw[y * (width + 1) + 1:(y + 1) * (width + 1)] for y in range(height)]


def check_spectrogram_tone(path, rate, tone):
    """In every column of the spectrogram the brightest row is the tone's (within one row)."""
    rows = spectrogram_image(path)
    if not rows:
        return
    height, width = len(rows), len(rows[0])
    want = (height - 1) - round(tone / (rate / 2) * (height - 1))
    brightest = [max(range(height), key=lambda y: rows[y][x]) for x in range(width)]
    check(all(abs(b - want) <= 1 for b in brightest),
          "%s: %d columns, each brightest at %g Hz (row %d)" % (path, width, tone, want))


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
    check_svg("analyser.svg", "Frequency (Hz)", "Level (dB)", 2049, 3)
    spectrogram_image("analyser_spectrogram.svg")
    # A WAV file: 20000 samples at 16000 Hz, 5000 Hz at amplitude 0.7 and 700 Hz at 0.25.
    samples = [0.7 * math.sin(2 * math.pi * 5000 * n / 16000) + 0.25 * math.sin(2 * math.pi * 700.5 * n / 16000)
               for n in range(20000)]
    write_wav("two_tones.wav", samples, 16000)
    out = run(program + ["--plot", "two_tones.svg", "--spectrogram", "two_tones_spectrogram.svg", "two_tones.wav"])
    # Frames of 8192 every 4096 samples, the last one ending with the file: 0, 4096, 8192, 11808.
    check("averaged over 4 frames, FFT of 8192 points" in out, "averages the whole file in frames of 8192")
    check_peaks(peaks_of(out), [(5000.0, 20 * math.log10(0.7)), (700.5, 20 * math.log10(0.25))], 0.2, 0.5)
    check_svg("two_tones.svg", "Frequency (Hz)", "Level (dB)", 4097, 2)
    check_spectrogram_tone("two_tones_spectrogram.svg", 16000, 5000)
    # Seven tones a few bins apart at nearly the same level: their labels crowd one place.
    rate, tones = 8000, [1000 + 37 * k for k in range(7)]
    write_wav("crowded.wav", [sum(0.12 * math.sin(2 * math.pi * f * n / rate) for f in tones) for n in range(16384)], rate)
    out = run(program + ["--plot", "crowded.svg", "--spectrogram", "crowded_spectrogram.svg", "crowded.wav"])
    check_peaks(sorted(peaks_of(out)), [(f, 20 * math.log10(0.12)) for f in tones], 0.3, 0.5)
    check_svg("crowded.svg", "Frequency (Hz)", "Level (dB)", 4097, 7)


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
