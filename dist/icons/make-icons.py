#!/usr/bin/env python3
"""Draws Glyphweave's icon: a picture (sky, sun, hills) on the left turning into lines of
characters on a page on the right, on a dark blue tile with rounded corners. The same shapes
are written as glyphweave.svg and rasterised here (4 x 4 samples a pixel, Python only) into
the PNG sizes a desktop's icon theme uses. Run from this folder: ./make-icons.py
"""
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BLUE, SKY, SUN, HILL, GROUND, PAGE = "#1f3b70", "#6fa8dc", "#f6c026", "#4e9a3a", "#2e5e22", "#ffffff"
INKS = ("#202020", "#555555", "#9a9a9a")

# Shapes in a 256-unit square, drawn in order: ("rect", x0, y0, x1, y1, radius, colour),
# ("circle", cx, cy, r, colour), ("polygon", [(x, y), ...], colour).
SHAPES = [
    ("rect", 8, 8, 248, 248, 44, BLUE),
    ("rect", 28, 36, 132, 220, 12, SKY),
    ("circle", 76, 86, 22, SUN),
    ("polygon", [(28, 220), (28, 170), (60, 142), (92, 160), (132, 132), (132, 220)], HILL),
    ("polygon", [(28, 220), (28, 196), (132, 184), (132, 220)], GROUND),
    ("rect", 136, 36, 228, 220, 12, PAGE),
]
# The text art: eight lines of characters, each a small block whose ink follows the picture
# beside it (light sky at the top, the dark sun, darker hills below).
LINES = ["0120  ", "112 0 ", "0021  ", "  2 11", "0 0122", "100021", "010101", "001010"]
for row, line in enumerate(LINES):
    for col, ch in enumerate(line):
        if ch != " ":
            x, y = 146 + col * 13, 50 + row * 21
            SHAPES.append(("rect", x, y, x + 9, y + 13, 2, INKS[int(ch)]))


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def inside(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        _, x0, y0, x1, y1, r, _ = shape
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "circle":
        _, cx, cy, r, _ = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    points = shape[1]
    hit = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def render(size, samples=4):
    scale = 256.0 / size
    pixels = bytearray()
    for py in range(size):
        pixels.append(0)  # filter type of the row
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for shape in SHAPES:
                        if inside(shape, x, y):
                            colour = shape[-1]
                    if colour:
                        r, g, b = rgb(colour)
                        acc[0] += r
                        acc[1] += g
                        acc[2] += b
                        acc[3] += 1
            n = acc[3]
            if n:
                pixels += bytes((acc[0] // n, acc[1] // n, acc[2] // n, n * 255 // (samples * samples)))
            else:
                pixels += bytes(4)
    return pixels


def write_png(path, size, data):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(data), 9)) + chunk(b"IEND", b""))


def write_svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             "<title>Glyphweave</title>"]
    for shape in SHAPES:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, r, colour = shape
            parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' %
                         (x0, y0, x1 - x0, y1 - y0, r, colour))
        elif shape[0] == "circle":
            _, cx, cy, r, colour = shape
            parts.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, r, colour))
        else:
            points = " ".join("%g,%g" % p for p in shape[1])
            parts.append('<polygon points="%s" fill="%s"/>' % (points, shape[2]))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    write_svg("glyphweave.svg")
    for size in SIZES:
        write_png("glyphweave-%d.png" % size, size, render(size))


if __name__ == "__main__":
    main()
