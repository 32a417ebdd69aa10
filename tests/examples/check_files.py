#!/usr/bin/env python3
"""The examples on ordinary WAV files: files that sox makes in every encoding the examples read
(8-, 16-, 24- and 32-bit PCM, 32-bit float; mono, stereo and six channels; plain and
WAVE_FORMAT_EXTENSIBLE headers) and the WAV files that Debian's alsa-utils ships. The tones
that sox wrote are found again by the analyser, survive the resampler at their level in every
channel, and are filtered by stream_filter as the Butterworth formula says; the resampler's
output is compared with sox's own conversion. Each program also shows its usage text on --help
and refuses wrong arguments with it.

    check_files.py SOX WORK_DIR ANALYSER STREAM_FILTER RESAMPLE
"""
import array
import glob
import math
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_examples as ce  # noqa: E402  (the checks, plot and spectrogram readers)

check = ce.check


def run(command, want_code=0):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = result.stdout.decode(), result.stderr.decode()
    if result.returncode != want_code:
        print("$ " + " ".join(command) + "\n" + out + err)
    check(result.returncode == want_code, "%s exits with %d" % (" ".join(os.path.basename(c) for c in command),
                                                               want_code))
    return out, err


def wav_info(path):
    """(format tag, sub-format tag or None, channels, rate, bits) and the channels' samples as floats."""
    with open(path, "rb") as f:
        data = f.read()
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            sub = struct.unpack("<H", body[24:26])[0] if tag == 0xFFFE else None
            fmt = (tag, sub, channels, rate, bits)
        elif kind == b"data":
            break
        pos += 8 + size + (size & 1)
    tag, sub, channels, rate, bits = fmt
    width = bits // 8
    frames = len(body) // (width * channels)
    kind = sub if sub is not None else tag
    values = []
    for i in range(frames * channels):
        chunk = body[i * width:(i + 1) * width]
        if kind == 3:
            values.append(struct.unpack("<f", chunk)[0])
        elif width == 1:
            values.append((chunk[0] - 128) / 128.0)
        else:
            values.append(int.from_bytes(chunk, "little", signed=True) / float(1 << (bits - 1)))
    return fmt, [values[c::channels] for c in range(channels)]


