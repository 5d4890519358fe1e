#!/usr/bin/env python3
"""Writes the program's icons and cursors into resources/icons/.

Frame icons "a00" to "a09" (32 x 32, one per editor kind and the tray),
the lock icons "bLock" and "bUnlk", the autoguider icons "pba" row column
(16 x 16), "bUpDir" (16 x 16), the component row icons "C" and a code
(16 x 16: the code's letters on a tile), and the cursors "Hand", "Drag" and "Null"
(32 x 32). Each picture is drawn from a few shapes into 32-bit pixels and
stored in the icon (or cursor) file format: a directory, then a bitmap with
a transparency mask. Uses only the Python standard library.

Run from the repository root: python3 resources/make_icons.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def canvas(size):
    return [[None] * size for _ in range(size)]


def rect(px, x1, y1, x2, y2, colour):
    for y in range(max(0, y1), min(len(px), y2)):
        for x in range(max(0, x1), min(len(px), x2)):
            px[y][x] = colour


def disc(px, cx, cy, r, colour, hole=0):
    for y in range(len(px)):
        for x in range(len(px)):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if hole * hole <= d <= r * r:
                px[y][x] = colour


def frame(px, colour):
    n = len(px)
    rect(px, 0, 0, n, 1, colour)
    rect(px, 0, n - 1, n, n, colour)
    rect(px, 0, 0, 1, n, colour)
    rect(px, n - 1, 0, n, n, colour)


def bitmap(px):
    """BITMAPINFOHEADER, BGRA rows bottom-up, AND mask rows bottom-up."""
    n = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    mask = b""
    stride = ((n + 31) // 32) * 4
    for row in reversed(px):
        bits = 0
        line = b""
        for x, c in enumerate(row):
            if c is None:
                line += b"\0\0\0\0"
                bits |= 1 << (stride * 8 - 1 - x)
            else:
                r, g, b = (c >> 16) & 255, (c >> 8) & 255, c & 255
                line += bytes([b, g, r, 255])
        colour += line
        mask += bits.to_bytes(stride, "big")
    return header + colour + mask


def write(name, px, hotspot=None):
    data = bitmap(px)
    n = len(px)
    kind = 2 if hotspot else 1
    planes, bits = hotspot if hotspot else (1, 32)
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, planes, bits, len(data), 6 + 16)
    extension = ".cur" if hotspot else ".ico"
    with open(os.path.join(OUT, name + extension), "wb") as f:
        f.write(directory + entry + data)


os.makedirs(OUT, exist_ok=True)

# Frame icons: a framed tile in the editor's colour with a mark of its own.
tiles = [0x404040, 0xE0E0E0, 0x00A000, 0x2060C0, 0xC0C0C0, 0xC040C0, 0x40A0A0, 0xC08000, 0x101040, 0x8080FF]
for k, tile in enumerate(tiles):
    px = canvas(32)
    rect(px, 2, 2, 30, 30, tile)
    frame(px, 0x000000)
    if k == 1:                          # text: lines
        for y in range(8, 26, 4):
            rect(px, 6, y, 26 - (y % 8), y + 2, 0x000080)
    elif k == 2:                        # PCB: pads and a track
        disc(px, 9, 16, 4, 0xFFD700, 2)
        disc(px, 23, 16, 4, 0xFFD700, 2)
        rect(px, 12, 15, 20, 17, 0xFFD700)
    elif k == 3:                        # schematic: a zigzag
        for i in range(16):
            rect(px, 8 + i, 14 + (i % 4), 9 + i, 16 + (i % 4), 0xFFFFFF)
    elif k == 8:                        # astro: stars and a moon
        disc(px, 20, 12, 6, 0xFFFFA0)
        disc(px, 23, 10, 5, 0x101040)
        for x, y in [(8, 8), (11, 22), (24, 24), (6, 17)]:
            rect(px, x, y, x + 2, y + 2, 0xFFFFFF)
    else:                               # a disc in the tile's inverse colour
        disc(px, 16, 16, 8, tile ^ 0xFFFFFF)
    write("a%02d" % k, px)

# Lock and unlock.
for name, open_ in [("bLock", False), ("bUnlk", True)]:
    px = canvas(16)
    rect(px, 3, 7, 13, 15, 0xC0A000)
    disc(px, 8, 6 if not open_ else 4, 4, 0x606060, 3)
    rect(px, 3, 7, 13, 15, 0xC0A000)
    rect(px, 7, 9, 9, 13, 0x000000)
    write(name, px)

# Autoguider relay icons: row = direction (north, south, east, west),
# column = state (off, on, fault).
states = [0x808080, 0x00C000, 0xC00000]
for row in range(4):
    for column in range(3):
        px = canvas(16)
        disc(px, 8, 8, 7, states[column])
        if row < 2:
            rect(px, 7, 2 if row == 0 else 8, 9, 8 if row == 0 else 14, 0xFFFFFF)
        else:
            rect(px, 8 if row == 2 else 2, 7, 14 if row == 2 else 8, 9, 0xFFFFFF)
        write("pba%d%d" % (row, column), px)

# Up one folder: a folder with an arrow.
px = canvas(16)
rect(px, 1, 4, 15, 14, 0xE0C040)
rect(px, 1, 2, 7, 4, 0xE0C040)
rect(px, 7, 6, 9, 12, 0x000000)
rect(px, 5, 8, 11, 9, 0x000000)
write("bUpDir", px)

# Component row icons of the Edit Components list: "C" and the row's code,
# the code's letters in a 3 x 5 pixel font on a tile coloured by kind
# (symbols, transistors, parts).
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "F": ["111", "100", "110", "100", "100"], "G": ["011", "100", "101", "101", "011"],
    "H": ["101", "101", "111", "101", "101"], "I": ["111", "010", "010", "010", "111"],
    "J": ["001", "001", "001", "101", "010"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "N": ["101", "111", "111", "111", "101"],
    "O": ["010", "101", "101", "101", "010"], "P": ["110", "101", "110", "100", "100"],
    "Q": ["010", "101", "101", "110", "011"], "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"], "X": ["101", "101", "010", "101", "101"],
    "Z": ["111", "001", "010", "100", "111"],
}
ROW_CODES = ["AHD", "BOX", "BUS", "DIM", "DTD", "GND", "PWR", "SIG", "TTL", "NCH", "NPN", "PCH", "PNP",
             "C", "D", "F", "H", "J", "L", "P", "Q", "R", "T", "U", "V", "X", "Z"]
for index, code in enumerate(ROW_CODES):
    px = canvas(16)
    tile = 0x2060C0 if index < 9 else 0xC06000 if index < 13 else 0x008040
    rect(px, 0, 1, 16, 15, tile)
    frame(px, None)
    scale = 2 if len(code) == 1 else 1
    width = len(code) * 4 * scale - scale
    x0, y0 = (16 - width) // 2, (16 - 5 * scale) // 2
    for n, letter in enumerate(code):
        for gy, bits in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(bits):
                if bit == "1":
                    x, y = x0 + (4 * n + gx) * scale, y0 + gy * scale
                    rect(px, x, y, x + scale, y + scale, 0xFFFFFF)
    write("C" + code, px)

# Cursors: a pointing hand, a dragging fist, and an empty cursor.
px = canvas(32)
rect(px, 12, 2, 16, 14, 0xFFFFFF)
rect(px, 8, 12, 24, 26, 0xFFFFFF)
frame_colour = 0x000000
for y in range(2, 26):
    for x in range(8, 24):
        if px[y][x] is not None and any(
                not (0 <= yy < 32 and 0 <= xx < 32) or px[yy][xx] is None
                for yy, xx in [(y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)]):
            px[y][x] = frame_colour
write("Hand", px, hotspot=(14, 2))
px = canvas(32)
rect(px, 8, 8, 24, 24, 0xFFFFFF)
frame(px, None)
for x in range(8, 24):
    px[8][x] = px[23][x] = 0
for y in range(8, 24):
    px[y][8] = px[y][23] = 0
write("Drag", px, hotspot=(16, 16))
write("Null", canvas(32), hotspot=(0, 0))
