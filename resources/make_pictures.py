#!/usr/bin/env python3
"""Writes render/picturedata.cpp: the word tables of the nine built-in pictures.

Each picture is a list of drawing records in thousandths of an inch on a
6 x 4 inch sheet. Record header word: colour index in bits 0-3, kind in bits
4-6 (1 line or filled rectangle, 2 arc, 4 text), parameter p in bits 8-15.
Texts are stored scrambled: each character XOR the character before it, the
first XOR the start key (kPictureTextKey in render/pictures.h).

Run from the repository root: python3 resources/make_pictures.py
"""

KEY = 0x5A
LINE, ARC, TEXT = 1, 2, 4


def header(kind, colour, p):
    return colour | (kind << 4) | (p << 8)


def line(colour, width, x1, y1, x2, y2):
    return [header(LINE, colour, width), x1, y1, x2, y2]


def rect(colour, x1, y1, x2, y2):
    return line(colour, 0, x1, y1, x2, y2)


def arc(colour, width, cx, cy, r, start=0, sweep=0):
    return [header(ARC, colour, width), cx, cy, r, (start << 8) | sweep]


def text(colour, p, x, y, s):
    data = s.encode("cp1252") + b"\0"
    if len(data) % 2:
        data += b"\0"
    words, previous = [], KEY
    for i in range(0, len(data), 2):
        pair = []
        for c in data[i:i + 2]:
            pair.append(c ^ previous)
            previous = c
        words.append(pair[0] | (pair[1] << 8))
    return [header(TEXT, colour, p), x, y] + words


def caption(s):
    return text(14, 28, 450, 3000, s)


# Picture 0, drawn over every editor's picture: the frame, the name and the
# two texts the PDF writer takes (version and owner).
common = (
    line(15, 30, 200, 200, 5800, 200) + line(15, 30, 5800, 200, 5800, 3800)
    + line(15, 30, 5800, 3800, 200, 3800) + line(15, 30, 200, 3800, 200, 200)
    + text(15, 55, 450, 3350, "Quorvanta")
    + text(4, 14, 3000, 560, "Version: Quorvanta 6.0")
    + text(4, 11, 3000, 330, "Licensed to the Quorvanta user")
)

pictures = [common]

# 1 text editor: lines of text as bars, a caret.
p = caption("Text Editor")
for i, width in enumerate([3600, 2800, 4200, 1900, 3300, 2500]):
    y = 2600 - i * 280
    p += rect(8 if i % 2 else 1, 600 + (i % 3) * 200, y, 600 + (i % 3) * 200 + width, y + 140)
p += line(12, 20, 4900, 1100, 4900, 2800)
pictures.append(p)

# 2 PCB: a green board, copper tracks, round pads and a chip.
p = caption("PCB Editor")
p += rect(2, 700, 900, 5300, 2800)
p += rect(0, 2400, 1500, 3600, 2200)
for i in range(6):
    p += arc(6, 40, 2500 + i * 220, 1380, 60) + arc(6, 40, 2500 + i * 220, 2320, 60)
p += line(6, 60, 1000, 1200, 2500, 1380) + line(6, 60, 1000, 2500, 2500, 2320)
p += line(6, 60, 3600, 1380, 5000, 1200) + line(6, 60, 3600, 2320, 5000, 2600)
p += arc(14, 80, 1000, 1200, 90) + arc(14, 80, 1000, 2500, 90)
p += arc(14, 80, 5000, 1200, 90) + arc(14, 80, 5000, 2600, 90)
pictures.append(p)

# 3 schematic: a resistor, a capacitor and a ground between two wires.
p = caption("Schematic Editor")
p += line(15, 25, 800, 2000, 1800, 2000)
zig = [(1800, 2000), (1900, 2200), (2100, 1800), (2300, 2200), (2500, 1800), (2700, 2200), (2800, 2000)]
for (a, b), (c, d) in zip(zig, zig[1:]):
    p += line(12, 25, a, b, c, d)