def sine_level_db(x, f, rate):
    """Level in dB (full scale 0 dB) of the least-squares sine at f, over the middle of x."""
    start, stop = len(x) // 4, 3 * len(x) // 4
    w = 2 * math.pi * f / rate
    cc = ss = cs = xc = xs = 0.0
    for n in range(start, stop):
        c, s = math.cos(w * n), math.sin(w * n)
        cc, ss, cs, xc, xs = cc + c * c, ss + s * s, cs + c * s, xc + x[n] * c, xs + x[n] * s
    det = cc * ss - cs * cs
    return 20 * math.log10(max(math.hypot((xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det), 1e-12))


# name, sox options for the file, tone of each channel (Hz), amplitude of each tone, and
# the header that sox writes: its format tag (1 PCM, 3 float, 0xFFFE extensible) and bits.
FILES = [
    ("mono8", ["-r", "8000", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-t", "wavpcm"], [1000], 0.5, 1, 8),
    ("mono16", ["-r", "44100", "-b", "16", "-c", "1", "-t", "wavpcm"], [1000], 0.5, 1, 16),
    ("stereo24", ["-r", "48000", "-b", "24", "-c", "2"], [440, 3000], 0.8, 0xFFFE, 24),
    ("plain24", ["-r", "32000", "-b", "24", "-c", "1", "-t", "wavpcm"], [2500], 0.7, 1, 24),
    ("mono32", ["-r", "96000", "-e", "signed-integer", "-b", "32", "-c", "1"], [5000], 0.5, 0xFFFE, 32),
    ("six_float", ["-r", "22050", "-e", "floating-point", "-b", "32", "-c", "6"],
     [300, 600, 900, 1200, 1500, 1800], 0.5, 3, 32),
    ("stereo_float", ["-r", "16000", "-e", "floating-point", "-b", "32", "-c", "2", "-t", "wavpcm"], [700, 2100],
     0.6, 3, 32),
]
# The rate each file is converted to.
TARGETS = {"mono8": 11025, "mono16": 48000, "stereo24": 44100, "plain24": 24000, "mono32": 16000,
           "six_float": 192000, "stereo_float": 8000}


def usage_checks(programs):
    wrong = {"analyser": [["--bogus"], ["--size", "100"], ["--channel"], ["a.wav", "b.wav"]],
             "stream_filter": [["--bogus"], ["--cutoff", "x"], ["in.wav"], ["a.wav", "b.wav", "c.wav"]],
             "resample": [["--bogus"], ["--to", "5"], ["--from", "200000"], ["a.wav", "b.wav", "c.wav"]]}
    for name, program in programs.items():
        out, _ = run([program, "--help"])
        check(out.startswith("usage: " + name), "%s --help prints its usage" % name)
        for args in wrong[name]:
            out, err = run([program] + args, 2)
            check("usage: " + name in err and not out, "%s %s: usage on stderr" % (name, " ".join(args)))


def sox_file_checks(sox, programs):
    for name, options, tones, amplitude, tag, bits in FILES:
        path = name + ".wav"
        synth = [word for f in tones for word in ("sine", str(f))]
        run([sox, "-n"] + options + [path, "synth", "1"] + synth + ["vol", str(amplitude)])
        (got_tag, sub, channels, rate, got_bits), _ = wav_info(path)
        check((got_tag, got_bits, channels) == (tag, bits, len(tones)),
              "%s: sox wrote format %#x, %d bits, %d channels" % (path, got_tag, got_bits, channels))
        # The analyser takes the mean of the channels: each tone at amplitude / channels.
        out, _ = run([programs["analyser"], "--plot", name + ".svg", "--spectrogram", name + "_spectrogram.svg", path])
        want = [(f, 20 * math.log10(amplitude / len(tones))) for f in tones]
        ce.check_peaks(sorted(ce.peaks_of(out)), want, 0.5, 0.6)
        ce.check_svg(name + ".svg", "Frequency (Hz)", "Level (dB)", 100, len(tones))
        ce.spectrogram_image(name + "_spectrogram.svg")
        if len(tones) > 1:
            out, _ = run([programs["analyser"], "--channel", str(len(tones) - 1), "--plot", name + "_last.svg",
                          "--spectrogram", name + "_last_spectrogram.svg", path])
            ce.check_peaks(ce.peaks_of(out), [(tones[-1], 20 * math.log10(amplitude))], 0.5, 0.6)
        # The resampler: same channels and encoding, the rate asked for, each tone kept.
        target, converted = TARGETS[name], "%s_%d.wav" % (name, TARGETS[name])
        run([programs["resample"], "--to", str(target), path, converted])
        (out_tag, out_sub, out_channels, out_rate, out_bits), samples = wav_info(converted)
        _, source = wav_info(path)
        frames = len(source[0])
        check((out_sub or out_tag) == (sub or got_tag) and out_bits == bits and out_channels == channels and
              out_rate == target, "%s: %d channels of %d bits at %d Hz" % (converted, out_channels, out_bits, out_rate))
        g = math.gcd(rate, target)
        check(len(samples[0]) == -(-frames * (target // g) // (rate // g)),
              "%s: %d frames from %d" % (converted, len(samples[0]), frames))
        levels = [sine_level_db(samples[c], f, target) for c, f in enumerate(tones)]
        check(all(abs(level - 20 * math.log10(amplitude)) <= 0.05 for level in levels),
              "%s: every channel's tone at %.2f dB: %s" % (converted, 20 * math.log10(amplitude),
                                                          ["%.3f" % v for v in levels]))


COMMON_RATES = [8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000]


def rate_pair_checks(sox, programs):
    """Every pair of common rates: a 1000 Hz tone keeps its level and its frequency, with as
    many frames as the ratio gives and a filter no longer than its bound."""
    worst, longest, bad = 0.0, 0, []
    for rate in COMMON_RATES:
        run([sox, "-n", "-r", str(rate), "-e", "floating-point", "-b", "32", "-c", "1", "pair_%d.wav" % rate,
             "synth", "0.1", "sine", "1000", "vol", "0.5"])
    for rate in COMMON_RATES:
        frames = len(wav_info("pair_%d.wav" % rate)[1][0])
        for target in COMMON_RATES:
            if target == rate:
                continue
            out, _ = run([programs["resample"], "--to", str(target), "pair_%d.wav" % rate, "pair_out.wav"])
            taps = [int(t) for t in re.findall(r"(\d+) taps", out)]
            longest = max([longest] + taps)
            _, samples = wav_info("pair_out.wav")
            g = math.gcd(rate, target)
            level = sine_level_db(samples[0], 1000.0, target) - 20 * math.log10(0.5)
            worst = max(worst, abs(level))
            if len(samples[0]) != -(-frames * (target // g) // (rate // g)) or abs(level) > 0.05:
                bad.append((rate, target, len(samples[0]), round(level, 3)))
    pairs = len(COMMON_RATES) * (len(COMMON_RATES) - 1)
    check(not bad, "%d pairs of rates: frame counts and the tone's level within 0.05 dB (worst %.2g dB) %s" %
          (pairs, worst, bad))
    check(0 < longest <= 56 * 2560, "the longest filter has %d taps (bound 56 * 2560)" % longest)


def chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def header_checks(programs):
    """Headers that sox does not make: odd chunks before fmt, a streamed file's unknown sizes,
    an 18-byte fmt, float in WAVE_FORMAT_EXTENSIBLE; and files the examples must refuse."""
    rate, n = 8000, 4000
    tone = [0.5 * math.sin(2 * math.pi * 1000 * i / rate) for i in range(n)]
    pcm = b"".join(struct.pack("<h", round(v * 32767)) for v in tone)
    floats = array.array("f", tone).tobytes()
    fmt16 = struct.pack("<HHIIHH", 1, 1, rate, 2 * rate, 2, 16)
    guid_tail = bytes.fromhex("000000001000800000aa00389b71")
    ext_float = struct.pack("<HHIIHHHHI", 0xFFFE, 1, rate, 4 * rate, 4, 32, 22, 32, 4) + struct.pack("<H", 3) + guid_tail
    good = {
        "list_first": chunk(b"LIST", b"INFOISFT\x03\x00\x00\x00ab\x00") + chunk(b"fmt ", fmt16) + chunk(b"data", pcm),
        "streamed": b"fmt " + struct.pack("<I", 16) + fmt16 + b"data" + struct.pack("<I", 0xFFFFFFFF) + pcm,
        "fmt18": chunk(b"fmt ", fmt16 + b"\0\0") + chunk(b"data", pcm),
        "ext_float": chunk(b"fmt ", ext_float) + chunk(b"data", floats),
    }
    bad = {
        "alaw": (chunk(b"fmt ", struct.pack("<HHIIHH", 6, 1, rate, rate, 1, 8)) + chunk(b"data", pcm), "PCM"),
        "data_first": (chunk(b"data", pcm) + chunk(b"fmt ", fmt16), "before the fmt"),
        "no_channels": (chunk(b"fmt ", struct.pack("<HHIIHH", 1, 0, rate, 0, 0, 16)) + chunk(b"data", pcm), "channel"),
        "no_data": (chunk(b"fmt ", fmt16), "no data"),
    }
    for name, body in good.items():
        with open(name + ".wav", "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 4 + len(body) if name != "streamed" else 0xFFFFFFFF) + b"WAVE" + body)
        out, _ = run([programs["analyser"], "--plot", name + ".svg", "--spectrogram", name + "_s.svg", name + ".wav"])
        check(("%d frames at %d Hz" % (n, rate)) in out, "%s.wav: %d frames read" % (name, n))
        ce.check_peaks(ce.peaks_of(out), [(1000.0, 20 * math.log10(0.5))], 0.5, 0.6)
    with open("not_riff.wav", "wb") as f:
        f.write(b"RIFX" + bytes(40))
    bad["not_riff"] = (None, "not a RIFF WAVE file")
    for name, (body, message) in bad.items():
        if body is not None:
            with open(name + ".wav", "wb") as f:
                f.write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)
        _, err = run([programs["analyser"], "--plot", name + ".svg", "--spectrogram", name + "_s.svg", name + ".wav"], 1)
        check(message in err, "%s.wav refused: %s" % (name, err.strip()))


def filter_checks(programs):
    # stereo24: 440 Hz on the left, 3000 Hz on the right, through the low-pass at 1000 Hz.
    run([programs["stream_filter"], "--cutoff", "1000", "--plot", "stereo24_filter.svg", "stereo24.wav",
         "stereo24_filtered.wav"])
    (tag, sub, channels, rate, bits), samples = wav_info("stereo24_filtered.wav")
    check(channels == 2 and bits == 24 and rate == 48000, "stereo24_filtered.wav: 2 channels, 24 bits, 48000 Hz")
    for c, f in enumerate((440, 3000)):
        got = sine_level_db(samples[c], f, rate) - 20 * math.log10(0.8)
        want = ce.butterworth_db(f, 1000.0, rate)
        check(abs(got - want) <= 0.05, "channel %d, %d Hz: %.3f dB, Butterworth %.3f dB" % (c, f, got, want))


def alsa_checks(sox, programs, files):
    check(len(files) >= 5, "alsa-utils ships %d WAV files" % len(files))
    for path in files:
        base = os.path.splitext(os.path.basename(path))[0]
        out, _ = run([programs["analyser"], "--plot", base + ".svg", "--spectrogram", base + "_spectrogram.svg", path])
        count = len(ce.peaks_of(out))
        ce.check_svg(base + ".svg", "Frequency (Hz)", "Level (dB)", 100, count)
        ce.spectrogram_image(base + "_spectrogram.svg")
        (_, _, channels, rate, bits), source = wav_info(path)
        target = 44100 if rate != 44100 else 48000
        run([programs["resample"], "--to", str(target), path, base + "_ours.wav"])
        run([sox, path, "-r", str(target), base + "_sox.wav"])
        _, ours = wav_info(base + "_ours.wav")
        _, theirs = wav_info(base + "_sox.wav")
        n = min(len(ours[0]), len(theirs[0]))
        residual = sum((a - b) ** 2 for a, b in zip(ours[0][1000:n - 1000], theirs[0][1000:n - 1000]))
        power = sum(b * b for b in theirs[0][1000:n - 1000])
        level = 10 * math.log10(residual / power)
        check(level <= -55.0, "%s at %d Hz: our conversion and sox's differ by %.1f dB" % (base, target, level))


def main():
    sox, work = sys.argv[1], sys.argv[2]
    programs = dict(zip(("analyser", "stream_filter", "resample"), (os.path.abspath(p) for p in sys.argv[3:6])))
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    usage_checks(programs)
    sox_file_checks(sox, programs)
    header_checks(programs)
    filter_checks(programs)
    rate_pair_checks(sox, programs)
    listing = subprocess.run(["dpkg", "-L", "alsa-utils"], stdout=subprocess.PIPE).stdout.decode().split()
    alsa_checks(sox, programs, sorted(p for p in listing if p.endswith(".wav") and os.path.isfile(p)))
    print("%d checks failed" % len(ce.failures))
    sys.exit(1 if ce.failures else 0)


if __name__ == "__main__":
    main()
