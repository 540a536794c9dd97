#!/usr/bin/env python3
"""Draws the five navigation buttons of the web slide show as 32x32 PNG files.

Run it in this folder to write index.png, first.png, previous.png, next.png and last.png:
a rounded blue button with a white symbol, smoothed by 4x4 supersampling.
"""
import struct
import zlib

SIZE = 32
SUB = 4  # samples per pixel along each axis


def inside_rounded_square(x, y):
    margin, radius = 1.0, 6.0
    lo, hi = margin, SIZE - margin
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and lo <= x <= hi and lo <= y <= hi


def in_triangle(x, y, tip_x, base_x):
    """A triangle pointing towards tip_x, with its base at base_x, centred vertically."""
    half = 8.0
    if not min(tip_x, base_x) <= x <= max(tip_x, base_x):
        return False
    t = abs(x - tip_x) / abs(base_x - tip_x)
    return abs(y - 16.0) <= half * t


def in_bar(x, y, left, right):
    return left <= x <= right and 8.0 <= y <= 24.0


SYMBOLS = {
    "first": lambda x, y: in_bar(x, y, 8.0, 10.5) or in_triangle(x, y, 11.0, 23.0),
    "previous": lambda x, y: in_triangle(x, y, 9.5, 21.5),
    "next": lambda x, y: in_triangle(x, y, 22.5, 10.5),
    "last": lambda x, y: in_bar(x, y, 21.5, 24.0) or in_triangle(x, y, 21.0, 9.0),
    "index": lambda x, y: any(
        cx <= x <= cx + 6.0 and cy <= y <= cy + 6.0
        for cx in (9.0, 17.0)
        for cy in (9.0, 17.0)
    ),
}


def draw(symbol):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # PNG row filter: none
        for px in range(SIZE):
            button = glyph = 0
            shade = 0.0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    if inside_rounded_square(x, y):
                        button += 1
                        shade += y / SIZE
                        if symbol(x, y):
                            glyph += 1
            n = SUB * SUB
            if button == 0:
                row += bytes([0, 0, 0, 0])
                continue
            # A vertical gradient from light to deep blue, with the white symbol on top.
            t = shade / button
            base = (int(70 - 40 * t), int(130 - 60 * t), int(220 - 60 * t))
            g = glyph / button
            colour = [round(c * (1 - g) + 255 * g) for c in base]
            row += bytes(colour + [round(255 * button / n)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for name, symbol in SYMBOLS.items():
        with open(name + ".png", "wb") as f:
            f.write(png(draw(symbol)))
