#!/usr/bin/env python3
"""The LV2 plugin in Debian's lv2apply: each filter type applied to a generated 32-bit float WAV
file must give the library's own result for the same block size bit for bit (lv2apply runs the
plugin one sample at a time), and its response at test tones, measured by least-squares sine
fits, must be the designed one within 0.05 dB. The response is computed here from the
textbook formulas of the four designs, independently of the plugin's code. Last, the bundle
installed by `cmake --install` is found and run the same way.

    check_lv2.py LV2APPLY LV2_REFERENCE BUILD_LV2_DIR WORK_DIR CMAKE BUILD_DIR
"""
import array
import cmath
import math
import os
import random
import struct
import subprocess
import sys

URI = "urn:vantorel:lv2:filter"
failures = []

# type, frequency, Q, gain in dB: one setting per filter type.
SETTINGS = [(0, 800.0, 0.7071, 0.0), (1, 2500.0, 1.5, 0.0), (2, 1200.0, 4.0, 0.0), (3, 3000.0, 2.0, -9.0)]
NAMES = ["low-pass", "high-pass", "band-pass", "peaking"]


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def run(command, env=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    if result.returncode != 0:
        print("$ " + " ".join(command) + "\n" + result.stdout.decode())
    check(result.returncode == 0, "%s exits with 0" % os.path.basename(command[0]))
    return result.stdout.decode()


def write_float_wav(path, samples, rate):
    data = array.array("f", samples).tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 3, 1, rate, 4 * rate, 4, 32) + b"data" + struct.pack("<I", len(data)) +
                data)


