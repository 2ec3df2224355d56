#!/usr/bin/env python3
"""Renders the sample picture: a small evening landscape, 240 x 160, as a 24-bit BMP.

Run it from anywhere: python3 samples/make-sample.py [OUTPUT]. The picture is drawn from
plain shapes, with no randomness, so the same file comes out every time.
"""
import math
import os
import struct
import sys

W, H = 240, 160


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def sky(x, y):
    return lerp((32, 48, 112), (250, 170, 90), y / 95.0)


def render():
    px = [[(0, 0, 0)] * W for _ in range(H)]
    sun_x, sun_y, sun_r = 168, 70, 16
    horizon = 100
    for y in range(H):
        for x in range(W):
            if y < horizon:
                c = sky(x, y)
                d = math.hypot(x - sun_x, y - sun_y)
                if d <= sun_r:
                    c = (255, 236, 150)
                elif d < sun_r + 22:
                    c = lerp((255, 210, 120), c, (d - sun_r) / 22.0)
            else:
                # The lake mirrors the sky, darker and rippled.
                my = 2 * horizon - y - 1
                ripple = int(3 * math.sin(y * 0.9 + x * 0.05))
                c = lerp(sky(x + ripple, max(my, 0)), (20, 30, 60), 0.35 + (y - horizon) / 150.0)
                if abs(x - sun_x - ripple) < 14 - (y - horizon) // 6 and (y // 2) % 2 == 0:
                    c = lerp(c, (255, 220, 140), 0.7)
            px[y][x] = c
    # Two ranges of hills in front of the sky, the nearer one darker.
    for x in range(W):
        far = int(72 + 10 * math.sin(x * 0.045) + 6 * math.sin(x * 0.13 + 1.0))
        near = int(88 + 7 * math.sin(x * 0.03 + 2.0) + 3 * math.sin(x * 0.21))
        for y in range(far, horizon):
            px[y][x] = lerp((70, 60, 110), (40, 40, 80), (y - far) / 30.0)
        for y in range(near, horizon):
            px[y][x] = (26, 44, 40)
    # A house on the near shore: walls, a roof and a lit window.
    for y in range(80, 100):
        for x in range(34, 62):
            px[y][x] = (150, 110, 80)
    for y in range(66, 80):
        half = (y - 66) * 17 // 14
        for x in range(48 - half, 49 + half):
            if 0 <= x < W:
                px[y][x] = (120, 40, 40)
    for y in range(85, 93):
        for x in range(40, 48):
            px[y][x] = (255, 230, 120)
    # A tree: trunk and a round crown.
    for y in range(78, 100):
        for x in range(84, 88):
            px[y][x] = (70, 45, 25)
    for y in range(50, 86):
        for x in range(68, 104):
            if math.hypot(x - 86, y - 68) < 17 + 2 * math.sin(x * 0.8 + y * 0.5):
                px[y][x] = lerp((30, 90, 40), (10, 50, 20), (y - 50) / 36.0)
    return px


def write_bmp(path, px):
    row_bytes = W * 3
    pad = (4 - row_bytes % 4) % 4
    data = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up, as BMP files store rows
        for r, g, b in px[y]:
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.bmp")
    write_bmp(out, render())
