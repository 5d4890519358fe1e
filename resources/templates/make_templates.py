#!/usr/bin/env python3
"""Writes the templates of new documents into resources/templates/.

A template is a native data file: its head names the kind ("File Type:"),
its records set units, grids, display, print set-up, layers and libraries,
and a sheet template draws the border of its paper size.

Run from the repository root: python3 resources/templates/make_templates.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = {"A": (11, 8.5), "B": (17, 11), "C": (22, 17), "D": (34, 22)}
DISPLAY = ("Display:: DrawModes:00030607 DotSpacing:.1 DotColor:FFFFFF BackgroundColor:000000 "
           "HighlightColor:FFFFFF AttentionColor:FFFF00")
UNITS = 'Units:: Default:1.000000" Table:25.4mm,2.54cm,1/1000"'

PCB_LAYERS = [
    "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Border",
    "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk",
    "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top",
    "Layer:: Type:10 Screen:+0000FF Print:-000000 Name:Bottom",
    "Layer:: Type:1 Screen:+00AA00 Print:-000000 Name:TopMask",
    "Layer:: Type:9 Screen:+00AAAA Print:-000000 Name:BottomMask",
    "Layer:: Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest",
]
SCH_LAYERS = [
    "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Border",
    "Layer:: Type:4 Screen:+00FFFF Print:-000000 Name:Symbols",
    "Layer:: Type:6 Screen:+FFFFFF Print:-000000 Name:Schematic",
    "Layer:: Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest",
]
DWG_LAYERS = [
    "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Border",
    "Layer:: Type:7 Screen:+00FFFF Print:-000000 Name:Drawing",
]
PCB_LIBRARIES = ["THD.LIB", "SMD.LIB", "PCB.LIB"]
SCH_LIBRARIES = ["TTL.LIB", "ECL.LIB", "CMOS.LIB", "PLD.LIB", "MICRO.LIB", "MEMORY.LIB", "ANALOG.LIB",
                 "DISCRETE.LIB", "SCH.LIB", "THD.LIB/p", "SMD.LIB/p"]


def write(name, kind, records):
    lines = ["Contents: Quorvanta Version 6.0 Data File.", "", "File Name: " + name, "File Type: " + kind, ""]
    lines += records
    lines += ["", "END OF FILE"]
    with open(os.path.join(HERE, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def border(width, height):
    corners = [(0, 0), (width, 0), (width, height), (0, height), (0, 0)]
    return ['Line:: Layer:"Border" Width:.01" Vertices:%g,%g;%g,%g' % (a + b)
            for a, b in zip(corners, corners[1:])]


for letter, (width, height) in SIZES.items():
    for extension, kind, grid, layers, libraries in [
            ("pcb", "PCB", '.025"', PCB_LAYERS, PCB_LIBRARIES),
            ("sch", "Schematic", '.1"', SCH_LAYERS, SCH_LIBRARIES),
            ("dwg", "Graphics", '.05"', DWG_LAYERS, [])]:
        scaling = "1"
        if extension == "dwg":
            scaling = {"A": "1", "B": ".625", "C": ".5", "D": ".3125"}[letter]
        records = [UNITS, 'Gridsnaps:: Current:%s Index:0 Table:.025",.05",.1",1mm' % grid, DISPLAY,
                   "Print:: Flags:47,0,24 Scaling:%s Bounds:0,0;0,0" % scaling]
        records += layers
        records += ["Library:: Name:" + name for name in libraries]
        records += [""] + border(width, height)
        write("Size_%s.%s" % (letter, extension), kind, records)

write("Empty.soe", "Embroidery", [UNITS,
                                  'Gridsnaps:: Current:.1mm Index:0 Table:.1mm,.5mm,1mm', DISPLAY,
                                  "Print:: Flags:3,0,24 Scaling:1 Bounds:0,0;0,0",
                                  "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Stitches"])
write("Empty.gis", "GIS Map", [UNITS, 'Gridsnaps:: Current:1" Index:0 Table:1",10",100"', DISPLAY,
                               "Print:: Flags:3,0 Color:24 Scaling:.5 Bounds:0,0;0,0",
                               "Layer:: Type:7 Screen:+00FF00 Print:-000000 Name:Map"])
write("Empty.pix", "Pixel Array", [UNITS, 'Gridsnaps:: Current:.01" Index:0 Table:.01",.1"', DISPLAY,
                                   "Print:: Flags:35,0 Color:24 Scaling:1 Bounds:0,0;0,0",
                                   "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Pixels"])
write("Empty.zuv", "Pixel Array", [UNITS, 'Gridsnaps:: Current:.01" Index:0 Table:.01",.1"', DISPLAY,
                                   "Print:: Flags:37,0 Color:24 Scaling:1 Bounds:0,0;0,0",
                                   "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Pixels"])
