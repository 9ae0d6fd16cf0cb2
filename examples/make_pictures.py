#!/usr/bin/env python3
"""Writes the example pictures of examples/zdjecia/: small PNG files drawn
here, so the examples carry nobody's photographs. Standard library only.

    python3 examples/make_pictures.py [folder]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 240, 160


def png(width, height, pixel):
    """A truecolour PNG whose pixel (x, y) is the RGB tuple pixel(x, y)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def sunset(x, y):
    if (x - 170) ** 2 + (y - 70) ** 2 < 26 ** 2:
        return (255, 214, 80)
    if y > 110:
        return (30, 60, 110) if (x // 12 + y // 6) % 2 else (40, 80, 140)
    return (250, 120 + y // 2, 60 + y // 3)


def forest(x, y):
    for centre in (40, 100, 160, 215):
        if y > 40 and abs(x - centre) < (y - 40) // 2 and y < 140:
            return (20, 110, 40)
    if y >= 140:
        return (90, 60, 30)
    return (170, 215, 240)


def checkers(x, y):
    return (200, 30, 50) if (x // 20 + y // 20) % 2 else (245, 245, 245)


def rings(x, y):
    d = int(math.hypot(x - WIDTH // 2, y - HEIGHT // 2)) // 14
    return ((60, 40, 160), (250, 200, 40), (40, 170, 160))[d % 3]


PICTURES = {
    "jezioro.png": sunset,
    "las.png": forest,
    "szachownica.png": checkers,
    "tarcza.png": rings,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "zdjecia")
    os.makedirs(folder, exist_ok=True)
    for name, pixel in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(WIDTH, HEIGHT, pixel))


if __name__ == "__main__":
    main()