p += line(15, 25, 2800, 2000, 3800, 2000)
p += line(11, 40, 3800, 1700, 3800, 2300) + line(11, 40, 3950, 1700, 3950, 2300)
p += line(15, 25, 3950, 2000, 4700, 2000) + line(15, 25, 4700, 2000, 4700, 1500)
p += line(15, 25, 4450, 1500, 4950, 1500) + line(15, 25, 4550, 1400, 4850, 1400)
p += line(15, 25, 4650, 1300, 4750, 1300)
p += arc(10, 30, 800, 2000, 70)
pictures.append(p)

# 4 drawing: a circle, a half circle, a triangle and a filled square.
p = caption("Drawing Editor")
p += arc(9, 40, 1500, 1900, 600) + arc(13, 40, 3000, 1600, 500, 0, 128)
p += line(10, 40, 3800, 1200, 5000, 1200) + line(10, 40, 5000, 1200, 4400, 2500)
p += line(10, 40, 4400, 2500, 3800, 1200)
p += rect(5, 2600, 2100, 3300, 2700)
pictures.append(p)

# 5 embroidery: a flower of arcs and a stitched stem.
p = caption("Embroidery Editor")
for i in range(8):
    p += arc(13, 30, 3000, 2000, 500, i * 32, 96)
p += arc(14, 60, 3000, 2000, 150)
for i in range(8):
    p += line(2, 20, 3000 + (i % 2) * 80, 1500 - i * 80, 3000 + ((i + 1) % 2) * 80, 1420 - i * 80)
pictures.append(p)

# 6 GIS map: coast outline, a lake and a road.
p = caption("GIS Map Editor")
coast = [(700, 1000), (1500, 1300), (2100, 1100), (3000, 1600), (3900, 1400), (4800, 1900), (5300, 1700),
         (5300, 2800), (700, 2800), (700, 1000)]
for (a, b), (c, d) in zip(coast, coast[1:]):
    p += line(2, 35, a, b, c, d)
p += arc(9, 60, 2500, 2200, 250)
p += line(12, 50, 1000, 2600, 4800, 2300)
pictures.append(p)

# 7 pixel editor: a block of coloured pixels.
p = caption("Pixel Editor")
for row in range(5):
    for column in range(9):
        x, y = 1200 + column * 400, 900 + row * 380
        p += rect((row * 9 + column) % 15 + 1, x, y, x + 360, y + 340)
pictures.append(p)

# 8 astro imaging: stars and a crescent moon.
p = caption("Astro Imaging")
for x, y, r in [(900, 1200, 40), (1700, 2300, 60), (2600, 1500, 30), (3300, 2600, 45), (4100, 1100, 35),
                (1400, 1700, 25), (2200, 2700, 30), (3800, 1900, 20)]:
    p += arc(15, 30, x, y, r)
p += arc(14, 120, 4600, 2200, 450, 64, 128)
pictures.append(p)

out = ["// The word tables of the built-in pictures. Made by resources/make_pictures.py;",
       "// change the script and run it again rather than editing the numbers.",
       '#include "render/pictures.h"', "", "namespace {", ""]
for k, table in enumerate(pictures):
    table = table + [0]
    out.append("const uint16_t kPicture%d[] = {" % k)
    for i in range(0, len(table), 12):
        out.append("    " + ", ".join("0x%04X" % w for w in table[i:i + 12]) + ",")
    out.append("};")
    out.append("")
out.append("}  // namespace")
out.append("")
out.append("const uint16_t* const kBuiltInPictureTables[kBuiltInPictureCount] = {")
out.append("    " + ", ".join("kPicture%d" % k for k in range(9)) + ",")
out.append("};")
out.append("const size_t kBuiltInPictureTableSizes[kBuiltInPictureCount] = {")
out.append("    " + ", ".join("sizeof kPicture%d / 2" % k for k in range(9)) + ",")
out.append("};")
open("render/picturedata.cpp", "w").write("\n".join(out) + "\n")
