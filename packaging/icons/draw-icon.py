#!/usr/bin/env python3
"""Draws the program's icon as PNG files for the hicolor icon theme.

Run it in this folder to write hicolor/<size>x<size>/apps/com.morvantis.Tavrik.png. The picture
is the one of hicolor/scalable/apps/com.morvantis.Tavrik.svg (the same shapes in the same
256-unit square): three ticked boxes with a line beside each, the mark of the splash and About
pictures, on a rounded blue tile. Edges are smoothed by 4x4 supersampling.
"""
import math
import os
import struct
import zlib

NAME = "com.morvantis.Tavrik"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SUB = 4  # samples per pixel along each axis

TILE = (16.0, 16.0, 240.0, 240.0, 44.0)  # left, top, right, bottom, corner radius
TOP_COLOUR = (0x16, 0x3A, 0x60)
BOTTOM_COLOUR = (0x28, 0x6E, 0x8C)
BOX_SIZE, BOX_LEFT, BOX_TOPS = 40.0, 48.0, (52.0, 108.0, 164.0)
LINE_ENDS = (196.0, 212.0, 172.0)
WHITE, YELLOW = (255, 255, 255), (255, 214, 90)


def rounded_box_distance(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = abs(x - cx) - ((right - left) / 2 - radius)
    qy = abs(y - cy) - ((bottom - top) / 2 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def tick_points(top):
    s = BOX_SIZE
    return ((BOX_LEFT + 0.20 * s, top + 0.55 * s), (BOX_LEFT + 0.42 * s, top + 0.78 * s),
            (BOX_LEFT + 0.85 * s, top + 0.22 * s))


def over(colour, alpha, paint, paint_alpha):
    """Paints a colour with an opacity over a premultiplied-free (colour, alpha) pair."""
    out_alpha = paint_alpha + alpha * (1 - paint_alpha)
    if out_alpha == 0:
        return colour, 0.0
    mixed = tuple((p * paint_alpha + c * alpha * (1 - paint_alpha)) / out_alpha
                  for p, c in zip(paint, colour))
    return mixed, out_alpha


def sample(x, y):
    left, top, right, bottom, radius = TILE
    if rounded_box_distance(x, y, *TILE) > 0:
        return (0, 0, 0), 0.0
    t = ((x - left) + (y - top)) / ((right - left) + (bottom - top))
    colour = tuple(a + (b - a) * t for a, b in zip(TOP_COLOUR, BOTTOM_COLOUR))
    alpha = 1.0
    for box_top, line_end in zip(BOX_TOPS, LINE_ENDS):
        d = rounded_box_distance(x, y, BOX_LEFT, box_top, BOX_LEFT + BOX_SIZE,
                                 box_top + BOX_SIZE, 7.0)
        if d <= 0:
            colour, alpha = over(colour, alpha, WHITE, 40 / 255)
        if abs(d) <= 2.5:
            colour, alpha = over(colour, alpha, WHITE, 1.0)
        (ax, ay), (bx, by), (cx, cy) = tick_points(box_top)
        if min(segment_distance(x, y, ax, ay, bx, by),
               segment_distance(x, y, bx, by, cx, cy)) <= 3.5:
            colour, alpha = over(colour, alpha, YELLOW, 1.0)
        middle = box_top + BOX_SIZE / 2
        if segment_distance(x, y, BOX_LEFT + BOX_SIZE + 20, middle, line_end, middle) <= 4.5:
            colour, alpha = over(colour, alpha, WHITE, 150 / 255)
    return colour, alpha


def draw(size):
    scale = 256.0 / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG row filter: none
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SUB):
                for sx in range(SUB):
                    (cr, cg, cb), ca = sample((px + (sx + 0.5) / SUB) * scale,
                                              (py + (sy + 0.5) / SUB) * scale)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            if a > 0:
                row += bytes(round(v / a) for v in (r, g, b))
            else:
                row += bytes(3)
            row.append(round(255 * a / (SUB * SUB)))
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    for size in SIZES:
        folder = os.path.join("hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, NAME + ".png"), "wb") as f:
            f.write(draw(size))


if __name__ == "__main__":
    main()
