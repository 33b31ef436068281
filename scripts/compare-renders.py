#!/usr/bin/env python3
"""Compares the editor's renders (PNG) in two folders pixel by pixel, with nothing but
the standard library: for each picture in both, how many pixels differ, by how much at
most (in 8-bit steps of any channel), and the box they lie in.

    compare-renders.py BEFORE_DIR AFTER_DIR

Exits non-zero when a picture is missing from AFTER_DIR or changed size."""
import os
import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB(A) without interlacing is read here")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rows.append(bytes(line) if channels == 4
                    else b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
    return width, height, rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    before, after = sys.argv[1:]
    status = 0
    for name in sorted(os.listdir(before)):
        if not name.endswith(".png"):
            continue
        other = os.path.join(after, name)
        if not os.path.exists(other):
            print(f"{name}: missing from {after}")
            status = 1
            continue
        w1, h1, a = read_png(os.path.join(before, name))
        w2, h2, b = read_png(other)
        if (w1, h1) != (w2, h2):
            print(f"{name}: {w1}x{h1} became {w2}x{h2}")
            status = 1
            continue
        count, worst, box = 0, 0, None
        for y in range(h1):
            if a[y] == b[y]:
                continue
            for x in range(w1):
                p, q = a[y][4 * x:4 * x + 4], b[y][4 * x:4 * x + 4]
                if p != q:
                    count += 1
                    worst = max(worst, max(abs(p[i] - q[i]) for i in range(4)))
                    box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
        share = 100.0 * count / (w1 * h1)
        where = "" if box is None else f", within x {box[0]}..{box[2]}, y {box[1]}..{box[3]}"
        print(f"{name}: {count} of {w1 * h1} pixels differ ({share:.3f} %), by at most {worst}{where}")
    sys.exit(status)


if __name__ == "__main__":
    main()
