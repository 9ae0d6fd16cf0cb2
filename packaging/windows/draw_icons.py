#!/usr/bin/env python3
"""Draws the programs' Windows icons: draw_icons.py PROGRAM OUTPUT.ico

kadrun: a slide in a dark frame, a sun over two hills (a picture shown
page by page). rubrik: a sheet with a blue header row and a grid of cells
(a table page). Each icon holds 16, 24, 32 and 48 pixel images as 32-bit
bitmaps and a 256 pixel one as PNG, as Explorer expects. Plain geometry,
sampled several times a pixel for smooth edges; no image is read, and the
output depends on nothing but the program's name, so two builds give the
same bytes.
"""
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)

# Colours, RGBA.
CLEAR = (0, 0, 0, 0)
FRAME = (38, 50, 72, 255)
SKY = (120, 182, 236, 255)
SUN = (255, 204, 64, 255)
FAR_HILL = (76, 150, 92, 255)
NEAR_HILL = (44, 112, 64, 255)
SHEET = (250, 250, 246, 255)
EDGE = (96, 104, 116, 255)
HEADER = (44, 96, 176, 255)
LINE = (150, 160, 172, 255)


def rounded_box(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies in the box with rounded corners."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def hill(x, y, peak_x, peak_y, half_width, base_y):
    """Whether (x, y) lies under a hill: a triangle from base_y up to its peak."""
    if y > base_y or y < peak_y:
        return False
    return abs(x - peak_x) <= half_width * (y - peak_y) / (base_y - peak_y)


def kadrun(x, y):
    """The slideshow's icon at (x, y), both from 0 to 1, y downwards."""
    if not rounded_box(x, y, 0.04, 0.12, 0.96, 0.88, 0.08):
        return CLEAR
    if not (0.12 <= x <= 0.88 and 0.20 <= y <= 0.80):
        return FRAME
    if hill(x, y, 0.66, 0.44, 0.36, 0.80):
        return NEAR_HILL
    if hill(x, y, 0.34, 0.50, 0.34, 0.80):
        return FAR_HILL
    if (x - 0.33) ** 2 + (y - 0.36) ** 2 <= 0.085 ** 2:
        return SUN
    return SKY


def rubrik(x, y):
    """The table page's icon at (x, y), both from 0 to 1, y downwards."""
    if not rounded_box(x, y, 0.10, 0.06, 0.90, 0.94, 0.05):
        return CLEAR
    if not rounded_box(x, y, 0.14, 0.10, 0.86, 0.90, 0.03):
        return EDGE
    if not (0.20 <= x <= 0.80 and 0.18 <= y <= 0.82):
        return SHEET
    if y <= 0.34:
        return HEADER
    # Four rows under the header, three columns; lines 0.025 wide.
    row = (y - 0.34) / 0.12
    column = (x - 0.20) / 0.20
    if min(row % 1, 1 - row % 1) * 0.12 < 0.0125 or \
       min(column % 1, 1 - column % 1) * 0.20 < 0.0125:
        return LINE
    return SHEET


def render(draw, size):
    """size x size RGBA pixels, top row first, as a list of rows of tuples."""
    samples = 4 if size <= 48 else 2
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = draw((px + (sx + 0.5) / samples) / size,
                                      (py + (sy + 0.5) / samples) / size)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            if alpha == 0:
                row.append(CLEAR)
            else:
                row.append(tuple(round(c / alpha) for c in total[:3]) +
                           (round(alpha / (samples * samples)),))
        rows.append(row)
    return rows


def bitmap(rows):
    """An icon image as a 32-bit bitmap: header, colours bottom row first
    (BGRA), then the all-clear AND mask, each row padded to 4 bytes."""
    size = len(rows)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + mask_row * size, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows)
                      for r, g, b, a in row)
    return header + pixels + bytes(mask_row * size)


def png(rows):
    """An icon image as PNG (RGBA, no time stamp)."""
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(draw):
    """The bytes of an .ico file holding every size."""
    images = []
    for size in SIZES:
        rows = render(draw, size)
        images.append((size, png(rows) if size >= 256 else bitmap(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("kadrun", "rubrik"):
        sys.exit("usage: draw_icons.py kadrun|rubrik OUTPUT.ico")
    draw = kadrun if sys.argv[1] == "kadrun" else rubrik
    with open(sys.argv[2], "wb") as out:
        out.write(icon(draw))


if __name__ == "__main__":
    main()
