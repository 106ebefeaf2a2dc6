#!/usr/bin/env python3
"""Draws Lookout's program icon, a keyboard seen from above, as PNG files of the usual sizes.

Shapes are rounded rectangles filled by 4x4 supersampling, so the small sizes stay crisp and smooth.
Usage: make_icon.py FOLDER  (writes FOLDER/Lookout-<size>.png)
"""
import struct
import sys
import zlib

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SAMPLES = 4
BODY = (38, 44, 56)
EDGE = (0, 160, 255)
KEY = (226, 232, 240)
ACCENT = (0, 160, 255)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def shapes():
    """The drawing in a 1x1 square: (test, colour), later shapes on top."""
    items = [(rounded(0.02, 0.18, 0.98, 0.82, 0.10), EDGE), (rounded(0.05, 0.21, 0.95, 0.79, 0.08), BODY)]
    rows = [(0.27, 6, 0.0), (0.41, 6, 0.045), (0.55, 5, 0.09)]
    key_h, gap = 0.105, 0.025
    for top, count, indent in rows:
        width = (0.80 - indent - gap * (count - 1)) / count
        for index in range(count):
            left = 0.10 + indent + index * (width + gap)
            items.append((rounded(left, top, left + width, top + key_h, 0.02), KEY))
    items.append((rounded(0.26, 0.69, 0.74, 0.69 + 0.07, 0.02), ACCENT))
    return items


def render(size):
    items = shapes()
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    colour = None
                    for test, fill in items:
                        if test(x, y):
                            colour = fill
                    if colour is not None:
                        covered += 1
                        for channel in range(3):
                            total[channel] += colour[channel]
            if covered:
                row += bytes(round(value / covered) for value in total)
                row.append(round(255 * covered / SAMPLES ** 2))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in SIZES:
        with open(f"{folder}/Lookout-{size}.png", "wb") as out:
            out.write(png(size, render(size)))


if __name__ == "__main__":
    main()
