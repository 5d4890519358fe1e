#!/usr/bin/env python3
"""Converts the copper of a KiCad board (.kicad_pcb, version 6 form) to a
native text document, for the net scan's outside checks
(tests/nets/kicadnets_test.cpp):

    kicad_to_native.py board.kicad_pcb out.txt

Layers: a Silk layer, then the copper layers in KiCad's order ("F.Cu",
"In1.Cu", ..., "B.Cu"). Footprints become Components (named by reference)
with their pads: thru pads (circle and oval "T1", rect, roundrect and
trapezoid "T2") on F.Cu, surface pads ("S1", "S2") on their copper layer,
a custom pad's anchor as such a pad and its polygons as Fills; holes
without copper are left out. Tracks become Lines, track arcs Arcs, vias
round thru vias ("T3"), the filled polygons of zones Fills of style 0.
Each copper item carries its KiCad net as the signal "K<number>" (none for
net 0). Millimetres become inches, y turns upwards, angles become turns."""
import math
import re
import sys

TOKEN = re.compile(r'\(|\)|"(?:[^"\\]|\\.)*"|[^\s()"]+')


def parse(text):
    """The S-expression as nested lists of strings."""
    stack = [[]]
    for token in TOKEN.findall(text):
        if token == "(":
            stack.append([])
        elif token == ")":
            done = stack.pop()
            stack[-1].append(done)
        elif token[0] == '"':
            stack[-1].append(token[1:-1].replace('\\"', '"').replace("\\\\", "\\"))
        else:
            stack[-1].append(token)
    return stack[0][0]


def children(node, name):
    return [c for c in node[1:] if isinstance(c, list) and c and c[0] == name]


def child(node, name):
    found = children(node, name)
    return found[0] if found else None


def inch(mm):
    return float(mm) / 25.4


def num(value):
    text = "%.6f" % value
    text = text.rstrip("0").rstrip(".")
    if text in ("", "-0"):
        text = "0"
    return text


def point(x_mm, y_mm):
    return num(inch(x_mm)) + "," + num(-inch(y_mm))


