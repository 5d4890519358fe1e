#!/usr/bin/env python3
"""Random pairs of copper shapes with their distance, measured by shapely,
for the contact tests (tests/nets/contact_test.cpp). One case a line:

    <test> | <shape A> | <shape B> | <clearance> | <distance>

Shapes: "seg x1 y1 x2 y2 width", "pad type cx cy sizex sizey rotation",
"poly x y x y ...", "arc cx cy radius start sweep width" (angles in turns).
A distance is that of the copper: of the centre lines less the half widths,
0 when one shape overlaps or contains the other. Arcs are measured as
polylines of 4096 chords a turn, so their distances are short by at most
radius * 3e-7."""
import math
import random
import sys

from shapely.geometry import LineString, Point, Polygon

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
count = int(sys.argv[2]) if len(sys.argv) > 2 else 400


def u(a, b):
    return rng.uniform(a, b)


def segment():
    x, y = u(-1, 1), u(-1, 1)
    return ("seg", [x, y, x + u(-1.5, 1.5), y + u(-1.5, 1.5), rng.choice([0.0, u(0, 0.3)])])


def pad():
    kind = rng.choice([1, 2, 3, 5, 6])
    sx = u(0.05, 1.2)
    sy = sx if kind == 3 or rng.random() < 0.2 else u(0.05, 1.2)
    return ("pad", [kind, u(-1, 1), u(-1, 1), sx, sy, rng.choice([0.0, u(0, 0.25)])])


def polygon():
    # A star-shaped outline around a centre: simple, often not convex.
    cx, cy, n = u(-1, 1), u(-1, 1), rng.randint(3, 7)
    angles = sorted(u(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        r = u(0.1, 1.0)
        pts += [cx + r * math.cos(a), cy + r * math.sin(a)]
    return ("poly", pts)


def arc():
    r = u(0.3, 1.2)
    return ("arc", [u(-1, 1), u(-1, 1), r, u(0, 1), rng.choice([0.0, u(0.05, 0.95)]), u(0, min(0.3, r / 2))])


def geometry(shape):
    """The centre geometry and the radius grown around it."""
    kind, p = shape
    if kind == "seg":
        return LineString([(p[0], p[1]), (p[2], p[3])]), p[4] / 2
    if kind == "poly":
        return Polygon(list(zip(p[0::2], p[1::2]))), 0.0
    if kind == "arc":
        cx, cy, r, start, sweep = p[0], p[1], p[2], p[3], p[4]
        if sweep == 0:
            sweep = 1.0
        n = max(8, int(4096 * sweep))
        pts = [(cx + r * math.cos(2 * math.pi * (start + sweep * i / n)),
                cy + r * math.sin(2 * math.pi * (start + sweep * i / n))) for i in range(n + 1)]
        return LineString(pts), p[5] / 2
    ptype, cx, cy, sx, sy, rot = p
    hx, hy = sx / 2, sy / 2
    c, s = math.cos(2 * math.pi * rot), math.sin(2 * math.pi * rot)

    def place(x, y):
        return (cx + x * c - y * s, cy + x * s + y * c)

    if ptype & 3 == 2:
        return Polygon([place(-hx, -hy), place(hx, -hy), place(hx, hy), place(-hx, hy)]), 0.0
    m = min(hx, hy)
    if hx == hy:
        return Point(cx, cy), m
    ux, uy = (hx - hy, 0.0) if hx > hy else (0.0, hy - hx)
    return LineString([place(-ux, -uy), place(ux, uy)]), m


PAIRS = [
    ("LinesTouch", segment, segment),
    ("LineTouchesPad", segment, pad),
    ("PadsTouch", pad, pad),
    ("LineTouchesPolygon", segment, polygon),
    ("PolygonsTouch", polygon, polygon),
    ("PolygonTouchesPad", polygon, pad),
    ("LineTouchesArc", segment, arc),
    ("ArcTouchesPad", arc, pad),
    ("ArcsTouch", arc, arc),
    ("PolygonTouchesArc", polygon, arc),
]


def text(shape):
    return shape[0] + " " + " ".join(repr(float(v)) for v in shape[1])


for name, make_a, make_b in PAIRS:
    for _ in range(count):
        a, b = make_a(), make_b()
        ga, ra = geometry(a)
        gb, rb = geometry(b)
        distance = max(0.0, ga.distance(gb) - ra - rb)
        clearance = u(0.001, 0.3)
        print(f"{name} | {text(a)} | {text(b)} | {clearance!r} | {distance!r}")