def read_float_wav(path):
    """The samples of a mono 32-bit float WAV file, walking its chunks (lv2apply adds fact and PEAK)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif kind == b"data":
            check(fmt is not None and fmt[0] == 3 and fmt[1] == 1 and fmt[5] == 32, "%s: mono 32-bit float" % path)
            samples = array.array("f")
            samples.frombytes(data[pos + 8:pos + 8 + size])
            return samples
        pos += 8 + size + (size & 1)
    check(False, "%s has a data chunk" % path)
    return array.array("f")


def read_raw(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    return samples


def lv2apply(tool, lv2_path, setting, wav_in, wav_out):
    env = dict(os.environ, LV2_PATH=lv2_path)
    command = [tool, "-i", wav_in, "-o", wav_out]
    for symbol, value in zip(("type", "freq", "q", "gain"), setting):
        command += ["-c", symbol, repr(value)]
    if os.path.exists(wav_out):
        os.remove(wav_out)
    run(command + [URI], env)
    return read_float_wav(wav_out) if os.path.exists(wav_out) else array.array("f")


def reference(tool, setting, rate, blocks, raw_in, raw_out):
    run([tool] + [repr(v) for v in setting] + [str(rate), blocks, raw_in, raw_out])
    return read_raw(raw_out)


def designed_db(setting, rate, f):
    """|H| in dB of the section designed in exact arithmetic from the textbook formulas."""
    kind, f0, q, gain = setting
    w0 = 2 * math.pi * f0 / rate
    alpha, c, big_a = math.sin(w0) / (2 * q), math.cos(w0), 10 ** (gain / 40)
    a = [1 + alpha, -2 * c, 1 - alpha]
    b = [[(1 - c) / 2, 1 - c, (1 - c) / 2], [(1 + c) / 2, -(1 + c), (1 + c) / 2], [alpha, 0, -alpha],
         [1 + alpha * big_a, -2 * c, 1 - alpha * big_a]][kind]
    if kind == 3:
        a = [1 + alpha / big_a, -2 * c, 1 - alpha / big_a]
    z = cmath.exp(-1j * 2 * math.pi * f / rate)
    h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    return 20 * math.log10(abs(h))


def sine_amplitude(x, start, stop, f, rate):
    """Amplitude of the least-squares sine (and cosine) at f over x[start:stop]."""
    w = 2 * math.pi * f / rate
    cc = ss = cs = xc = xs = 0.0
    for n in range(start, stop):
        c, s = math.cos(w * n), math.sin(w * n)
        cc += c * c
        ss += s * s
        cs += c * s
        xc += x[n] * c
        xs += x[n] * s
    det = cc * ss - cs * cs
    return math.hypot((xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det)


def bit_checks(tools, lv2_path, work):
    rate, rng = 48000, random.Random(19)
    x = [rng.gauss(0.0, 0.25) for _ in range(rate)]
    x[1000] = 1.0
    wav_in, raw_in = os.path.join(work, "noise.wav"), os.path.join(work, "noise.f32")
    write_float_wav(wav_in, x, rate)
    with open(raw_in, "wb") as f:
        f.write(array.array("f", x).tobytes())
    for setting, name in zip(SETTINGS, NAMES):
        host = lv2apply(tools["lv2apply"], lv2_path, setting, wav_in, os.path.join(work, "noise_%s.wav" % name))
        single = reference(tools["reference"], setting, rate, "1", raw_in, os.path.join(work, "ref1.f32"))
        block = reference(tools["reference"], setting, rate, "4096", raw_in, os.path.join(work, "ref4096.f32"))
        differ = sum(1 for p, q in zip(single, block) if p != q)
        check(len(host) == len(x) and host.tobytes() == single.tobytes(),
              "%s: lv2apply gives the library's bits for blocks of 1 (%d samples)" % (name, len(host)))
        print("      %s: blocks of 4096 would give other bits in %d of %d samples" % (name, differ, len(x)))


def response_checks(tools, lv2_path, work):
    rate, seconds = 44100, 0.25
    segment = int(rate * seconds)
    for setting, name in zip(SETTINGS, NAMES):
        tones = [setting[1] * r for r in (0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0)]
        x = [0.5 * math.sin(2 * math.pi * f * n / rate) for f in tones for n in range(segment)]
        wav_in = os.path.join(work, "tones_%s.wav" % name)
        write_float_wav(wav_in, x, rate)
        y = lv2apply(tools["lv2apply"], lv2_path, setting, wav_in, os.path.join(work, "tones_%s_out.wav" % name))
        worst = 0.0
        for i, f in enumerate(tones):
            # The last 60 % of each tone, after the filter has settled.
            start, stop = i * segment + int(0.4 * segment), (i + 1) * segment
            measured = 20 * math.log10(sine_amplitude(y, start, stop, f, rate) / sine_amplitude(x, start, stop, f, rate))
            want = designed_db(setting, rate, f)
            worst = max(worst, abs(measured - want))
            print("      %-9s %8.1f Hz  measured %8.3f dB  designed %8.3f dB" % (name, f, measured, want))
        check(worst <= 0.05, "%s: response within 0.05 dB of the design at %d tones (worst %.2g dB)" %
              (name, len(tones), worst))


def installed_check(tools, work, cmake, build):
    prefix = os.path.join(work, "prefix")
    run([cmake, "--install", build, "--component", "Plugin", "--prefix", prefix])
    bundle = os.path.join(prefix, "lib", "lv2", "vantorel.lv2")
    check(sorted(os.listdir(bundle)) == ["manifest.ttl", "vantorel_filter.so", "vantorel_filter.ttl"],
          "the bundle installed under <prefix>/lib/lv2: %s" % sorted(os.listdir(bundle)))
    rate, x = 48000, [math.sin(0.05 * n) * 0.5 for n in range(4000)]
    wav_in, raw_in = os.path.join(work, "installed_in.wav"), os.path.join(work, "installed_in.f32")
    write_float_wav(wav_in, x, rate)
    with open(raw_in, "wb") as f:
        f.write(array.array("f", x).tobytes())
    host = lv2apply(tools["lv2apply"], os.path.join(prefix, "lib", "lv2"), SETTINGS[3], wav_in,
                    os.path.join(work, "installed_out.wav"))
    single = reference(tools["reference"], SETTINGS[3], rate, "1", raw_in, os.path.join(work, "installed.f32"))
    check(host.tobytes() == single.tobytes(), "the installed bundle gives the same bits")


def main():
    tools = {"lv2apply": sys.argv[1], "reference": sys.argv[2]}
    # LV2_PATH takes absolute directories only.
    lv2_path, work, build = (os.path.abspath(a) for a in (sys.argv[3], sys.argv[4], sys.argv[6]))
    cmake = sys.argv[5]
    os.makedirs(work, exist_ok=True)
    bit_checks(tools, lv2_path, work)
    response_checks(tools, lv2_path, work)
    installed_check(tools, work, cmake, build)
    print("%d checks failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
