#!/usr/bin/env python3
"""Renders SVG files to PNG with headless Chromium and checks that each render shows a plot:
not blank, with dark text and lines and at least two further colours in it.

    render_svg.py CHROMIUM OUTPUT_DIR FILE.svg...
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 900, 540


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG into rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise ValueError("unexpected PNG format %d/%d" % (depth, colour))
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def check_render(png, filled):
    rows = png_pixels(png)
    pixels = [p for row in rows for p in row]
    white = sum(1 for p in pixels if min(p) >= 245)
    dark = sum(1 for p in pixels if max(p) <= 100)
    coloured = {(p[0] // 32, p[1] // 32, p[2] // 32) for p in pixels if max(p) - min(p) >= 60}
    share = 1.0 - white / len(pixels)
    print("%s: %dx%d, %.1f%% not white, %d dark pixels, %d colour classes" %
          (png, len(rows[0]), len(rows), 100 * share, dark, len(coloured)))
    problems = []
    # A heat map fills its frame with colour; a line plot leaves it mostly white.
    if not 0.01 <= share <= (0.85 if filled else 0.6):
        problems.append("blank or filled render (%.1f%% not white)" % (100 * share))
    if dark < 800:
        problems.append("no frame, ticks or labels (%d dark pixels)" % dark)
    if len(coloured) < 2:
        problems.append("no coloured curves")
    return problems


def main():
    chromium, out_dir, svgs = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out_dir, exist_ok=True)
    failures = 0
    for svg in svgs:
        png = os.path.join(out_dir, os.path.splitext(os.path.basename(svg))[0] + ".png")
        profile = tempfile.mkdtemp(prefix="chromium-profile-")
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + profile, "--hide-scrollbars",
                   "--window-size=%d,%d" % (WIDTH, HEIGHT), "--screenshot=" + os.path.abspath(png)]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("file://" + os.path.abspath(svg))
        if os.path.exists(png):
            os.remove(png)
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        shutil.rmtree(profile, ignore_errors=True)
        if not os.path.exists(png):
            print("%s: chromium made no PNG (exit %d)\n%s" % (svg, result.returncode, result.stdout.decode()))
            failures += 1
            continue
        for problem in check_render(png, "spectrogram" in os.path.basename(svg)):
            print("%s: %s" % (svg, problem))
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
