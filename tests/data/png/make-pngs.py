#!/usr/bin/env python3
"""Writes the PNG pictures of this folder, one for every bit depth, colour type and interlace
method the format has, and beside each a 24-bit BMP decoded from it by ImageMagick, with white
put behind its transparent parts. The command-line tests convert both: their text must agree.

The PNGs are written here byte by byte (Python's zlib only), so that each has exactly the colour
type, bit depth and chunks its name says; run from this folder: ./make-pngs.py
"""
import struct
import subprocess
import zlib

WIDTH, HEIGHT = 13, 9  # odd, so that every interlace pass has a partial last block


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """One row of samples as the bit depth stores them, the first in the high bits."""
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for v in samples:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def image_data(pixels, depth, interlaced):
    """pixels[y][x] is a tuple of samples; every row gets filter type 0."""
    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        for y in range(y0, HEIGHT, dy):
            xs = range(x0, WIDTH, dx)
            if not xs:
                continue
            raw.append(0)
            raw += pack_row([s for x in xs for s in pixels[y][x]], depth)
    return zlib.compress(bytes(raw), 9)


def write_png(name, colour_type, depth, pixels, interlaced=False, palette=None, trns=None, gamma=None):
    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour_type, 0, 0, 1 if interlaced else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if gamma is not None:
        data += chunk(b"gAMA", struct.pack(">I", gamma))
    if palette is not None:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", image_data(pixels, depth, interlaced)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(data)
    subprocess.run(["convert", name, "-background", "white", "-alpha", "remove", "-alpha", "off", "-type", "TrueColor",
                    "BMP3:" + name[:-4] + ".bmp"], check=True)


def level(x, y, top):
    """A pattern that reaches 0 and top and many values between."""
    return ((x * 7 + y * 11) * top // (7 * (WIDTH - 1) + 11 * (HEIGHT - 1))) if (x + y) % 5 else (top if x % 2 else 0)


def grid(f):
    return [[f(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def main():
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        write_png("grey%d.png" % depth, 0, depth, grid(lambda x, y: (level(x, y, top),)))
        if depth <= 8:
            entries = 1 << depth
            palette = [((i * 97) % 256, (i * 57 + 30) % 256, (255 - i * 23) % 256) for i in range(entries)]
            write_png("palette%d.png" % depth, 3, depth, grid(lambda x, y: ((x * 3 + y * 5) % entries,)),
                      palette=palette)
    for depth in (8, 16):
        top = (1 << depth) - 1
        write_png("rgb%d.png" % depth, 2, depth,
                  grid(lambda x, y: (level(x, y, top), level(WIDTH - 1 - x, y, top), level(x, HEIGHT - 1 - y, top))))
        write_png("grey-alpha%d.png" % depth, 4, depth,
                  grid(lambda x, y: (level(x, y, top), level(WIDTH - 1 - x, HEIGHT - 1 - y, top))))
        write_png("rgba%d.png" % depth, 6, depth,
                  grid(lambda x, y: (level(x, y, top), level(WIDTH - 1 - x, y, top), level(x, HEIGHT - 1 - y, top),
                                     level(WIDTH - 1 - x, HEIGHT - 1 - y, top))))
    # A file gamma changes nothing: the samples are put onto white as they are stored.
    write_png("rgba8-gamma.png", 6, 8,
              grid(lambda x, y: (level(x, y, 255), 0, level(x, HEIGHT - 1 - y, 255), level(WIDTH - 1 - x, y, 255))),
              gamma=45455)
    # A transparent colour (tRNS) in each colour type that can have one.
    write_png("grey4-trns.png", 0, 4, grid(lambda x, y: (level(x, y, 15),)), trns=struct.pack(">H", 0))
    write_png("rgb16-trns.png", 2, 16, grid(lambda x, y: (level(x, y, 65535), 0, 0) if y % 3 else (0, 0, 0)),
              trns=struct.pack(">HHH", 0, 0, 0))
    palette = [(255, 0, 0), (0, 128, 0), (0, 0, 255), (40, 40, 40)]
    write_png("palette2-trns.png", 3, 2, grid(lambda x, y: ((x + y) % 4,)), palette=palette, trns=bytes([0, 128, 255]))
    # Interlaced (Adam7): one of each colour type.
    write_png("grey1-interlaced.png", 0, 1, grid(lambda x, y: ((x * y + x) % 2,)), interlaced=True)
    write_png("palette4-interlaced.png", 3, 4, grid(lambda x, y: ((x * 3 + y * 5) % 16,)), interlaced=True,
              palette=[((i * 97) % 256, (i * 57 + 30) % 256, (255 - i * 23) % 256) for i in range(16)])
    write_png("rgb8-interlaced.png", 2, 8,
              grid(lambda x, y: (level(x, y, 255), level(WIDTH - 1 - x, y, 255), level(x, HEIGHT - 1 - y, 255))),
              interlaced=True)
    write_png("rgba16-interlaced.png", 6, 16,
              grid(lambda x, y: (level(x, y, 65535), level(WIDTH - 1 - x, y, 65535), level(x, HEIGHT - 1 - y, 65535),
                                 level(WIDTH - 1 - x, HEIGHT - 1 - y, 65535))), interlaced=True)
    write_png("grey-alpha8-interlaced.png", 4, 8, grid(lambda x, y: (level(x, y, 255), level(WIDTH - 1 - x, y, 255))),
              interlaced=True)


if __name__ == "__main__":
    main()
