#!/usr/bin/env python3
# The autorouter bench board (bench/nets_bench.cpp, NetBoard) unrouted, as
# gEDA PCB text with its net list, for routing it with an outside router:
#   netboard_geda.py [rows] > board.pcb
#   printf 'AddRats(AllRats)\nAutoRoute(AllRats)\nAddRats(AllRats)\n' |
#       pcb-rnd --gui batch board.pcb
# Rows of 50 components of 8 thru pins 0.05" apart, 0.5" between
# components: pin 1 GND, pin 8 VCC, pins 2 to 4 each joined to pins 5 to 7
# of the next component in the row. 40 rows (the default) are the whole
# board, 2 rows its first 100 components.
import sys

cols, rows = 50, int(sys.argv[1]) if len(sys.argv) > 1 else 40
out = []
out.append('PCB["bench" 26.0in 21.0in]')
out.append('Grid[5.0mil 0.0000 0.0000 1]')
out.append('Groups("1,c:2,s")')
out.append('Styles["Signal,9.0mil,40.0mil,28.0mil,8.0mil"]')
nets = {"GND": [], "VCC": []}
for c in range(cols * rows):
    col = c % cols
    x, y = 0.5 + col * 0.5, 0.5 + (c // cols) * 0.5
    ref = "U%d" % (c + 1)
    out.append('Element["" "" "%s" "" %.4fin %.4fin 0.0mil -60.0mil 0 100 ""]' % (ref, x, 21.0 - y))
    out.append('(')
    for p in range(8):
        out.append('\tPin[%.1fmil 0.0mil 30.0mil 16.0mil 36.0mil 15.0mil "%d" "%d" ""]' % (p * 50.0, p + 1, p + 1))
    out.append(')')
    for p in range(8):
        name = None
        if p == 0: name = "GND"
        elif p == 7: name = "VCC"
        elif 1 <= p <= 3 and col < cols - 1: name = "N%d_%d" % (c, p)
        elif 4 <= p <= 6 and col > 0: name = "N%d_%d" % (c - 1, p - 3)
        if name: nets.setdefault(name, []).append("%s-%d" % (ref, p + 1))
out.append('Layer(1 "component")\n(\n)')
out.append('Layer(2 "solder")\n(\n)')
out.append('Layer(3 "silk")\n(\n)')
out.append('Layer(4 "silk")\n(\n)')
out.append('NetList()\n(')
for name, pins in nets.items():
    if len(pins) < 2: continue
    out.append('\tNet("%s" "(unknown)")\n\t(' % name)
    for pin in pins: out.append('\t\tConnect("%s")' % pin)
    out.append('\t)')
out.append(')')
print("\n".join(out))
