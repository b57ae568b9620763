#!/usr/bin/env python3
"""Draws trevanto's icon, a closed book on its side with the pages showing, and writes it as a
Windows icon (.ico) of 16, 32 and 48 pixels, each a 32-bit image with its mask:

    tools/makeIcon.py packaging/trevanto.ico
"""

import struct
import sys

COVER = (0x2E, 0x5E, 0xAA)  # blue, as red, green, blue
SPINE = (0x1F, 0x3F, 0x73)
PAGES = (0xF4, 0xF1, 0xE8)
LINES = (0xB8, 0xB2, 0xA4)


def colour_at(x, y, size):
    """The colour of the pixel (x, y), y from the top, of the icon `size` pixels wide; nothing
    where the icon is clear."""
    unit = size / 16
    left, right = 2 * unit, 14 * unit
    top, bottom = 1 * unit, 15 * unit
    if not (left <= x < right and top <= y < bottom):
        return None
    if x < left + 2 * unit:
        return SPINE
    # The pages show along the right and bottom edges, under the cover.
    if x >= right - 1.5 * unit or y >= bottom - 1.5 * unit:
        return LINES if (int(x / unit * 2) + int(y / unit * 2)) % 2 else PAGES
    # A light band across the cover, where a title would be.
    if 4 * unit <= y < 6 * unit and x >= left + 3.5 * unit and x < right - 3 * unit:
        return PAGES
    return COVER


def image(size):
    """The icon's DIB: its header, its pixels bottom up in BGRA, then its mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    row_bytes = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            colour = colour_at(x + 0.5, y + 0.5, size)
            if colour is None:
                pixels += bytes(4)
                row[x // 8] |= 0x80 >> (x % 8)
            else:
                red, green, blue = colour
                pixels += bytes((blue, green, red, 0xFF))
        mask += row
    return header + bytes(pixels) + bytes(mask)


def icon(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon([16, 32, 48]))
