#!/usr/bin/env python3
"""Writes the ten built-in component libraries into resources/libraries/.

Each is a source library of the program's library text format: the banner,
the alias block, the symbol blocks it uses, the title line and its groups of
entries. Schematic entries draw a generated box (pins named in package order
from our own pin tables) or a gate symbol with one pin column per gate; PCB
entries carry their pads and outline as data-format records, made by the
same footprint rules as the footprint wizard.

Run from the repository root: python3 resources/libraries/make_libraries.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BANNER = ["TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE", "", "74LS*=74*", "74HC*=74*", "*=*", ""]
POWER_TOP = ("VCC", "VDD", "V+", "VCC1", "VCC2", "VPP")
POWER_BOTTOM = ("GND", "VSS", "VEE", "V-")


def num(value):
    """A number as the library text writes it: up to 4 decimals, no zero before the point."""
    text = ("%.4f" % value).rstrip("0").rstrip(".")
    if text.startswith("0."):
        text = text[1:]
    elif text.startswith("-0."):
        text = "-" + text[2:]
    return "0" if text in ("", "-0", "-") else text


# ---- Symbols drawn by ShapeLines (gates with one pin column per gate)

SYMBOLS = {
    "$AND": ["1 ST .01 -.1 -.15 .05 -.15", "1 ST .01 -.1 .15 .05 .15", "1 ST .01 -.1 -.15 -.1 .15",
             "2 ST .01 .05 0 .15 -90 180 0 0"],
    "$NAND": ["1 ST .01 -.1 -.15 .05 -.15", "1 ST .01 -.1 .15 .05 .15", "1 ST .01 -.1 -.15 -.1 .15",
              "2 ST .01 .05 0 .15 -90 180 0 0"],
    "$OR": ["2 ST .01 -.25 0 .18 -56 112 0 0", "2 ST .01 -.1 .3 .3 -90 60 0 0", "2 ST .01 -.1 -.3 .3 30 60 0 0"],
    "$NOR": ["2 ST .01 -.25 0 .18 -56 112 0 0", "2 ST .01 -.1 .3 .3 -90 60 0 0", "2 ST .01 -.1 -.3 .3 30 60 0 0"],
    "$XOR": ["2 ST .01 -.25 0 .18 -56 112 0 0", "2 ST .01 -.3 0 .18 -56 112 0 0", "2 ST .01 -.1 .3 .3 -90 60 0 0",
             "2 ST .01 -.1 -.3 .3 30 60 0 0"],
    "$INV": ["1 ST .01 -.1 -.1 -.1 .1", "1 ST .01 -.1 .1 .1 0", "1 ST .01 -.1 -.1 .1 0"],
    "$BUF": ["1 ST .01 -.1 -.1 -.1 .1", "1 ST .01 -.1 .1 .1 0", "1 ST .01 -.1 -.1 .1 0"],
    "$OPAMP": ["1 ST .01 -.2 -.25 -.2 .25", "1 ST .01 -.2 .25 .2 0", "1 ST .01 -.2 -.25 .2 0",
               "4 ST .05 -.17 .1 .05 0 1 0 -", "4 ST .05 -.17 -.1 .05 0 1 0 +", "1 BL 0 -.2 -.25 .2 .25",
               "1 BL 0 -.2 .25", "1 BL 0 .2 0"],
}
GATE_LETTERS = "abcdefghijklmnopqrstuvwxyz"


def symbol_blocks(names):
    lines = []
    for name in names:
        lines += [name] + SYMBOLS[name] + [""]
    return lines


def gate_entry(name, description, symbol, columns, package="DIP14", power=None):
    """A gate symbol entry: `columns` is [(side and offset with flags, pin name, [pin per gate])]."""
    gates = len(columns[0][2])
    lines = ["%s,%s" % (name, description),
             "%s,-.2,-.2,.3,.2,0,U?%s,,,%s" % (symbol, GATE_LETTERS[gates - 1] if gates > 1 else "", package)]
    for side, pin, numbers in columns:
        lines.append("%s\t%s\t%s" % (side, pin, "\t".join(str(n) for n in numbers)))
    return lines + [""]


def quad2(symbol, a, b, y, inverted):
    out = "R0'" if inverted else "R0"
    return lambda name, desc: gate_entry(name, desc, symbol, [("L-.1", "A", a), ("L.1", "B", b), (out, "Y", y)])


NAND_PINS = ([1, 4, 9, 12], [2, 5, 10, 13], [3, 6, 8, 11])
NOR_PINS = ([2, 5, 8, 11], [3, 6, 9, 12], [1, 4, 10, 13])


def hex1(symbol, inverted):
    out = "R0'" if inverted else "R0"
    return lambda name, desc: gate_entry(name, desc, symbol, [("L0", "A", [1, 3, 5, 9, 11, 13]),
                                                              (out, "Y", [2, 4, 6, 8, 10, 12])])


def multi_input(symbol, inputs, outputs, inverted):
    """Gates of several inputs: `inputs` is one list of pins per input, `outputs` one pin per gate."""
    out = "R0'" if inverted else "R0"
    count = len(inputs)
    columns = [("L%s" % num((count - 1) * .05 - i * .1), "I%d" % (i + 1), pins) for i, pins in enumerate(inputs)]
    return lambda name, desc: gate_entry(name, desc, symbol, columns + [(out, "Y", outputs)])


# ---- Generated boxes from a pin table in package order

def box(name, description, pins, package, prefix="U?", width=.6):
    """A generated box: pins[i] names pin i + 1; power pins go to the top and
    bottom, the first half of the others to the left, the rest to the right."""
    left, right, top, bottom = [], [], [], []
    signals = [(i + 1, p) for i, p in enumerate(pins) if p and p not in POWER_TOP + POWER_BOTTOM and p != "NC"]
    half = (len(signals) + 1) // 2
    for k, (number, pin) in enumerate(signals):
        (left if k < half else right).append((number, pin))
    right.reverse()
    for i, p in enumerate(pins):
        if p in POWER_TOP:
            top.append((i + 1, p))
        elif p in POWER_BOTTOM:
            bottom.append((i + 1, p))
    rows = max(len(left), len(right), 1)
    half_height = rows * .05 + .05
    x = width / 2
    lines = ["%s,%s" % (name, description),
             "$,-%s,-%s,%s,%s,0,%s,,,%s" % (num(x), num(half_height), num(x), num(half_height), prefix, package)]
    for column, side in ((left, "L"), (right, "R")):
        for k, (number, pin) in enumerate(column):
            offset = half_height - .1 - k * .1
            lines.append("%s%s\t%s\t%d" % (side, num(offset), pin.replace(" ", "_"), number))
    for group, side in ((top, "T"), (bottom, "B")):
        for k, (number, pin) in enumerate(group):
            offset = (k - (len(group) - 1) / 2) * .2
            lines.append("%s%s$\t%s\t%d" % (side, num(offset), pin, number))
    return lines + [""]


def dip_order(names, count):
    """A pin table of `count` pins from the names of pins 1 up."""
    table = list(names) + ["NC"] * (count - len(names))
    return table[:count]


def name_line(entry):
    """The entry with its description kept in one field: a "," in it would
    shift every later field of the NameLine."""
    name, _, description = entry[0].partition(",")
    return ["%s,%s" % (name, description.replace(", ", " - ").replace(",", " "))] + entry[1:]


def library(title, groups, symbols=(), loose=()):
    lines = list(BANNER) + symbol_blocks(symbols) + [",*** " + title]
    for group, entries in groups:
        lines += [",", ",--- " + group.replace(",", " -")]
        for entry in entries:
            lines += name_line(entry)
    if loose:
        lines += [","]
        for entry in loose:
            lines += name_line(entry)
    return lines


def variants(prefixes, number, make, description):
    return [make(prefix + number, description) for prefix in prefixes]


# ---- TTL: one group per function, one entry per logic family

TTL_FAMILIES = ["74", "74LS", "74HC", "74HCT", "74ALS", "74F"]


def ttl_box(pins, package):
    return lambda name, desc: box(name, desc, pins, package)


def ttl_functions():
    q = TTL_FAMILIES
    fn = []
    fn.append(("Quad 2-input NAND", "00", quad2("$NAND", *NAND_PINS, True), q))
    fn.append(("Quad 2-input NOR", "02", quad2("$NOR", *NOR_PINS, True), q))
    fn.append(("Quad 2-input NAND, open collector", "03", quad2("$NAND", *NAND_PINS, True), q))
    fn.append(("Hex inverter", "04", hex1("$INV", True), q))
    fn.append(("Hex inverter, open collector", "05", hex1("$INV", True), q))
    fn.append(("Quad 2-input AND", "08", quad2("$AND", *NAND_PINS, False), q))
    fn.append(("Quad 2-input AND, open collector", "09", quad2("$AND", *NAND_PINS, False), q))
    fn.append(("Triple 3-input NAND", "10", multi_input("$NAND", [[1, 3, 9], [2, 4, 10], [13, 5, 11]],
                                                        [12, 6, 8], True), q))
    fn.append(("Triple 3-input AND", "11", multi_input("$AND", [[1, 3, 9], [2, 4, 10], [13, 5, 11]],
                                                       [12, 6, 8], False), q))
    fn.append(("Hex Schmitt-trigger inverter", "14", hex1("$INV", True), q))
    fn.append(("Dual 4-input NAND", "20", multi_input("$NAND", [[1, 9], [2, 10], [4, 12], [5, 13]], [6, 8], True), q))
    fn.append(("Dual 4-input AND", "21", multi_input("$AND", [[1, 9], [2, 10], [4, 12], [5, 13]], [6, 8], False), q))
    fn.append(("Triple 3-input NOR", "27", multi_input("$NOR", [[1, 3, 9], [2, 4, 10], [13, 5, 11]],
                                                       [12, 6, 8], True), q))
    fn.append(("8-input NAND", "30", ttl_box(["A", "B", "C", "D", "E", "F", "GND", "Y", "NC", "NC", "G", "H",
                                              "NC", "VCC"], "DIP14"), q))
    fn.append(("Quad 2-input OR", "32", quad2("$OR", *NAND_PINS, False), q))
    fn.append(("Quad 2-input NAND buffer", "37", quad2("$NAND", *NAND_PINS, True), q))
    fn.append(("Quad 2-input NAND buffer, open collector", "38", quad2("$NAND", *NAND_PINS, True), q))
    fn.append(("BCD to decimal decoder", "42", ttl_box(["Q0", "Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "GND", "Q7", "Q8",
                                                       "Q9", "D", "C", "B", "A", "VCC"], "DIP16"), q[:4]))
    fn.append(("BCD to 7-segment decoder, open collector", "47", ttl_box(
        ["B", "C", "LT", "BI/RBO", "RBI", "D", "A", "GND", "e", "d", "c", "b", "a", "g", "f", "VCC"], "DIP16"), q[:5]))
    fn.append(("Dual D flip-flop with preset and clear", "74", lambda n, d: gate_entry(
        n, d, "$", [("L.1", "D", [2, 12]), ("L-.1~", "CLK", [3, 11]), ("T0'", "PRE", [4, 10]), ("B0'", "CLR", [1, 13]),
                    ("R.1", "Q", [5, 9]), ("R-.1'", "Q", [6, 8])]), q))
    fn.append(("4-bit binary full adder", "83", ttl_box(["A4", "S3", "A3", "B3", "VCC", "S2", "B2", "A2", "S1", "A1",
                                                         "B1", "GND", "C0", "C4", "S4", "B4"], "DIP16"), q[:4]))
    fn.append(("4-bit magnitude comparator", "85", ttl_box(["B3", "A<Bin", "A=Bin", "A>Bin", "A>Bout", "A=Bout",
                                                            "A<Bout", "GND", "B0", "A0", "B1", "A1", "A2", "B2", "A3",
                                                            "VCC"], "DIP16"), q))
    fn.append(("Quad 2-input XOR", "86", quad2("$XOR", *NAND_PINS, False), q))
    fn.append(("Decade counter", "90", ttl_box(["CKB", "R0(1)", "R0(2)", "NC", "VCC", "R9(1)", "R9(2)", "QC", "QB",
                                                "GND", "QD", "QA", "NC", "CKA"], "DIP14"), q[:5]))
    fn.append(("4-bit binary counter", "93", ttl_box(["CKB", "R0(1)", "R0(2)", "NC", "VCC", "NC", "NC", "QC", "QB",
                                                      "GND", "QD", "QA", "NC", "CKA"], "DIP14"), q[:5]))
    fn.append(("Dual JK flip-flop with preset and clear", "112", ttl_box(
        ["1CLK", "1K", "1J", "1PRE", "1Q", "1Q'", "2Q'", "GND", "2Q", "2PRE", "2J", "2K", "2CLK", "2CLR", "1CLR",
         "VCC"], "DIP16"), q))
    fn.append(("Dual retriggerable monostable", "123", ttl_box(
        ["1A", "1B", "1CLR", "1Q'", "2Q", "2Cext", "2Rext/Cext", "GND", "2A", "2B", "2CLR", "2Q'", "1Q", "1Cext",
         "1Rext/Cext", "VCC"], "DIP16"), q[:4]))
    fn.append(("Quad bus buffer, low enable", "125", quad2("$BUF", [1, 4, 10, 13], [2, 5, 9, 12], [3, 6, 8, 11],
                                                          False), q))
    fn.append(("Quad 2-input NAND Schmitt trigger", "132", quad2("$NAND", *NAND_PINS, True), q))
    fn.append(("3-to-8 line decoder", "138", ttl_box(["A", "B", "C", "G2A", "G2B", "G1", "Y7", "GND", "Y6", "Y5",
                                                      "Y4", "Y3", "Y2", "Y1", "Y0", "VCC"], "DIP16"), q))
    fn.append(("Dual 2-to-4 line decoder", "139", ttl_box(["1G", "1A", "1B", "1Y0", "1Y1", "1Y2", "1Y3", "GND",
                                                           "2Y3", "2Y2", "2Y1", "2Y0", "2B", "2A", "2G", "VCC"],
                                                          "DIP16"), q))
    fn.append(("8-to-1 data selector", "151", ttl_box(["D3", "D2", "D1", "D0", "Y", "W", "G", "GND", "C", "B", "A",
                                                       "D7", "D6", "D5", "D4", "VCC"], "DIP16"), q))
    fn.append(("Dual 4-to-1 data selector", "153", ttl_box(["1G", "B", "1C3", "1C2", "1C1", "1C0", "1Y", "GND", "2Y",
                                                            "2C0", "2C1", "2C2", "2C3", "A", "2G", "VCC"], "DIP16"), q))
    fn.append(("Quad 2-to-1 data selector", "157", ttl_box(["S", "1A", "1B", "1Y", "2A", "2B", "2Y", "GND", "3Y",
                                                            "3B", "3A", "4Y", "4B", "4A", "G", "VCC"], "DIP16"), q))
    counter = ["CLR", "CLK", "A", "B", "C", "D", "ENP", "GND", "LOAD", "ENT", "QD", "QC", "QB", "QA", "RCO", "VCC"]
    fn.append(("Synchronous decade counter", "160", ttl_box(counter, "DIP16"), q))
    fn.append(("Synchronous 4-bit counter", "161", ttl_box(counter, "DIP16"), q))
    fn.append(("Synchronous 4-bit counter, synchronous clear", "163", ttl_box(counter, "DIP16"), q))
    fn.append(("8-bit serial-in parallel-out shift register", "164", ttl_box(
        ["A", "B", "QA", "QB", "QC", "QD", "GND", "CLK", "CLR", "QE", "QF", "QG", "QH", "VCC"], "DIP14"), q))
    fn.append(("8-bit parallel-in serial-out shift register", "165", ttl_box(
        ["SH/LD", "CLK", "E", "F", "G", "H", "QH'", "GND", "QH", "SER", "A", "B", "C", "D", "CLKINH", "VCC"],
        "DIP16"), q))
    fn.append(("Hex D flip-flop with clear", "174", ttl_box(
        ["CLR", "1Q", "1D", "2D", "2Q", "3D", "3Q", "GND", "CLK", "4Q", "4D", "5Q", "5D", "6D", "6Q", "VCC"],
        "DIP16"), q))
    fn.append(("Quad D flip-flop with clear", "175", ttl_box(
        ["CLR", "1Q", "1Q'", "1D", "2D", "2Q'", "2Q", "GND", "CLK", "3Q", "3Q'", "3D", "4D", "4Q'", "4Q", "VCC"],
        "DIP16"), q))
    fn.append(("Synchronous up/down decade counter", "192", ttl_box(
        ["B", "QB", "QA", "DOWN", "UP", "QC", "QD", "GND", "D", "C", "LOAD", "CO", "BO", "CLR", "A", "VCC"],
        "DIP16"), q[:4]))
    fn.append(("Synchronous up/down binary counter", "193", ttl_box(
        ["B", "QB", "QA", "DOWN", "UP", "QC", "QD", "GND", "D", "C", "LOAD", "CO", "BO", "CLR", "A", "VCC"],
        "DIP16"), q[:4]))
    octal = ["OE", "1D", "2D", "3D", "4D", "5D", "6D", "7D", "8D", "GND"]
    fn.append(("Octal buffer, three-state", "244", ttl_box(
        ["1G", "1A1", "2Y4", "1A2", "2Y3", "1A3", "2Y2", "1A4", "2Y1", "GND", "2A1", "1Y4", "2A2", "1Y3", "2A3", "1Y2",
         "2A4", "1Y1", "2G", "VCC"], "DIP20"), q))
    fn.append(("Octal bus transceiver", "245", ttl_box(
        ["DIR", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "GND", "B8", "B7", "B6", "B5", "B4", "B3", "B2", "B1",
         "OE", "VCC"], "DIP20"), q))
    fn.append(("Octal D flip-flop with clear", "273", ttl_box(
        ["CLR", "1Q", "1D", "2D", "2Q", "3Q", "3D", "4D", "4Q", "GND", "CLK", "5Q", "5D", "6D", "6Q", "7Q", "7D", "8D",
         "8Q", "VCC"], "DIP20"), q))
    fn.append(("Octal transparent latch, three-state", "373", ttl_box(
        ["OE", "1Q", "1D", "2D", "2Q", "3Q", "3D", "4D", "4Q", "GND", "LE", "5Q", "5D", "6D", "6Q", "7Q", "7D", "8D",
         "8Q", "VCC"], "DIP20"), q))
    fn.append(("Octal D flip-flop, three-state", "374", ttl_box(
        ["OE", "1Q", "1D", "2D", "2Q", "3Q", "3D", "4D", "4Q", "GND", "CLK", "5Q", "5D", "6D", "6Q", "7Q", "7D", "8D",
         "8Q", "VCC"], "DIP20"), q))
    fn.append(("Octal transparent latch, flow-through pins", "573", ttl_box(
        octal + ["LE", "8Q", "7Q", "6Q", "5Q", "4Q", "3Q", "2Q", "1Q", "VCC"], "DIP20"), q))
    fn.append(("Octal D flip-flop, flow-through pins", "574", ttl_box(
        octal + ["CLK", "8Q", "7Q", "6Q", "5Q", "4Q", "3Q", "2Q", "1Q", "VCC"], "DIP20"), q))
    fn.append(("8-bit shift register with output latches", "595", ttl_box(
        ["QB", "QC", "QD", "QE", "QF", "QG", "QH", "GND", "QH'", "SRCLR", "SRCLK", "RCLK", "OE", "SER", "QA", "VCC"],
        "DIP16"), ["74", "74LS", "74HC", "74HCT"]))
    return fn


def ttl_library():
    groups = []
    for description, number, make, prefixes in ttl_functions():
        groups.append((description, variants(prefixes, number, make, description)))
    return library("TTL SCHEMATIC LIBRARY", groups, ["$AND", "$NAND", "$OR", "$NOR", "$XOR", "$INV", "$BUF"])


# ---- CMOS: the 4000 series and the high-speed forms of its functions

def cmos_library():
    q = ["", "CD", "MC1"]   # 4011, CD4011, MC14011
    quad_nand = quad2("$NAND", [1, 5, 8, 12], [2, 6, 9, 13], [3, 4, 10, 11], True)
    quad_nor = quad2("$NOR", [1, 5, 8, 12], [2, 6, 9, 13], [3, 4, 10, 11], True)
    quad_and = quad2("$AND", [1, 5, 8, 12], [2, 6, 9, 13], [3, 4, 10, 11], False)
    quad_or = quad2("$OR", [1, 5, 8, 12], [2, 6, 9, 13], [3, 4, 10, 11], False)
    quad_xor = quad2("$XOR", [1, 5, 8, 12], [2, 6, 9, 13], [3, 4, 10, 11], False)
    hex_inv = hex1("$INV", True)
    counter = lambda pins, pkg: (lambda n, d: box(n, d, pins, pkg))
    functions = [
        ("Quad 2-input NOR", "4001", quad_nor), ("Quad 2-input NAND", "4011", quad_nand),
        ("Quad 2-input AND", "4081", quad_and), ("Quad 2-input OR", "4071", quad_or),
        ("Quad 2-input XOR", "4070", quad_xor), ("Hex inverter", "4069", hex_inv),
        ("Hex Schmitt-trigger inverter", "40106", hex_inv),
        ("Quad 2-input NAND Schmitt trigger", "4093", quad_nand),
        ("Dual D flip-flop", "4013", counter(["Q1", "Q1'", "CLK1", "R1", "D1", "S1", "VSS", "S2", "D2", "R2",
                                              "CLK2", "Q2'", "Q2", "VDD"], "DIP14")),
        ("Decade counter with 10 decoded outputs", "4017", counter(
            ["Q5", "Q1", "Q0", "Q2", "Q6", "Q7", "Q3", "VSS", "Q8", "Q4", "Q9", "CO", "CE", "CLK", "RST", "VDD"],
            "DIP16")),
        ("14-stage ripple counter", "4020", counter(
            ["Q12", "Q13", "Q14", "Q6", "Q5", "Q7", "Q4", "VSS", "Q1", "CLK", "RST", "Q9", "Q8", "Q10", "Q11", "VDD"],
            "DIP16")),
        ("12-stage ripple counter", "4040", counter(
            ["Q12", "Q6", "Q5", "Q7", "Q4", "Q3", "Q2", "VSS", "Q1", "CLK", "RST", "Q9", "Q8", "Q10", "Q11", "VDD"],
            "DIP16")),
        ("Phase-locked loop", "4046", counter(
            ["PP", "PC1", "COMP", "VCO", "INH", "C1A", "C1B", "VSS", "VCOIN", "SF", "R1", "R2", "PC2", "SIG", "Z",
             "VDD"], "DIP16")),
        ("8-channel analog multiplexer", "4051", counter(
            ["X4", "X6", "X", "X7", "X5", "INH", "VEE", "VSS", "C", "B", "A", "X3", "X0", "X1", "X2", "VDD"],
            "DIP16")),
        ("Quad bilateral switch", "4066", counter(
            ["1IO", "1OI", "2OI", "2IO", "2C", "3C", "VSS", "3IO", "3OI", "4OI", "4IO", "4C", "1C", "VDD"], "DIP14")),
    ]
    groups = []
    for description, number, make in functions:
        prefixes = q + (["HEF", "74HC", "74HCT", "74AC", "74ACT", "74VHC", "74LV"] if number in (
            "4001", "4011", "4081", "4071", "4070", "4069", "4093") else ["74HC", "74HCT", "74AC", "74ACT", "74VHC",
                                                                         "74LV"] if number == "4013" else ["HEF", "TC", "74HC", "74HCT", "74LV"])
        if number == "40106":
            prefixes = q + ["HEF", "TC", "74HC", "74HCT", "74AC", "74LV"]
        entries = [make(prefix + number, description) for prefix in prefixes]
        groups.append((description, entries))
    return library("CMOS SCHEMATIC LIBRARY", groups, ["$AND", "$NAND", "$OR", "$NOR", "$XOR", "$INV"])


# ---- ECL: 10K series functions

def ecl_library():
    def e(number, description, pins):
        return box(number, description, ["VCC1"] + pins + ["VCC2"], "DIP16")
    gates = [
        e("10101", "Quad OR/NOR gate", ["A1", "B1", "Y1", "Y1'", "A2", "B2", "VEE", "Y2", "Y2'", "A3", "B3", "Y3",
                                         "Y4"]),
        e("10102", "Quad 2-input NOR gate", ["Y1", "Y2", "A1", "B1", "A2", "B2", "VEE", "A3", "B3", "A4", "B4", "Y3",
                                             "Y4"]),
        e("10103", "Quad 2-input OR gate", ["Y1", "Y2", "A1", "B1", "A2", "B2", "VEE", "A3", "B3", "A4", "B4", "Y3",
                                            "Y4"]),
        e("10104", "Quad 2-input AND gate", ["Y1", "Y2", "A1", "B1", "A2", "B2", "VEE", "A3", "B3", "A4", "B4", "Y3",
                                             "Y4"]),
        e("10105", "Triple 2-3-2 input OR/NOR", ["Y1", "Y1'", "A1", "B1", "A2", "B2", "VEE", "C2", "A3", "B3", "Y2",
                                                 "Y2'", "Y3", "Y3'"]),
        e("10106", "Triple 4-3-3 input NOR", ["Y1", "Y2", "A1", "B1", "C1", "D1", "VEE", "A2", "B2", "C2", "A3", "B3",
                                              "C3", "Y3"]),
        e("10107", "Triple 2-input XOR/XNOR", ["Y1", "Y1'", "A1", "B1", "A2", "B2", "VEE", "Y2", "Y2'", "A3", "B3",
                                               "Y3", "Y3'"]),
    ]
    buffers = [
        e("10114", "Triple line receiver", ["Y1", "Y1'", "A1", "A1'", "A2", "A2'", "VEE", "VBB", "Y2", "Y2'", "A3",
                                            "A3'", "Y3", "Y3'"]),
        e("10115", "Quad line receiver", ["Y1", "Y2", "A1", "A1'", "A2", "A2'", "VEE", "A3", "A3'", "A4", "A4'", "VBB",
                                          "Y3", "Y4"]),
        e("10116", "Triple line receiver", ["Y1", "Y1'", "A1", "A1'", "A2", "A2'", "VEE", "VBB", "Y2", "Y2'", "A3",
                                            "A3'", "Y3", "Y3'"]),
        e("10125", "Quad ECL to TTL translator", ["Y1", "Y2", "A1", "A1'", "A2", "A2'", "VEE", "GND", "A3", "A3'",
                                                  "A4", "A4'", "Y3", "Y4"]),
    ]
    flops = [
        e("10130", "Dual latch", ["Q1", "Q1'", "D1", "E1", "C", "E2", "VEE", "D2", "S2", "R2", "Q2'", "Q2", "S1",
                                  "R1"]),
        e("10131", "Dual D master-slave flip-flop", ["Q1", "Q1'", "R1", "S1", "D1", "CE1", "VEE", "C", "CE2", "D2",
                                                     "S2", "R2", "Q2'", "Q2"]),
        e("10135", "Dual JK master-slave flip-flop", ["Q1", "Q1'", "S1", "J1", "K1", "CE1", "VEE", "C", "CE2", "K2",
                                                      "J2", "S2", "Q2'", "Q2"]),
        e("10176", "Hex D master-slave flip-flop", ["Q0", "Q1", "Q2", "D0", "D1", "D2", "VEE", "C", "D3", "D4", "D5",
                                                    "Q3", "Q4", "Q5"]),
    ]
    counters = [
        e("10136", "Universal hexadecimal counter", ["Q1", "Q2", "D1", "D2", "S1", "S2", "VEE", "C", "D3", "D0", "CO",
                                                     "CIN", "Q3", "Q0"]),
        e("10137", "Universal decade counter", ["Q1", "Q2", "D1", "D2", "S1", "S2", "VEE", "C", "D3", "D0", "CO",
                                                "CIN", "Q3", "Q0"]),
        e("10141", "4-bit universal shift register", ["Q1", "Q0", "D0", "D1", "D2", "D3", "VEE", "C", "DR", "DL", "S1",
                                                      "S2", "Q3", "Q2"]),
        e("10154", "Binary counter", ["Q1", "Q2", "C", "R", "S0", "S1", "VEE", "S2", "S3", "D", "NC", "NC", "Q3",
                                      "Q0"]),
    ]
    decoders = [
        e("10161", "Binary to 1-of-8 decoder, low", ["Q0", "Q1", "Q2", "Q3", "E0", "A", "VEE", "B", "C", "E1", "Q4",
                                                     "Q5", "Q6", "Q7"]),
        e("10162", "Binary to 1-of-8 decoder, high", ["Q0", "Q1", "Q2", "Q3", "E0", "A", "VEE", "B", "C", "E1", "Q4",
                                                      "Q5", "Q6", "Q7"]),
        e("10164", "8-line multiplexer", ["Z", "D0", "D1", "D2", "D3", "A", "VEE", "B", "C", "E", "D4", "D5", "D6",
                                          "D7"]),
    ]
    arithmetic = [
        e("10160", "12-bit parity generator-checker", ["Q", "D0", "D1", "D2", "D3", "D4", "VEE", "D5", "D6", "D7",
                                                       "D8", "D9", "D10", "D11"]),
        e("10166", "5-bit magnitude comparator", ["A<B", "A>B", "A0", "B0", "A1", "B1", "VEE", "A2", "B2", "A3", "B3",
                                                  "A4", "B4", "E"]),
        e("10179", "Look-ahead carry block", ["PG", "GG", "G0", "P0", "G1", "P1", "VEE", "G2", "P2", "G3", "P3", "CN",
                                              "CN+2", "CN+4"]),
    ]
    return library("ECL SCHEMATIC LIBRARY", [("Gates", gates), ("Receivers and translators", buffers),
                                             ("Latches and flip-flops", flops), ("Counters and registers", counters),
                                             ("Decoders and multiplexers", decoders), ("Arithmetic", arithmetic)])


# ---- Memory: JEDEC byte-wide pin orders

def jedec28(top_pins, a_high):
    """A 28-pin byte-wide memory: pins 1-14 and 15-28 in JEDEC order."""
    low = [top_pins[0], top_pins[1] if len(top_pins) > 1 else "A12", "A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0",
           "D0", "D1", "D2", "GND"]
    high = ["D3", "D4", "D5", "D6", "D7", "CE", "A10", "OE", a_high[0], "A11", "A9", "A8", a_high[1], "VCC"]
    return low + high


def memory_library():
    sram = [
        box("6116", "2K x 8 static RAM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND",
                                          "D3", "D4", "D5", "D6", "D7", "CE", "A10", "OE", "WE", "A9", "A8", "VCC"],
            "DIP24"),
        box("6264", "8K x 8 static RAM", jedec28(["NC", "A12"], ["CE2", "WE"]), "DIP28"),
        box("62256", "32K x 8 static RAM", jedec28(["A14", "A12"], ["A13", "WE"]), "DIP28"),
        box("2114", "1K x 4 static RAM", ["A6", "A5", "A4", "A3", "A0", "A1", "A2", "CS", "GND", "WE", "IO4", "IO3",
                                          "IO2", "IO1", "A9", "A8", "A7", "VCC"], "DIP18"),
        box("2016", "2K x 8 static RAM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND",
                                          "D3", "D4", "D5", "D6", "D7", "CE", "A10", "OE", "WE", "A9", "A8", "VCC"],
            "DIP24"),
        box("6164", "8K x 8 static RAM", jedec28(["NC", "A12"], ["CE2", "WE"]), "DIP28"),
        box("43256", "32K x 8 static RAM", jedec28(["A14", "A12"], ["A13", "WE"]), "DIP28"),
    ]
    eprom = [
        box("2716", "2K x 8 EPROM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND", "D3",
                                     "D4", "D5", "D6", "D7", "CE", "A10", "OE", "VPP", "A9", "A8", "VCC"], "DIP24"),
        box("2732", "4K x 8 EPROM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND", "D3",
                                     "D4", "D5", "D6", "D7", "CE", "A10", "OE/VPP", "A11", "A9", "A8", "VCC"],
            "DIP24"),
        box("2764", "8K x 8 EPROM", jedec28(["VPP", "A12"], ["NC", "PGM"]), "DIP28"),
        box("27128", "16K x 8 EPROM", jedec28(["VPP", "A12"], ["A13", "PGM"]), "DIP28"),
        box("27256", "32K x 8 EPROM", jedec28(["VPP", "A12"], ["A13", "A14"]), "DIP28"),
        box("27512", "64K x 8 EPROM", jedec28(["A15", "A12"], ["A13", "A14"]), "DIP28"),
        box("27C64", "8K x 8 CMOS EPROM", jedec28(["VPP", "A12"], ["NC", "PGM"]), "DIP28"),
        box("27C128", "16K x 8 CMOS EPROM", jedec28(["VPP", "A12"], ["A13", "PGM"]), "DIP28"),
        box("27C256", "32K x 8 CMOS EPROM", jedec28(["VPP", "A12"], ["A13", "A14"]), "DIP28"),
        box("27C512", "64K x 8 CMOS EPROM", jedec28(["A15", "A12"], ["A13", "A14"]), "DIP28"),
    ]
    eeprom = [
        box("2816", "2K x 8 EEPROM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND", "D3",
                                      "D4", "D5", "D6", "D7", "CE", "A10", "OE", "WE", "A9", "A8", "VCC"], "DIP24"),
        box("2864", "8K x 8 EEPROM", jedec28(["RDY", "A12"], ["NC", "WE"]), "DIP28"),
        box("28C16", "2K x 8 CMOS EEPROM", ["A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0", "D0", "D1", "D2", "GND",
                                            "D3", "D4", "D5", "D6", "D7", "CE", "A10", "OE", "WE", "A9", "A8", "VCC"],
            "DIP24"),
        box("28C64", "8K x 8 CMOS EEPROM", jedec28(["RDY", "A12"], ["NC", "WE"]), "DIP28"),
        box("28C256", "32K x 8 CMOS EEPROM", jedec28(["A14", "A12"], ["A13", "WE"]), "DIP28"),
        box("24C02", "256 x 8 serial EEPROM", ["A0", "A1", "A2", "GND", "SDA", "SCL", "WP", "VCC"], "DIP8"),
        box("93C46", "64 x 16 serial EEPROM", ["CS", "SK", "DI", "DO", "GND", "ORG", "NC", "VCC"], "DIP8"),
    ]
    dram = [
        box("4116", "16K x 1 dynamic RAM", ["VBB", "DIN", "WE", "RAS", "A0", "A2", "A1", "VDD", "VCC", "A5", "A4",
                                            "A3", "A6", "DOUT", "CAS", "VSS"], "DIP16"),
        box("4164", "64K x 1 dynamic RAM", ["NC", "DIN", "WE", "RAS", "A0", "A2", "A1", "VCC", "A7", "A5", "A4", "A3",
                                            "A6", "DOUT", "CAS", "GND"], "DIP16"),
        box("41256", "256K x 1 dynamic RAM", ["A8", "DIN", "WE", "RAS", "A0", "A2", "A1", "VCC", "A7", "A5", "A4",
                                              "A3", "A6", "DOUT", "CAS", "GND"], "DIP16"),
        box("4464", "64K x 4 dynamic RAM", ["OE", "DQ1", "DQ2", "WE", "RAS", "A6", "A5", "A4", "VCC", "A7", "A3", "A2",
                                            "A1", "A0", "DQ3", "CAS", "DQ4", "GND"], "DIP18"),
    ]
    return library("MEMORY SCHEMATIC LIBRARY", [("Static RAM", sram), ("EPROM", eprom), ("EEPROM", eeprom),
                                                ("Dynamic RAM", dram)])


# ---- Microprocessors

def port(name, count, first=0):
    return ["%s%d" % (name, i) for i in range(first, first + count)]


def micro_library():
    mcs51 = (port("P1.", 8) + ["RST", "P3.0/RXD", "P3.1/TXD", "P3.2/INT0", "P3.3/INT1", "P3.4/T0", "P3.5/T1",
                               "P3.6/WR", "P3.7/RD", "XTAL2", "XTAL1", "VSS"] + ["P2.%d" % i for i in range(8)] +
             ["PSEN", "ALE", "EA"] + ["P0.%d" % i for i in range(7, -1, -1)] + ["VCC"])
    z80 = ["A11", "A12", "A13", "A14", "A15", "CLK", "D4", "D3", "D5", "D6", "VCC", "D2", "D7", "D0", "D1", "INT",
           "NMI", "HALT", "MREQ", "IORQ", "RD", "WR", "BUSACK", "WAIT", "BUSREQ", "RESET", "M1", "RFSH", "GND"] + \
        port("A", 11)
    m6502 = ["VSS", "RDY", "PHI1", "IRQ", "NC", "NMI", "SYNC", "VCC"] + port("A", 12) + ["VSS"] + \
        ["A15", "A14", "A13", "A12"] + ["D%d" % i for i in range(7, -1, -1)] + ["R/W", "NC", "NC", "PHI0", "SO",
                                                                                  "PHI2", "RES"]
    m6809 = ["VSS", "NMI", "IRQ", "FIRQ", "BS", "BA", "VCC"] + port("A", 16) + ["D%d" % i for i in range(7, -1, -1)] + \
        ["R/W", "DMA/BREQ", "E", "Q", "MRDY", "RESET", "EXTAL", "XTAL"]
    i8085 = ["X1", "X2", "RESET OUT", "SOD", "SID", "TRAP", "RST7.5", "RST6.5", "RST5.5", "INTR", "INTA"] + \
        port("AD", 8) + ["VSS"] + port("A", 8, 8) + ["S0", "ALE", "WR", "RD", "S1", "IO/M", "HLDA", "HOLD", "CLK",
                                                      "RESET IN", "READY", "VCC"]
    pic18 = ["RA2", "RA3", "RA4/T0CKI", "MCLR", "VSS", "RB0/INT", "RB1", "RB2", "RB3", "RB4", "RB5", "RB6", "RB7",
             "VDD", "OSC2", "OSC1", "RA0", "RA1"]
    avr28 = ["PC6/RESET", "PD0/RXD", "PD1/TXD", "PD2/INT0", "PD3/INT1", "PD4", "VCC", "GND", "PB6/XTAL1",
             "PB7/XTAL2", "PD5", "PD6", "PD7", "PB0", "PB1", "PB2", "PB3/MOSI", "PB4/MISO", "PB5/SCK", "AVCC",
             "AREF", "GND", "PC0", "PC1", "PC2", "PC3", "PC4/SDA", "PC5/SCL"]
    avr8 = ["PB5/RESET", "PB3", "PB4", "GND", "PB0", "PB1", "PB2", "VCC"]
    controllers = [box(n, d, mcs51, "DIP40", width=1) for n, d in (
        ("8051", "8-bit microcontroller, 4K ROM"), ("8031", "8-bit microcontroller, no ROM"),
        ("8751", "8-bit microcontroller, 4K EPROM"), ("80C32", "8-bit CMOS microcontroller, no ROM"),
        ("AT89C51", "8-bit microcontroller, 4K flash"))]
    processors = [box("Z80", "8-bit microprocessor", z80, "DIP40", width=1),
                  box("6502", "8-bit microprocessor", m6502, "DIP40", width=1),
                  box("6809", "8-bit microprocessor", m6809, "DIP40", width=1),
                  box("8085", "8-bit microprocessor", i8085, "DIP40", width=1),
                  box("Z80A", "8-bit microprocessor, 4 MHz", z80, "DIP40", width=1),
                  box("65C02", "8-bit CMOS microprocessor", m6502, "DIP40", width=1)]
    pics = [box(n, d, pic18, "DIP18", width=.8) for n, d in (
        ("PIC16F84", "8-bit flash microcontroller"), ("PIC16C84", "8-bit EEPROM microcontroller"),
        ("PIC16F84A", "8-bit flash microcontroller, 20 MHz"), ("PIC16C54", "8-bit OTP microcontroller"),
        ("PIC16F628", "8-bit flash microcontroller with comparators"))]
    avrs = [box("ATMEGA8", "8-bit AVR microcontroller, 8K flash", avr28, "DIP28", width=1),
            box("ATMEGA168", "8-bit AVR microcontroller, 16K flash", avr28, "DIP28", width=1),
            box("ATMEGA328", "8-bit AVR microcontroller, 32K flash", avr28, "DIP28", width=1),
            box("ATTINY85", "8-bit AVR microcontroller, 8K flash", avr8, "DIP8", width=.8),
            box("ATTINY45", "8-bit AVR microcontroller, 4K flash", avr8, "DIP8", width=.8)]
    return library("MICROPROCESSOR SCHEMATIC LIBRARY", [("8051 family", controllers), ("Microprocessors", processors),
                                                          ("PIC", pics), ("AVR", avrs)])


# ---- PLD: no groups, one entry per device

def pld_library():
    entries = []
    pld20 = ["CLK/I0"] + port("I", 8, 1) + ["GND", "OE/I9"] + port("IO", 8) + ["VCC"]
    pld24 = ["CLK/I0"] + port("I", 10, 1) + ["GND", "I11"] + port("IO", 10) + ["VCC"]
    for prefix in ("PAL", "PALCE", "GAL"):
        for device in ("16L8", "16R4", "16R6", "16R8", "16V8"):
            if prefix != "GAL" or device == "16V8":
                entries.append(box(prefix + device, "Programmable logic, 20 pins", pld20, "DIP20", width=.8))
        for device in ("20L8", "20R4", "20R6", "20R8", "20V8", "22V10"):
            if prefix != "GAL" or device in ("20V8", "22V10"):
                entries.append(box(prefix + device, "Programmable logic, 24 pins", pld24, "DIP24S", width=.8))
    for device in ("16L8", "16R8", "20L8", "20R8", "22V10", "16V8", "20V8", "22LV10", "16LV8", "20RA10", "18V8",
                   "26V12", "16H8", "20H8", "ATF16V8", "ATF22V10", "ATF20V8"):
        if len(entries) >= 32:
            break
        pins = pld20 if device.endswith(("16V8", "16L8", "16R8", "16LV8", "16H8", "18V8")) else pld24
        entries.append(box("TIB" + device if device[0].isdigit() else device, "Programmable logic",
                           pins, "DIP20" if pins is pld20 else "DIP24S", width=.8))
    return library("PLD SCHEMATIC LIBRARY", [], loose=entries[:32])


# ---- Analog

def analog_library():
    dual = ["OUT1", "IN1-", "IN1+", "V-", "IN2+", "IN2-", "OUT2", "V+"]
    quad = ["OUT1", "IN1-", "IN1+", "V+", "IN2+", "IN2-", "OUT2", "OUT3", "IN3-", "IN3+", "V-", "IN4+", "IN4-",
            "OUT4"]
    single = ["NULL", "IN-", "IN+", "V-", "NULL", "OUT", "V+", "NC"]

    def opamp(name, description, columns, package):
        return gate_entry(name, description, "$OPAMP", columns, package)
    dual_cols = [("L.1", "-", [2, 6]), ("L-.1", "+", [3, 5]), ("R0", "OUT", [1, 7])]
    quad_cols = [("L.1", "-", [2, 6, 9, 13]), ("L-.1", "+", [3, 5, 10, 12]), ("R0", "OUT", [1, 7, 8, 14])]
    single_cols = [("L.1", "-", [2]), ("L-.1", "+", [3]), ("R0", "OUT", [6])]
    opamps = [opamp("LM358", "Dual operational amplifier", dual_cols, "DIP8"),
              opamp("LM324", "Quad operational amplifier", quad_cols, "DIP14"),
              opamp("TL072", "Dual JFET operational amplifier", dual_cols, "DIP8"),
              opamp("TL074", "Quad JFET operational amplifier", quad_cols, "DIP14"),
              opamp("NE5532", "Dual low-noise operational amplifier", dual_cols, "DIP8"),
              opamp("LM741", "Operational amplifier", single_cols, "DIP8"),
              opamp("OP07", "Precision operational amplifier", single_cols, "DIP8"),
              box("LM358B", "Dual operational amplifier, box", dual, "DIP8"),
              box("LM324B", "Quad operational amplifier, box", quad, "DIP14"),
              box("LM741B", "Operational amplifier, box", single, "DIP8")]
    comparators = [box("LM393", "Dual comparator", dual, "DIP8"), box("LM339", "Quad comparator", quad, "DIP14"),
                   box("LM311", "Comparator", ["GND", "IN+", "IN-", "V-", "BAL", "BAL/STB", "OUT", "V+"], "DIP8"),
                   box("LM2903", "Dual comparator, automotive", dual, "DIP8")]
    regulators = [box(n, d, ["IN", "GND", "OUT"], "TO220", prefix="VR?") for n, d in (
        ("LM7805", "5 V regulator"), ("LM7812", "12 V regulator"), ("LM7905", "-5 V regulator"),
        ("LM7815", "15 V regulator"), ("LM7912", "-12 V regulator"), ("LM317", "Adjustable regulator"), ("LM337", "Adjustable negative regulator"))]
    references = [box("LM336", "2.5 V reference diode", ["ADJ", "K", "A"], "TO92", prefix="D?"),
                  box("TL431", "Adjustable shunt regulator", ["REF", "A", "K"], "TO92", prefix="D?"),
                  box("LM385", "1.2 V reference diode", ["NC", "K", "A"], "TO92", prefix="D?")]
    timers = [box("NE555", "Timer", ["GND", "TRIG", "OUT", "RESET", "CTRL", "THRES", "DISCH", "VCC"], "DIP8"),
              box("NE556", "Dual timer", ["DISCH1", "THRES1", "CTRL1", "RESET1", "OUT1", "TRIG1", "GND", "TRIG2",
                                          "OUT2", "RESET2", "CTRL2", "THRES2", "DISCH2", "VCC"], "DIP14"),
              box("ICM7555", "CMOS timer", ["GND", "TRIG", "OUT", "RESET", "CTRL", "THRES", "DISCH", "VCC"], "DIP8")]
    converters = [box("ADC0804", "8-bit A/D converter", ["CS", "RD", "WR", "CLKIN", "INTR", "VIN+", "VIN-", "AGND",
                                                          "VREF/2", "GND", "DB7", "DB6", "DB5", "DB4", "DB3", "DB2",
                                                          "DB1", "DB0", "CLKR", "VCC"], "DIP20", width=.8),
                  box("DAC0808", "8-bit D/A converter", ["NC", "GND", "VEE", "IO", "A1", "A2", "A3", "A4", "A5", "A6",
                                                         "A7", "A8", "VCC", "VREF+", "VREF-", "COMP"], "DIP16"),
                  box("ICL7107", "3.5-digit A/D converter with LED drivers", port("P", 40, 1), "DIP40", width=1)]
    drivers = [box("L293D", "Quad half-H driver", ["EN1", "1A", "1Y", "GND", "GND", "2Y", "2A", "VCC2", "EN2", "3A",
                                                    "3Y", "GND", "GND", "4Y", "4A", "VCC1"], "DIP16"),
               box("ULN2003", "Seven Darlington array", port("IN", 7, 1) + ["GND", "COM"] + port("OUT", 7, 1)[::-1],
                   "DIP16"),
               box("MAX232", "Dual RS-232 driver and receiver",
                   ["C1+", "V+", "C1-", "C2+", "C2-", "V-", "T2OUT", "R2IN", "R2OUT", "T2IN", "T1IN", "R1OUT", "R1IN",
                    "T1OUT", "GND", "VCC"], "DIP16"),
               box("LM386", "Audio power amplifier", ["GAIN", "IN-", "IN+", "GND", "OUT", "VS", "BYP", "GAIN"],
                   "DIP8"),
               box("TDA2030", "Audio power amplifier", ["IN+", "IN-", "V-", "OUT", "V+"], "TO220")]
    return library("ANALOG SCHEMATIC LIBRARY", [("Operational amplifiers", opamps), ("Comparators", comparators),
                                                ("Regulators", regulators), ("References", references),
                                                ("Timers", timers), ("Converters", converters),
                                                ("Drivers and amplifiers", drivers)], ["$OPAMP"])


# ---- Discrete schematic parts: drawings of their own

def two_terminal(name, description, prefix, value, pattern, shapes, horizontal=False):
    lines = ["%s,%s" % (name, description)]
    if horizontal:
        lines.append("$$,-.2,-.05,.2,.05,0,%s,%s,,%s" % (prefix, value, pattern))
        lines += ["L0\t1\t1", "R0\t2\t2"]
    else:
        lines.append("$$,-.05,-.2,.05,.2,0,%s,%s,,%s" % (prefix, value, pattern))
        lines += ["T0\t1\t1", "B0\t2\t2"]
    return lines + shapes + [""]


RES = ["1 1 .01 -.03 -.15 .03 -.15", "1 1 .01 .03 -.15 .03 .15", "1 1 .01 .03 .15 -.03 .15",
       "1 1 .01 -.03 .15 -.03 -.15", "4 1 .06 .06 0 .06 0 0 0 &1"]
CAP = ["1 1 .01 -.1 .02 .1 .02", "1 1 .01 -.1 -.02 .1 -.02", "1 1 .01 0 .02 0 .15", "1 1 .01 0 -.02 0 -.15",
       "4 1 .06 .12 0 .06 0 0 0 &1"]
CAPP = CAP + ["4 1 .05 -.08 .06 .05 0 1 0 +"]
IND = ["2 1 .01 0 .1 .05 -90 180 0 0", "2 1 .01 0 0 .05 -90 180 0 0", "2 1 .01 0 -.1 .05 -90 180 0 0",
       "4 1 .06 .08 0 .06 0 0 0 &1"]
DIODE = ["1 1 .01 -.06 .04 .06 .04", "1 1 .01 -.06 -.04 .06 -.04", "1 1 .01 -.06 -.04 0 .04",
         "1 1 .01 .06 -.04 0 .04", "4 1 .06 .1 0 .06 0 0 0 &1"]
ZENER = DIODE + ["1 1 .01 -.06 .04 -.08 .02"]
LED = DIODE + ["1 1 .01 .07 0 .12 .05", "1 1 .01 .07 -.04 .12 .01"]


def transistor(name, description, pins, prefix="Q?", pattern="TO92"):
    lines = ["%s,%s" % (name, description), "$$,-.1,-.15,.1,.15,0,%s,,,%s" % (prefix, pattern)]
    for side, pin, number in pins:
        lines.append("%s\t%s\t%d" % (side, pin, number))
    lines += ["1 1 .01 -.05 -.08 -.05 .08", "1 1 .01 -.05 .03 .1 .15", "1 1 .01 -.05 -.03 .1 -.15",
              "2 1 .01 0 0 .12 0 360 0 0", "4 1 .06 .12 0 .06 0 0 0 &1"]
    return lines + [""]


def discrete_library():
    npn = [("L0", "B", 2), ("T.1", "C", 3), ("B.1", "E", 1)]
    fet = [("L0", "G", 2), ("T.1", "D", 3), ("B.1", "S", 1)]
    resistors = [two_terminal("R", "Resistor", "R?", "?ohms", "R*", RES),
                 two_terminal("RH", "Resistor, horizontal", "R?", "?ohms", "R*", RES, True),
                 two_terminal("R1/4W", "Resistor 1/4 watt", "R?", "?ohms", "R400", RES),
                 two_terminal("R1/2W", "Resistor 1/2 watt", "R?", "?ohms", "R500", RES),
                 two_terminal("R1W", "Resistor 1 watt", "R?", "?ohms", "R600", RES),
                 two_terminal("R0805", "Chip resistor 0805", "R?", "?ohms", "R0805", RES),
                 two_terminal("R1206", "Chip resistor 1206", "R?", "?ohms", "R1206", RES),
                 two_terminal("RV", "Variable resistor", "R?", "?ohms", "TRIM", RES + ["1 1 .01 -.08 -.08 .08 .08"]),
                 two_terminal("RT", "Thermistor", "R?", "?ohms", "R300", RES + ["1 1 .01 -.08 -.1 .08 .1"]),
                 two_terminal("RL", "Light-dependent resistor", "R?", "?ohms", "R300", RES),
                 two_terminal("RF", "Fusible resistor", "R?", "?ohms", "R400", RES)]
    capacitors = [two_terminal("C", "Capacitor", "C?", "?", "C*", CAP),
                  two_terminal("CH", "Capacitor, horizontal", "C?", "?", "C*", CAP, True),
                  two_terminal("CP", "Polarised capacitor", "C?", "?", "CP*", CAPP),
                  two_terminal("CE", "Electrolytic capacitor", "C?", "?", "CP200", CAPP),
                  two_terminal("CT", "Tantalum capacitor", "C?", "?", "CT*", CAPP),
                  two_terminal("CV", "Variable capacitor", "C?", "?", "CV*", CAP + ["1 1 .01 -.08 -.08 .08 .08"]),
                  two_terminal("C0805", "Chip capacitor 0805", "C?", "?", "C0805", CAP),
                  two_terminal("C1206", "Chip capacitor 1206", "C?", "?", "C1206", CAP),
                  two_terminal("CX", "Suppression capacitor", "C?", "?", "C400", CAP),
                  two_terminal("CF", "Film capacitor", "C?", "?", "C200", CAP),
                  two_terminal("CD", "Disc ceramic capacitor", "C?", "?", "C100", CAP)]
    inductors = [two_terminal(n, d, "L?", "?", p, IND) for n, d, p in (
        ("L", "Inductor", "L*"), ("LH", "Inductor, horizontal", "L*"), ("LF", "Ferrite bead", "L300"),
        ("LC", "Choke", "L400"), ("L1210", "Chip inductor 1210", "L1210"), ("LT", "Toroid inductor", "LT*"),
        ("LA", "Axial inductor", "L400"), ("LR", "Radial inductor", "L200"))]
    diodes = ([two_terminal(n, d, "D?", "?", p, DIODE) for n, d, p in (
        ("D", "Diode", "D*"), ("1N4148", "Small-signal diode", "D300"), ("1N4001", "Rectifier 50 V 1 A", "D400"),
        ("1N4007", "Rectifier 1000 V 1 A", "D400"), ("1N5817", "Schottky rectifier 20 V 1 A", "D400"),
        ("1N5819", "Schottky rectifier 40 V 1 A", "D400"), ("BAT85", "Schottky diode", "D300"),
        ("1N5408", "Rectifier 1000 V 3 A", "D500"))] +
        [two_terminal(n, d, "D?", "?", "D300", ZENER) for n, d in (
            ("DZ", "Zener diode"), ("1N4733", "Zener 5.1 V 1 W"), ("1N4742", "Zener 12 V 1 W"),
            ("BZX55C5V1", "Zener 5.1 V 0.5 W"))])
    leds = [two_terminal(n, d, "D?", "?", p, LED) for n, d, p in (
        ("LED", "Light-emitting diode", "LED*"), ("LED3", "LED 3 mm", "LED3"), ("LED5", "LED 5 mm", "LED5"),
        ("LEDR", "LED red", "LED5"), ("LEDG", "LED green", "LED5"), ("LEDY", "LED yellow", "LED5"),
        ("LEDB", "LED blue", "LED5"), ("LED0805", "Chip LED 0805", "LED0805"))]
    bipolar = [transistor(n, d, npn) for n, d in (
        ("NPN", "NPN transistor"), ("PNP", "PNP transistor"), ("2N2222", "NPN switching transistor"),
        ("2N2907", "PNP switching transistor"), ("2N3904", "NPN general-purpose transistor"),
        ("2N3906", "PNP general-purpose transistor"), ("BC547", "NPN small-signal transistor"),
        ("BC557", "PNP small-signal transistor"), ("TIP120", "NPN Darlington transistor"),
        ("TIP31", "NPN power transistor"), ("TIP32", "PNP power transistor"))]
    fets = [transistor(n, d, fet) for n, d in (
        ("NMOS", "N-channel MOSFET"), ("PMOS", "P-channel MOSFET"), ("2N7000", "N-channel MOSFET 60 V"),
        ("BS170", "N-channel MOSFET 60 V"), ("IRF540", "N-channel power MOSFET 100 V"),
        ("IRF9540", "P-channel power MOSFET 100 V"), ("NJFET", "N-channel JFET"), ("PJFET", "P-channel JFET"),
        ("J310", "N-channel JFET"), ("2N5457", "N-channel JFET"))]
    switches = [two_terminal(n, d, "S?", "", p, ["1 1 .01 0 -.1 .06 .08", "1 1 .01 0 .1 0 .08"]) for n, d, p in (
        ("SW", "Switch", "SW*"), ("SWPB", "Push button", "SWPB"), ("SWTOG", "Toggle switch", "SWTOG"),
        ("SWSLIDE", "Slide switch", "SWSLIDE"), ("SWREED", "Reed switch", "D500"), ("SWTACT", "Tactile switch", "TACT6"),
        ("SWDIP", "DIP switch position", "DIP2"), ("RELAY", "Relay contact", "RELAY"))]
    connectors = [two_terminal(n, d, "J?", "", p, ["2 1 .01 0 0 .03 0 360 0 0"]) for n, d, p in (
        ("CON2", "Connector, 2 pins", "HDR1X2"), ("JACK", "Jack", "JACK"), ("TP", "Test point", "TP"),
        ("BNC", "BNC connector", "BNC"), ("TERM2", "Screw terminal, 2 ways", "TERM2"),
        ("BAT", "Battery", "BAT*"), ("FUSE", "Fuse", "FUSE*"), ("SPK", "Loudspeaker", "SPK"),
        ("MIC", "Microphone", "MIC"), ("ANT", "Antenna", "ANT"))]
    crystals = [two_terminal(n, d, "Y?", "?", p, ["1 1 .01 -.06 -.03 .06 -.03", "1 1 .01 -.06 .03 .06 .03",
                                                   "1 1 .01 -.08 .06 .08 .06", "1 1 .01 -.08 -.06 .08 -.06"])
                for n, d, p in (("XTAL", "Quartz crystal", "HC49"), ("XTAL32K", "Watch crystal 32.768 kHz", "XTAL32K"),
                                ("RES3", "Ceramic resonator", "RES3"), ("XTALSMD", "Crystal, surface mount", "XTAL5032"),
                                ("HC49U", "Crystal HC-49/U", "HC49"), ("HC49S", "Crystal HC-49/S", "HC49S"),
                                ("XTAL3", "Crystal, 3 pins", "RES3"), ("FILTER", "Ceramic filter", "RES3"))]
    groups = [("Resistors", resistors), ("Capacitors", capacitors), ("Inductors", inductors), ("Diodes", diodes),
              ("LEDs", leds), ("Bipolar transistors", bipolar), ("Field-effect transistors", fets),
              ("Switches", switches), ("Connectors", connectors), ("Crystals", crystals)]
    return library("DISCRETE COMPONENTS", groups)


# ---- PCB footprints by the footprint wizard's rules

def pad(kind, x, y, size, pin, hole=None, layer=None, rotation=None):
    text = "Pad::"
    if layer:
        text += ' Layer:"%s"' % layer
    text += " Type:%s Center:%s,%s Size:%s" % (kind, num(x), num(y), size)
    if hole:
        text += ' Hole:%s"' % hole
    if rotation:
        text += " Rotation:%s" % rotation
    return text + " Pin:%s" % pin


def segment(xa, ya, xb, yb, width=".01"):
    return 'Line:: Layer:"Top Silk" Width:%s" Vertices:%s,%s;%s,%s' % (width, num(xa), num(ya), num(xb), num(yb))


def reference_text(x, y, height=".036"):
    return 'Text:: Layer:"Top Silk" Height:%s" Length:%s" Anchor:5 InsertionPoint:%s,%s Data:&1' % (
        height, height, num(x), num(y))


def entry(name, description, bounds, prefix, records):
    x0, y0, x1, y1 = bounds
    return (["%s,%s" % (name, description),
             "$$,%s,%s,%s,%s,0,%s" % (num(round(x0, 1)), num(round(y0, 1)), num(round(x1, 1)), num(round(y1, 1)),
                                      prefix)] + records + [""])


def th_dip(n, width=.3, name=None, description=None, z=.1, p=.06, h=.038):
    x0, y0, x1, y1 = -p / 2, -(n - 1) * z - p / 2, p / 2 + width, p / 2
    records = []
    for r in (0, 1):
        for k in range(n):
            kind = "T2" if r == 0 and k == 0 else "T1"
            x = 0 if r == 0 else width
            y = -z * k if r == 0 else -z * (n - k - 1)
            records.append(pad(kind, x, y, '%s"' % num(p), r * n + k + 1, num(h)))
    xl = p / 2 + .02
    xr = width - xl
    xc = (xl + xr) / 2
    c = min(.05, (xr - xl) / 6)
    if c > 0:
        records += [segment(xl, y1, xl, y0), segment(xl, y0, xr, y0), segment(xr, y0, xr, y1),
                    segment(xr, y1, xc + c, y1), segment(xc - c, y1, xl, y1),
                    'Arc:: Layer:"Top Silk" Center:%s,%s Radius:%s Width:.01" Angle:.5 Sweep:.5' % (
                        num(xc), num(y1), num(c)),
                    reference_text(xc, y1 + .06, ".06")]
    name = name or ("DIP%d" % (2 * n) if width == .3 else "DIP%dW" % (2 * n))
    return entry(name, description or "Dual in-line, %d pins, %s inch rows" % (2 * n, num(width)),
                 (x0, y0, x1, y1), "U?", records)


def so_dip(n, z=.05, w=.027, x1r=.273, x2r=.427, name=None, description=None):
    length = (x2r - x1r) / 2
    bx1, by1 = x2r / 2, ((n - 1) * z + w) / 2
    cx = (x1r + x2r) / 4
    records = []
    for r in (0, 1):
        for k in range(n):
            x, y = (-cx, ((n - 1) / 2 - k) * z) if r == 0 else (cx, (k - (n - 1) / 2) * z)
            records.append(pad("S2", x, y, '%s",%s"' % (num(length), num(w)), r * n + k + 1, layer="Top Copper"))
    xs = x1r / 2 - .02
    c = min(.1, xs / 3)
    if c > 0:
        records += [segment(-xs, by1, -xs, -by1), segment(-xs, -by1, xs, -by1), segment(xs, -by1, xs, by1),
                    segment(xs, by1, c, by1), segment(c, by1, 0, by1 - c), segment(0, by1 - c, -c, by1),
                    segment(-c, by1, -xs, by1), reference_text(0, by1 + .03)]
    return entry(name or "SO%d" % (2 * n), description or "Small outline, %d pins" % (2 * n),
                 (-bx1, -by1, bx1, by1), "U?", records)


def quad_package(kind, nx, ny, z, w, x1r, x2r, y1r, y2r, name, description):
    lx, ly = (x2r - x1r) / 2, (y2r - y1r) / 2
    cx, cy = (x1r + x2r) / 4, (y1r + y2r) / 4
    total, h = 2 * (nx + ny), (nx + 1) // 2
    records = []

    def number(k, r, row):
        if kind == "PLCC":
            return ((nx + ny) * r + k + h + 1) if row == "side" else ((k + ny + (nx + ny) * r + h) % total) + 1
        return ((nx + ny) * r + k + 1) if row == "side" else k + ny + (nx + ny) * r + 1
    for r in (0, 1):
        for k in range(ny):
            x, y = (-cx, ((ny - 1) / 2 - k) * z) if r == 0 else (cx, (k - (ny - 1) / 2) * z)
            records.append(pad("S2", x, y, '%s",%s"' % (num(lx), num(w)), number(k, r, "side"), layer="Top Copper"))
    for r in (0, 1):
        for k in range(nx):
            x, y = ((k - (nx - 1) / 2) * z, -cy) if r == 0 else (((nx - 1) / 2 - k) * z, cy)
            records.append(pad("S2", x, y, '%s",%s"' % (num(ly), num(w)), number(k, r, "row"), layer="Top Copper",
                               rotation=".25"))
    inside = kind != "MLF"
    xs, ys = (x1r / 2 - .02, y1r / 2 - .02) if inside else (x2r / 2 + .02, y2r / 2 + .02)
    c = min(.05, min(xs, ys) / 8)
    width = ".01" if inside else ".006"
    if c > 0:
        records += [segment(-xs, ys - c, -xs, -ys, width), segment(-xs, -ys, xs, -ys, width),
                    segment(xs, -ys, xs, ys, width), segment(xs, ys, -xs + c, ys, width),
                    segment(-xs + c, ys, -xs, ys - c, width)]
        if kind == "PLCC":
            records.append('Arc:: Layer:"Top Silk" Width:.01" Center:0,%s Radius:0.025"' % num(ys - .05))
        elif kind == "PQFP":
            records.append('Arc:: Layer:"Top Silk" Width:.01" Center:%s,%s Radius:0.025"' % (num(-xs + .05),
                                                                                            num(ys - .05)))
        else:
            records.append('Arc:: Layer:"Top Silk" Width:.006" Center:%s,%s Radius:%s' % (
                num(-xs + 1.5 * c), num(ys - 1.5 * c), num(.5 * c)))
        records.append(reference_text(0, y2r / 2 + .036 if inside else ys + .036))
    return entry(name, description, (-x2r / 2, -y2r / 2, x2r / 2, y2r / 2), "U?", records)


ROW_NAMES = "ABCDEFGHJKLMNPRTUVWY"


def bga(nx, ny, z, copper, name, description):
    xh, yh = (nx - 1) * z / 2, (ny - 1) * z / 2
    records = []
    for r in range(ny):
        row = ROW_NAMES[r] if r < 20 else ROW_NAMES[r // 20 - 1] + ROW_NAMES[r % 20]
        for k in range(nx):
            records.append(pad("S1", k * z - xh, (ny - r - 1) * z - yh, '%s"' % num(copper), "%s%d" % (row, k + 1),
                               layer="Top Copper"))
    xo, yo, c = xh + z, yh + z, .75 * z
    records += [segment(-xo, yo, -xo, -yo + c, ".006"), segment(-xo, -yo + c, -xo + c, -yo, ".006"),
                segment(-xo + c, -yo, xo - c, -yo, ".006"), segment(xo - c, -yo, xo, -yo + c, ".006"),
                segment(xo, -yo + c, xo, yo - c, ".006"), segment(xo, yo - c, xo - c, yo, ".006"),
                segment(xo - c, yo, -xo, yo, ".006"), reference_text(0, yo + .036)]
    return entry(name, description, (-xh, -yh, xh, yh), "U?", records)


def two_pad_th(name, description, pitch, prefix, size=".06", hole=".032", pattern_pin1="T2"):
    half = pitch / 2
    records = [pad(pattern_pin1, -half, 0, '%s"' % size, 1, hole), pad("T1", half, 0, '%s"' % size, 2, hole),
               segment(-half + .08, .05, half - .08, .05), segment(-half + .08, -.05, half - .08, -.05),
               reference_text(0, .1)]
    return entry(name, description, (-half - .05, -.05, half + .05, .05), prefix, records)


def radial(name, description, pitch, diameter, prefix):
    half = pitch / 2
    records = [pad("T2", -half, 0, '.06"', 1, ".032"), pad("T1", half, 0, '.06"', 2, ".032"),
               'Arc:: Layer:"Top Silk" Width:.01" Center:0,0 Radius:%s"' % num(diameter / 2),
               reference_text(0, diameter / 2 + .04)]
    r = diameter / 2
    return entry(name, description, (-r, -r, r, r), prefix, records)


def inline(name, description, count, pitch, prefix, size=".06", hole=".035"):
    records = [pad("T2" if i == 0 else "T1", i * pitch, 0, '%s"' % size, i + 1, hole) for i in range(count)]
    records += [segment(-.05, .05, (count - 1) * pitch + .05, .05), segment(-.05, -.05, (count - 1) * pitch + .05, -.05),
                reference_text((count - 1) * pitch / 2, .1)]
    return entry(name, description, (-.05, -.05, (count - 1) * pitch + .05, .05), prefix, records)


def header2(name, description, count, prefix="J?"):
    records = []
    for i in range(count):
        records.append(pad("T2" if i == 0 else "T1", i * .1, 0, '.065"', 2 * i + 1, ".04"))
        records.append(pad("T1", i * .1, .1, '.065"', 2 * i + 2, ".04"))
    records.append(reference_text((count - 1) * .05, .2))
    return entry(name, description, (-.05, -.05, (count - 1) * .1 + .05, .15), prefix, records)


def chip(name, description, length, width, pad_length, pad_width, prefix):
    half = (length - pad_length) / 2 + pad_length / 2
    size = '%s",%s"' % (num(pad_length), num(pad_width))
    records = [pad("S2", -half + pad_length / 2, 0, size, 1, layer="Top Copper"),
               pad("S2", half - pad_length / 2, 0, size, 2, layer="Top Copper"),
               reference_text(0, width / 2 + .03)]
    return entry(name, description, (-length / 2 - .02, -width / 2, length / 2 + .02, width / 2), prefix, records)


def sot(name, description, pins, prefix="Q?"):
    records = [pad("S2", x, y, '.03",.035"', n, layer="Top Copper") for n, (x, y) in enumerate(pins, 1)]
    records.append(reference_text(0, .1))
    return entry(name, description, (-.06, -.05, .06, .05), prefix, records)


def thd_library():
    dips = [th_dip(n) for n in (2, 3, 4, 7, 8, 9, 10, 11, 12, 14)] + [th_dip(n, .6) for n in (12, 14, 16, 20, 24)]
    dips += [th_dip(n, .4) for n in (11, 12)]
    sips = [inline("SIP%d" % n, "Single in-line, %d pins" % n, n, .1, "U?") for n in range(2, 17)]
    resistors = [two_pad_th("R%d" % int(p * 1000), "Axial resistor, %s inch" % num(p), p, "R?")
                 for p in (.3, .4, .5, .6, .7, .8, .9, 1.0)]
    diodes = [two_pad_th("D%d" % int(p * 1000), "Axial diode, %s inch" % num(p), p, "D?")
              for p in (.3, .4, .5, .6, .7, .8)]
    caps = [two_pad_th("C%d" % int(p * 1000), "Ceramic capacitor, %s inch" % num(p), p, "C?")
            for p in (.1, .2, .25, .3, .4, .5, .6)]
    elcaps = [radial("CP%d_%d" % (int(p * 1000), int(d * 1000)), "Radial capacitor, %s inch pitch, %s inch across" % (
        num(p), num(d)), p, d, "C?") for p, d in ((.1, .2), (.1, .25), (.2, .3), (.2, .4), (.3, .5), (.3, .6),
                                                   (.4, .7), (.5, .8), (.5, 1.0))]
    transistors = [inline(n, d, 3, p, "Q?") for n, d, p in (
        ("TO92", "TO-92", .05), ("TO92W", "TO-92, wide pins", .1), ("TO220", "TO-220", .1),
        ("TO220V", "TO-220, upright", .1), ("TO126", "TO-126", .09), ("TO247", "TO-247", .215),
        ("TO3P", "TO-3P", .215), ("TO18", "TO-18", .05), ("TO39", "TO-39", .1))]
    headers = [inline("HDR1X%d" % n, "Header, 1 row of %d pins" % n, n, .1, "J?") for n in range(1, 21)]
    dual_headers = [header2("HDR2X%d" % n, "Header, 2 rows of %d pins" % n, n) for n in range(2, 21)]
    crystals = [two_pad_th(n, d, p, "Y?") for n, d, p in (
        ("HC49", "Crystal HC-49/U", .192), ("HC49S", "Crystal HC-49/S", .192), ("XTAL32K", "Watch crystal", .07),
        ("RES3", "Ceramic resonator", .2))]
    trimmers = [inline(n, d, 3, p, "R?") for n, d, p in (
        ("TRIM", "Trimmer, 3 pins in line", .1), ("TRIM3296", "Multi-turn trimmer", .1),
        ("POT9", "Potentiometer 9 mm", .2), ("POT16", "Potentiometer 16 mm", .2))]
    switches = [header2(n, d, c, "S?") for n, d, c in (
        ("DIP2", "DIP switch, 1 position", 1), ("DIP4", "DIP switch, 2 positions", 2),
        ("DIP8S", "DIP switch, 4 positions", 4), ("DIP16S", "DIP switch, 8 positions", 8),
        ("TACT6", "Tactile switch 6 mm", 2))]
    terminals = [inline("TERM%d" % n, "Screw terminal, %d ways" % n, n, .2, "J?", ".09", ".05") for n in range(2, 9)]
    power = [two_pad_th(n, d, p, pre, ".08", ".045") for n, d, p, pre in (
        ("FUSE", "Fuse holder 5x20", .9, "F?"), ("BAT", "Battery clip", .5, "B?"), ("L400", "Axial inductor", .4, "L?"),
        ("L300", "Ferrite bead", .3, "L?"), ("RELAY", "Relay coil pins", .3, "K?"))]
    leds = [radial(n, d, .1, s, "D?") for n, d, s in (("LED3", "LED 3 mm", .12), ("LED5", "LED 5 mm", .2),
                                                      ("LED8", "LED 8 mm", .32), ("LED10", "LED 10 mm", .4))]
    misc = [two_pad_th(n, d, p, pre) for n, d, p, pre in (
        ("JACK", "Jack, two pins", .2, "J?"), ("TP", "Test point", .1, "TP?"), ("BNC", "BNC connector", .2, "J?"),
        ("SPK", "Loudspeaker pins", .3, "LS?"), ("MIC", "Microphone pins", .1, "MK?"), ("ANT", "Antenna pin", .1, "E?"))]
    groups = [("Dual in-line", dips), ("Single in-line", sips), ("Resistors", resistors), ("Diodes", diodes),
              ("Ceramic capacitors", caps), ("Radial capacitors", elcaps), ("Transistors", transistors),
              ("Headers", headers), ("Dual-row headers", dual_headers), ("Crystals", crystals),
              ("Trimmers", trimmers), ("Switches", switches), ("Terminals", terminals), ("Power and coils", power),
              ("LEDs", leds), ("Other", misc)]
    return library("THROUGH-HOLE PCB LIBRARY", groups)


def smd_library():
    sizes = (("0201", .024, .012, .012, .012), ("0402", .04, .02, .02, .024), ("0603", .06, .03, .03, .035),
             ("0805", .08, .05, .04, .05), ("1206", .12, .06, .05, .065), ("1210", .12, .1, .05, .1),
             ("1812", .18, .12, .05, .13), ("2010", .2, .1, .06, .1), ("2512", .25, .12, .07, .125))
    resistors = [chip("R" + s, "Chip resistor " + s, l, w, pl, pw, "R?") for s, l, w, pl, pw in sizes]
    capacitors = [chip("C" + s, "Chip capacitor " + s, l, w, pl, pw, "C?") for s, l, w, pl, pw in sizes]
    tantalum = [chip("CT" + s, "Tantalum capacitor case " + s, l, w, .05, w * .8, "C?") for s, l, w in (
        ("A", .126, .063), ("B", .138, .11), ("C", .236, .126), ("D", .287, .17), ("E", .287, .17))]
    inductors = [chip("L" + s, "Chip inductor " + s, l, w, pl, pw, "L?") for s, l, w, pl, pw in sizes[2:]]
    melf = [chip(n, d, l, w, .04, w, "D?") for n, d, l, w in (
        ("MELF", "MELF diode", .23, .1), ("MINIMELF", "Mini-MELF diode", .14, .06), ("SOD123", "SOD-123", .14, .06),
        ("SOD323", "SOD-323", .1, .05), ("SOD523", "SOD-523", .07, .035), ("SMA", "DO-214AC", .2, .1), ("SMB", "DO-214AA", .21, .14),
        ("SMC", "DO-214AB", .3, .24))]
    sots = [sot(n, d, p) for n, d, p in (
        ("SOT23", "SOT-23", [(-.037, -.04), (.037, -.04), (0, .04)]),
        ("SC70", "SC-70", [(-.026, -.03), (.026, -.03), (0, .03)]),
        ("SOT143", "SOT-143", [(-.037, -.04), (.037, -.04), (.037, .04), (-.037, .04)]),
        ("SOT323", "SOT-323", [(-.026, -.035), (.026, -.035), (0, .035)]),
        ("SOT23-5", "SOT-23, 5 pins", [(-.037, -.04), (0, -.04), (.037, -.04), (.037, .04), (-.037, .04)]),
        ("SOT23-6", "SOT-23, 6 pins", [(-.037, -.04), (0, -.04), (.037, -.04), (.037, .04), (0, .04), (-.037, .04)]),
        ("SOT89", "SOT-89", [(-.059, -.06), (0, -.06), (.059, -.06)]),
        ("SOT223", "SOT-223", [(-.09, -.12), (0, -.12), (.09, -.12), (0, .12)]),
        ("DPAK", "TO-252", [(-.09, -.1), (.09, -.1), (0, .1)]),
        ("D2PAK", "TO-263", [(-.1, -.15), (.1, -.15), (0, .15)]))]
    soic = [so_dip(n, name="SOIC%d" % (2 * n), description="Small outline IC, %d pins" % (2 * n)) for n in range(4, 9)]
    soic += [so_dip(n, x1r=.38, x2r=.5, name="SOIC%dW" % (2 * n), description="Wide small outline IC, %d pins" % (2 * n))
             for n in range(7, 15)]
    ssop = [so_dip(n, z=.0256, w=.016, x1r=.22, x2r=.32, name="SSOP%d" % (2 * n),
                   description="Shrink small outline, %d pins" % (2 * n)) for n in (4, 7, 8, 10, 12, 14, 15)]
    tssop = [so_dip(n, z=.0256, w=.014, x1r=.18, x2r=.26, name="TSSOP%d" % (2 * n),
                    description="Thin shrink small outline, %d pins" % (2 * n)) for n in (4, 7, 8, 10, 12, 14)]
    plcc = [quad_package("PLCC", n, m, .05, .027, .5 + (n - 5) * .05, .7 + (n - 5) * .05, .5 + (m - 5) * .05,
                         .7 + (m - 5) * .05, "PLCC%d" % (2 * (n + m)), "Plastic leaded chip carrier, %d pins" % (
                             2 * (n + m)))
            for n, m in ((5, 5), (7, 7), (9, 9), (11, 11), (13, 13), (15, 15), (17, 17), (21, 21), (7, 9))]
    qfp = [quad_package("PQFP", n, n, .0197 if n > 12 else .0315, .012, n * .0197 + .05, n * .0197 + .15,
                        n * .0197 + .05, n * .0197 + .15, "QFP%d" % (4 * n), "Quad flat package, %d pins" % (4 * n))
           for n in (8, 11, 12, 16, 20, 25, 30, 36)]
    qfn = [quad_package("MLF", n, n, .0197, .01, n * .0197 - .02, n * .0197 + .04, n * .0197 - .02, n * .0197 + .04,
                        "QFN%d" % (4 * n), "Quad flat no-lead, %d pins" % (4 * n)) for n in (4, 5, 6, 7, 8, 10, 12, 16)]
    bgas = [bga(n, n, z, c, "BGA%d" % (n * n), "Ball grid array, %d balls" % (n * n)) for n, z, c in (
        (6, .0315, .016), (8, .0315, .016), (10, .0394, .018), (12, .0394, .018), (14, .0394, .018),
        (16, .0394, .018), (18, .0394, .018), (20, .0394, .018))]
    groups = [("Chip resistors", resistors), ("Chip capacitors", capacitors), ("Tantalum capacitors", tantalum),
              ("Chip inductors", inductors), ("Diodes", melf), ("Transistors", sots), ("SOIC", soic),
              ("SSOP and TSSOP", ssop + tssop), ("PLCC", plcc), ("QFP and QFN", qfp + qfn), ("BGA", bgas)]
    return library("SURFACE MOUNT PCB LIBRARY", groups)


LIBS = {
    "Analog.lib": analog_library(),
    "Cmos.lib": cmos_library(),
    "Discrete.lib": discrete_library(),
    "Ecl.lib": ecl_library(),
    "Memory.lib": memory_library(),
    "Micro.lib": micro_library(),
    "Pld.lib": pld_library(),
    "Smd.lib": smd_library(),
    "Thd.lib": thd_library(),
    "Ttl.lib": ttl_library(),
}

if __name__ == "__main__":
    for name, lines in LIBS.items():
        groups = sum(1 for line in lines if line.startswith(",--- "))
        entries, in_body = 0, False
        start = next(i for i, line in enumerate(lines) if line.startswith(",*** "))
        for line in lines[start:]:
            if in_body:
                in_body = line != ""
            elif line.startswith("$"):
                entries, in_body = entries + 1, True
        print("%-14s groups %3d entries %3d" % (name, groups, entries))
        with open(os.path.join(HERE, name), "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
