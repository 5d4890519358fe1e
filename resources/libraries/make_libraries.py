#!/usr/bin/env python3
"""Writes the built-in component libraries into resources/libraries/.

Each is a small source library of the program's library text format: the
banner, the alias block, a symbol block where one is used, the title line
and a few groups of entries. Schematic entries draw a generated box or a
symbol; PCB entries carry their pads and outline as data-format records.

Run from the repository root: python3 resources/libraries/make_libraries.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BANNER = ["TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE", "", "74LS*=74*", "*=*", ""]
NAND = ["$NAND", "1 ST .01 0 -.2 .15 -.2", "1 ST .01 0 .2 .15 .2", "1 ST .01 0 -.2 0 .2",
        "2 ST .01 .15 0 .2 -.25 .5 0 0", ""]


def box(name, description, pins, package, prefix="U?"):
    left = [p for p in pins if p[0] == "L"]
    right = [p for p in pins if p[0] == "R"]
    height = max(len(left), len(right)) * .1 + .1
    lines = ["%s,%s" % (name, description),
             "$,-.3,-%g,.3,%g,0,%s,,,%s" % (height / 2, height / 2, prefix, package)]
    lines += ["%s%g\t%s\t%s" % (side, offset, pin, number) for side, offset, pin, number in pins]
    return lines + [""]


def gates(name, description):
    return ["%s,%s" % (name, description), "$NAND,-.2,-.2,.3,.2,0,U?d,,,DIP14",
            "L-.1\tA\t1\t4\t9\t12", "L.1\tB\t2\t5\t10\t13", "R0'\tY\t3\t6\t8\t11", ""]


def two_pad(name, description, pitch, prefix, size, hole=None):
    half = pitch / 2
    pad = 'Type:T1' if hole else 'Type:S1'
    drill = ' Hole:%s"' % hole if hole else ""
    return ["%s,%s" % (name, description), "$$,-%g,-.05,%g,.05,0,%s,?" % (half + .05, half + .05, prefix),
            'Pad:: %s Center:-%g,0 Size:%s"%s Pin:1' % (pad, half, size, drill),
            'Pad:: %s Center:%g,0 Size:%s"%s Pin:2' % (pad, half, size, drill),
            'Line:: Layer:"Silk" Width:.01" Vertices:-%g,.05;%g,.05' % (half - .05, half - .05), ""]


def dip(pins, wide=.3):
    rows = pins // 2
    lines = ["DIP%d,Dual in-line package %d pins" % (pins, pins),
             "$$,-.05,-.05,%g,%g,0,U?,*" % ((rows - 1) * .1 + .05, wide + .05)]
    for i in range(rows):
        lines.append('Pad:: Type:T1 Center:%g,0 Size:.06" Hole:.032" Pin:%d' % (i * .1, i + 1))
        lines.append('Pad:: Type:T1 Center:%g,%g Size:.06" Hole:.032" Pin:%d' % (i * .1, wide, pins - i))
    return lines + [""]


def library(title, groups, symbols=()):
    lines = list(BANNER)
    for symbol in symbols:
        lines += symbol
    lines += [",*** " + title]
    for group, entries in groups:
        lines += [",", ",--- " + group]
        for entry in entries:
            lines += entry
    return lines


LIBS = {
    "Analog.lib": library("ANALOG SCHEMATIC LIBRARY", [
        ("Operational amplifiers", [box("LM358", "Dual operational amplifier",
                                        [("L", .05, "IN+", 3), ("L", -.05, "IN-", 2), ("R", 0, "OUT", 1)], "DIP8")]),
        ("Regulators", [box("LM7805", "5 volt regulator", [("L", 0, "IN", 1), ("R", 0, "OUT", 3)], "TO220")])]),
    "Cmos.lib": library("CMOS SCHEMATIC LIBRARY", [("Gates", [gates("4011", "Quad 2-input NAND gate")])],
                        [NAND]),
    "Discrete.lib": library("DISCRETE COMPONENTS", [
        ("Resistors", [["R,Resistor", "$$,-.02,-.2,.02,.2,0,R?,?ohms,,R*",
                        'Line:: Layer:"Symbols" Width:.01" Vertices:0,-.2;0,.2', ""]]),
        ("Capacitors", [["C,Capacitor", "$$,-.1,-.1,.1,.1,0,C?,?,,C*",
                         'Line:: Layer:"Symbols" Width:.01" Vertices:-.1,.02;.1,.02',
                         'Line:: Layer:"Symbols" Width:.01" Vertices:-.1,-.02;.1,-.02', ""]])]),
    "Ecl.lib": library("ECL SCHEMATIC LIBRARY", [("Gates", [box("10102", "Quad 2-input NOR gate",
                                                             [("L", .05, "A", 4), ("L", -.05, "B", 5),
                                                              ("R", 0, "Y", 2)], "DIP16")])]),
    "Memory.lib": library("MEMORY SCHEMATIC LIBRARY", [("Static RAM", [box("6116", "2K x 8 static RAM",
                                                                         [("L", .1, "A0", 8), ("L", 0, "CE", 18),
                                                                          ("R", 0, "D0", 9)], "DIP24")])]),
    "Micro.lib": library("MICROPROCESSOR SCHEMATIC LIBRARY", [("Controllers", [box("8051", "8-bit microcontroller",
                                                                                 [("L", .1, "RST", 9), ("L", 0, "XTAL1", 19),
                                                                                  ("R", 0, "P1.0", 1)], "DIP40")])]),
    "Pld.lib": library("PLD SCHEMATIC LIBRARY", []) + box("22V10", "Programmable logic device",
                                                          [("L", 0, "CLK", 1), ("R", 0, "IO0", 23)], "DIP24"),
    "Smd.lib": library("SURFACE MOUNT PCB LIBRARY", [("Chip resistors", [two_pad("R0805", "0805 chip", .08, "R?", .05)]),
                                                     ("Chip capacitors", [two_pad("C1206", "1206 chip", .12, "C?", .06)])]),
    "Thd.lib": library("THROUGH-HOLE PCB LIBRARY", [("Resistors", [two_pad("R400", "Axial resistor, 0.4 inch", .4, "R?", .06, .032)]),
                                                    ("Integrated circuits", [dip(8), dip(14)])]),
    "Ttl.lib": library("TTL SCHEMATIC LIBRARY", [("Gates", [gates("7400", "Quad 2-input NAND gate")]),
                                                 ("Counters", [box("74161", "Synchronous 4-bit counter",
                                                                   [("L", .1, "CLK", 2), ("L", 0, "CLR", 1),
                                                                    ("R", 0, "QA", 14)], "DIP16")])], [NAND]),
}

for name, lines in LIBS.items():
    with open(os.path.join(HERE, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
