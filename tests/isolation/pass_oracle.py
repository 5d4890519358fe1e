#!/usr/bin/env python3
"""Measures an isolation pass against shapely (tests/isolation/reference_test.cpp).

Reads a board file: copper shapes ("seg x1 y1 x2 y2 width", "pad type cx cy
sizex sizey rotation", "arc cx cy radius start sweep width", "poly width x y
x y ..."; angles in turns), the offset ("offset d" = tool/2 + clearance), the
tool ("tool t") and the pass as made ("line x1 y1 x2 y2", "arc cx cy r start
sweep"). Prints three numbers: the largest distance of a point of the pass
from the boundary of the copper grown by d, the largest distance of a point
of that boundary from the pass, and the area where the tool swept over copper.
"""
import math
import sys

from shapely.geometry import LineString, MultiLineString, Point, Polygon, box
from shapely.ops import unary_union
from shapely import affinity

RES = 256


def arc_points(cx, cy, r, start, sweep, step=5e-4):
    if sweep <= 0:
        sweep += 1
    n = max(8, int(r * sweep * 2 * math.pi / step))
    return [(cx + r * math.cos(2 * math.pi * (start + sweep * k / n)),
             cy + r * math.sin(2 * math.pi * (start + sweep * k / n))) for k in range(n + 1)]


def copper_shape(words, grow=0.0):
    """The shape grown by `grow` (0: the copper itself), built in one buffer."""
    kind, v = words[0], [float(w) for w in words[1:]]
    if kind == "seg":
        return LineString([(v[0], v[1]), (v[2], v[3])]).buffer(v[4] / 2 + grow, resolution=RES)
    if kind == "arc":
        return LineString(arc_points(*v[:5])).buffer(v[5] / 2 + grow, resolution=RES)
    if kind == "poly":
        pts = list(zip(v[1::2], v[2::2]))
        return Polygon(pts).buffer(v[0] / 2 + grow, resolution=RES) if v[0] + grow > 0 else Polygon(pts)
    if kind == "pad":
        t, cx, cy, sx, sy, rot = int(v[0]), v[1], v[2], v[3], v[4], v[5]
        if t & 3 == 2:
            s = box(cx - sx / 2, cy - sy / 2, cx + sx / 2, cy + sy / 2)
        elif sx == sy:
            return Point(cx, cy).buffer(sx / 2 + grow, resolution=RES)
        elif sx > sy:
            s = LineString([(cx - (sx - sy) / 2, cy), (cx + (sx - sy) / 2, cy)]).buffer(sy / 2 + grow, resolution=RES)
        else:
            s = LineString([(cx, cy - (sy - sx) / 2), (cx, cy + (sy - sx) / 2)]).buffer(sx / 2 + grow, resolution=RES)
        if t & 3 == 2 and grow > 0:
            s = s.buffer(grow, resolution=RES)
        return affinity.rotate(s, rot * 360, origin=(cx, cy))
    raise ValueError(kind)


def main():
    shapes, made, d, tool = [], [], 0.0, 0.0
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "offset":
            d = float(w[1])
        elif w[0] == "tool":
            tool = float(w[1])
        elif w[0] == "line":
            made.append([tuple(map(float, w[1:3])), tuple(map(float, w[3:5]))])
        elif w[0] == "made-arc":
            made.append(arc_points(*map(float, w[1:6])))
        else:
            shapes.append(w)
    # Growing distributes over the union: each shape is grown on its own,
    # which keeps the buffer of a union's small concave corners out of it.
    metal = unary_union([copper_shape(w) for w in shapes])
    expected = unary_union([copper_shape(w, d) for w in shapes]).boundary
    path = MultiLineString(made)
    ours = [Point(p) for part in made for p in densify(part)]
    theirs = [Point(p) for p in densify_geom(expected)]
    a = max(expected.distance(p) for p in ours)
    b = max(path.distance(p) for p in theirs)
    swept = path.buffer(tool / 2, resolution=RES).intersection(metal).area
    print(f"{a:.9f} {b:.9f} {swept:.12f}")


def densify(points, step=1e-3):
    out = []
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        n = max(1, int(math.hypot(x2 - x1, y2 - y1) / step))
        out += [(x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n) for k in range(n)]
    out.append(points[-1])
    return out


def densify_geom(g):
    parts = getattr(g, "geoms", [g])
    out = []
    for part in parts:
        out += densify(list(part.coords))
    return out


if __name__ == "__main__":
    main()