class Board:
    def __init__(self, root):
        self.root = root
        self.copper = []
        for layer in child(root, "layers")[1:]:
            if len(layer) >= 3 and layer[1].endswith(".Cu") and layer[2] in ("signal", "power", "mixed", "jumper"):
                self.copper.append(layer[1])
        self.lines = []

    def net(self, node):
        n = child(node, "net")
        if n is None or int(n[1]) == 0:
            return ""
        return " Signal:K" + n[1]

    def out(self, line):
        self.lines.append(line)

    def layer(self, name):
        return 'Layer:"%s"' % name

    def pad(self, footprint_at, pad):
        kind, shape = pad[2], pad[3]
        if kind == "np_thru_hole":
            return []
        fx, fy = float(footprint_at[1]), float(footprint_at[2])
        fa = float(footprint_at[3]) if len(footprint_at) > 3 else 0.0
        at = child(pad, "at")
        px, py = float(at[1]), float(at[2])
        angle = float(at[3]) if len(at) > 3 and at[3] != "locked" else 0.0
        r = math.radians(fa)
        # KiCad turns counterclockwise on a screen whose y runs downwards.
        x = fx + px * math.cos(r) + py * math.sin(r)
        y = fy - px * math.sin(r) + py * math.cos(r)
        size = child(pad, "size")
        sx, sy = float(size[1]), float(size[2])
        layers = child(pad, "layers")[1:]
        thru = kind == "thru_hole"
        if thru:
            copper = self.copper[0]
        else:
            on = [l for l in layers if l in self.copper]
            if not on:
                return []
            copper = on[0]
        anchor = shape
        if shape == "custom":
            options = child(pad, "options")
            a = child(options, "anchor") if options else None
            anchor = a[1] if a else "circle"
        rect = anchor in ("rect", "roundrect", "trapezoid")
        type_word = ("T" if thru else "S") + ("2" if rect else "1")
        drill = child(pad, "drill")
        hole = ""
        if thru and drill is not None:
            sizes = [float(v) for v in drill[1:] if re.match(r"^-?[\d.]+$", v)]
            if sizes:
                hole = ' Hole:%s"' % num(inch(min(sizes)))
        rotation = " Rotation:" + num(angle / 360.0) if angle % 360 else ""
        signal = self.net(pad)
        items = ['Pad:: %s Type:%s Center:%s Size:%s",%s"%s%s Pin:"%s"%s' % (
            self.layer(copper), type_word, point(x, y), num(inch(sx)), num(inch(sy)), hole, rotation,
            pad[1], signal)]
        if shape == "custom":
            prims = child(pad, "primitives")
            ra = math.radians(angle)
            for poly in children(prims, "gr_poly") if prims else []:
                pts = []
                for xy in child(poly, "pts")[1:]:
                    qx, qy = float(xy[1]), float(xy[2])
                    pts.append((x + qx * math.cos(ra) + qy * math.sin(ra), y - qx * math.sin(ra) + qy * math.cos(ra)))
                items.append(self.fill(copper, pts, signal))
        return [(x, y, max(sx, sy) / 2, item) for item in items]

    def fill(self, layer, pts, signal):
        xs = [inch(p[0]) for p in pts]
        ys = [-inch(p[1]) for p in pts]
        # A line holds 256 vertices; "FillMore::" lines carry the rest.
        chunks = [";".join(point(p[0], p[1]) for p in pts[i:i + 256]) for i in range(0, len(pts), 256)]
        return 'Fill:: %s Style:0 Width:0" Bounds:%s,%s;%s,%s Vertices:%s%s' % (
            self.layer(layer), num(min(xs)), num(min(ys)), num(max(xs)), num(max(ys)),
            ";\r\nFillMore:: Vertices:".join(chunks), signal)

    def convert(self, name):
        self.out("Contents: Tavrel Version 6.0 Data File.")
        self.out("")
        self.out("File Name: " + name)
        self.out("File Type: PCB")
        self.out("File Date: 01/01/23")
        self.out("File Time: 12:00 am")
        self.out("")
        self.out('Units:: Default:1.000000" Table:25.4mm')
        self.out("Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk")
        for i, layer in enumerate(self.copper):
            bottom = i > 0 and i == len(self.copper) - 1
            self.out("Layer:: Type:%d Screen:+FF0000 Print:-000000 Name:%s" % (10 if bottom else 2, layer))
        self.out("")
        for fp in children(self.root, "footprint"):
            at = child(fp, "at")
            placed = []
            for pad in children(fp, "pad"):
                placed.extend(self.pad(at, pad))
            if not placed:
                continue
            reference = ""
            for text in children(fp, "fp_text"):
                if text[1] == "reference":
                    reference = text[2]
            for prop in children(fp, "property"):
                if prop[1] == "Reference":
                    reference = prop[2]
            x1 = min(p[0] - p[2] for p in placed)
            x2 = max(p[0] + p[2] for p in placed)
            y1 = min(p[1] - p[2] for p in placed)
            y2 = max(p[1] + p[2] for p in placed)
            self.out('Component:: Bounds:%s;%s Name:"%s" P1:"%s"' % (
                point(x1, y2), point(x2, y1), fp[1].replace('"', "'"), reference.replace('"', "'")))
            for p in placed:
                self.out(p[3])
            self.out("EndComp:: InsertionPoint:" + point(float(at[1]), float(at[2])))
        for seg in children(self.root, "segment"):
            s, e = child(seg, "start"), child(seg, "end")
            self.out('Line:: %s Width:%s" Vertices:%s;%s%s' % (
                self.layer(child(seg, "layer")[1]), num(inch(child(seg, "width")[1])),
                point(float(s[1]), float(s[2])), point(float(e[1]), float(e[2])), self.net(seg)))
        for arc in children(self.root, "arc"):
            self.out(self.arc(arc))
        for via in children(self.root, "via"):
            at = child(via, "at")
            size = inch(child(via, "size")[1])
            drill = child(via, "drill")
            hole = ' Hole:%s"' % num(inch(drill[1])) if drill is not None else ""
            self.out('Pad:: %s Type:T3 Center:%s Size:%s"%s%s' % (
                self.layer(self.copper[0]), point(float(at[1]), float(at[2])), num(size), hole, self.net(via)))
        for zone in children(self.root, "zone"):
            signal = self.net(zone)
            for poly in children(zone, "filled_polygon"):
                layer = child(poly, "layer")[1]
                if layer not in self.copper:
                    continue
                pts = [(float(xy[1]), float(xy[2])) for xy in child(poly, "pts")[1:] if xy[0] == "xy"]
                if len(pts) >= 3:
                    self.out(self.fill(layer, pts, signal))
        return "\r\n".join(self.lines) + "\r\n"

    def arc(self, arc):
        (ax, ay), (mx, my), (bx, by) = [
            (inch(child(arc, k)[1]), -inch(child(arc, k)[2])) for k in ("start", "mid", "end")]
        d = 2 * (ax * (my - by) + mx * (by - ay) + bx * (ay - my))
        if abs(d) < 1e-15:
            return 'Line:: %s Width:%s" Vertices:%s,%s;%s,%s%s' % (
                self.layer(child(arc, "layer")[1]), num(inch(child(arc, "width")[1])),
                num(ax), num(ay), num(bx), num(by), self.net(arc))
        ux = ((ax * ax + ay * ay) * (my - by) + (mx * mx + my * my) * (by - ay) + (bx * bx + by * by) * (ay - my)) / d
        uy = ((ax * ax + ay * ay) * (bx - mx) + (mx * mx + my * my) * (ax - bx) + (bx * bx + by * by) * (mx - ax)) / d
        radius = math.hypot(ax - ux, ay - uy)
        start = math.atan2(ay - uy, ax - ux)
        middle = math.atan2(my - uy, mx - ux)
        end = math.atan2(by - uy, bx - ux)
        turn = 2 * math.pi
        sweep = (end - start) % turn
        if (middle - start) % turn > sweep:   # the arc runs the other way round
            start, sweep = end, turn - sweep
        return 'Arc:: %s Center:%s,%s Radius:%s" Width:%s" Angle:%s Sweep:%s%s' % (
            self.layer(child(arc, "layer")[1]), num(ux), num(uy), num(radius),
            num(inch(child(arc, "width")[1])), num((start % turn) / turn), num(sweep / turn), self.net(arc))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        root = parse(f.read())
    text = Board(root).convert(sys.argv[1].rsplit("/", 1)[-1])
    with open(sys.argv[2], "w", encoding="cp1252", errors="replace", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
