#!/usr/bin/env python3
"""Measures every isolation pass against pyclipper's offsets (tests/isolation/reference_test.cpp).

Reads a board file: the copper shapes as tests/isolation/pass_oracle.py
reads them, each pass ("pass n d": pass n lies at distance d from the
copper) and what the run made ("line n x1 y1 x2 y2", "made-arc n cx cy r
start sweep", n the pass). The copper is joined by shapely and grown by
Clipper's round offset, which shares no code with shapely's buffer. Prints
one line a pass: n, the largest distance of a point of the pass from the
offset's boundary, and the largest distance of a point of that boundary
from the pass.
"""
import sys

import pyclipper
from shapely.geometry import LineString, MultiLineString, Point
from shapely.geometry.polygon import orient
from shapely.ops import unary_union

from pass_oracle import arc_points, copper_shape, densify

SCALE = 1e8


def rings(shape):
    for polygon in getattr(shape, "geoms", [shape]):
        polygon = orient(polygon, 1.0)
        yield list(polygon.exterior.coords)[:-1]
        for hole in polygon.interiors:
            yield list(hole.coords)[:-1]


def main():
    shapes, passes, made = [], {}, {}
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "pass":
            passes[int(w[1])] = float(w[2])
        elif w[0] == "line":
            v = list(map(float, w[2:6]))
            made.setdefault(int(w[1]), []).append([(v[0], v[1]), (v[2], v[3])])
        elif w[0] == "made-arc":
            made.setdefault(int(w[1]), []).append(arc_points(*map(float, w[2:7])))
        else:
            shapes.append(w)
    metal = unary_union([copper_shape(w) for w in shapes])
    paths = [[(round(x * SCALE), round(y * SCALE)) for x, y in ring] for ring in rings(metal)]
    for n, d in sorted(passes.items()):
        offset = pyclipper.PyclipperOffset()
        offset.ArcTolerance = 1e-7 * SCALE
        offset.AddPaths(paths, pyclipper.JT_ROUND, pyclipper.ET_CLOSEDPOLYGON)
        grown = offset.Execute(d * SCALE)
        boundary = MultiLineString([[(x / SCALE, y / SCALE) for x, y in p + p[:1]] for p in grown])
        path = MultiLineString(made.get(n, []))
        if path.is_empty:
            print(f"{n} 1 1")
            continue
        a = max(boundary.distance(Point(p)) for part in made[n] for p in densify(part))
        b = max(path.distance(Point(p)) for part in boundary.geoms for p in densify(list(part.coords)))
        print(f"{n} {a:.9f} {b:.9f}")


if __name__ == "__main__":
    main()
