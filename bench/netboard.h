// The seeded net board of the benchmarks and the outside checks: components
// of 8 thru pins in a grid 0.5" apart (50 x 40, 2,000 components, unless
// told otherwise), named U1, U2, ... with pins 1 to 8. Pins 1 and 8 are GND
// and VCC, joined along each row by a bus (so each is one piece a row);
// pins 2-4 of a component go to pins 5-7 of the next in its row, routed
// down on Top, along a lane on Bottom and up on Top, with vias at the
// corners; every hole is half its pad. Seeded faults, listed in `faults`:
// - gaps: every 50th route left out;
// - clearance: at every 7th component a spur of its second route's lane
//   runs 0.005" beside its third route's lane (the clearances are 0.008");
// - shorts: at every 97th component a bridge on Bottom joins its third
//   and fourth routes' lanes.
// The benchmarks build one board for the whole run; the tests build small
// ones and free them.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "nets/netscan.h"

namespace netboard {

// Appends a Component at (x, y) with its bounds (x1, y1) to (x2, y2) to the
// ring, its reference (pin label 1) when one is given and its name text
// behind the coordinates when one is given; answers its inner ring, where
// the caller puts its pads.
inline Cell* AppendBenchComponent(Cell* ring, double x, double y, double x1, double y1, double x2, double y2,
                                  const char* reference = nullptr, const char* name = nullptr) {
    Cell* comp = ListAppendTagged(ring, MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    comp->link = inner;
    inner->link = comp;
    Cell* last = ListAppendTagged(inner, kHeaderKeyFileName);
    for (auto [code, v] : {std::pair{kCompRotation, 0.0}, {kCompX, x}, {kCompY, y}, {kCompX1, x1}, {kCompY1, y1},
                           {kCompX2, x2}, {kCompY2, y2}})
        last = ChainAppendValue(last, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
    if (name) StoreCellText(last, name);
    if (reference) StoreCellText(ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | 1u << 8), reference);
    return inner;
}

struct Faults {
    std::vector<std::string> unrouted;                          // signal names
    std::vector<std::pair<std::string, std::string>> near;      // (spur's signal, its lane's neighbour)
    std::vector<std::pair<std::string, std::string>> shorts;    // the two bridged signals
    // The fault sites (x1, y1, x2, y2, inch) of the spurs and bridges.
    std::vector<std::pair<std::vector<double>, bool>> sites;    // box, true for a short
};

struct NetBoard {
    EditingWindow* window;
    Cell* head;
    int columns, rows;
    Faults faults;

    Cell* Track(double x1, double y1, double x2, double y2, uint16_t layer) {
        Cell* line = ListAppendTagged(head, MakeItemTagWord(kItemLine, 0, layer));
        Cell* t = line;
        for (auto [code, v] : {std::pair{kLineWidth, 0.01}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        return line;
    }
    Cell* PadAt(Cell* ring, double x, double y, uint8_t type, double size, Cell* signal, int pin) {
        Cell* pad = ListAppendTagged(ring, MakeItemTagWord(kItemPad, type, 1));
        Cell* t = pad;
        for (auto [code, v] : {std::pair{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, size}, {kPadSizeY, size},
                               {kPadHole, size / 2}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        if (pin) t = ChainAppendValue(t, kPadPin, 0, WordOfInt(pin), WordOfInt(0));
        if (signal) ChainAppendValue(t, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
        return pad;
    }
    static std::string SignalName(int c, int p) { return "N" + std::to_string(c) + "_" + std::to_string(p); }
    Cell* Signal(int c, int p) {
        char name[32];
        snprintf(name, sizeof name, "%s", SignalName(c, p).c_str());
        return GetSignalName(head, name);
    }
    // Route p (1 to 3) of the n-th routed component, counted from 1 over
    // the board: left out every 50th.
    static bool Unrouted(int n, int p) { return (3 * n + p) % 50 == 0; }
    static double Lane(int c, int p, double y) { return y - 0.1 - (p + 3 * (c % 2)) * 0.05; }

    explicit NetBoard(int columnCount = 50, int rowCount = 40) : columns(columnCount), rows(rowCount) {
        window = NewEditingWindowRecord(2, 0);
        head = CreateDataFile(window, "C:\\bench\\nets.pcb", KindAndCode(2u, kFileTypeNative6));
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerSilk, 0x808080, 0, "Silk");     // 0, so that Top is 1 and Bottom 2
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
        GetLayerByName(head, kLayerCopper, 0x0000FF, 0, "Bottom");
        for (uint8_t code : {kNetScanLineToLine, kNetScanLineToPad, kNetScanPadToPad})
            SetCellDouble(GetHeaderSubCell(head, kHeaderKeyNetScan, MakeItemTagWord(code, 3, 0)), 0.008);
        char gndName[] = "GND", vccName[] = "VCC";
        Cell* gnd = GetSignalName(head, gndName);
        Cell* vcc = GetSignalName(head, vccName);
        int routed = 0;
        for (int c = 0; c < columns * rows; c++) {
            int column = c % columns;
            double x = column * 0.5, y = (c / columns) * 0.5;
            std::string reference = "U" + std::to_string(c + 1);
            Cell* inner = AppendBenchComponent(head, x, y, x - 0.05, y - 0.05, x + 0.4, y + 0.05, reference.c_str());
            for (int p = 0; p < 8; p++) {
                Cell* signal = p == 0 ? gnd : p == 7 ? vcc : nullptr;
                if (p >= 1 && p <= 3 && column < columns - 1) signal = Signal(c, p);
                if (p >= 4 && p <= 6 && column > 0) signal = Signal(c - 1, p - 3);
                PadAt(inner, x + p * 0.05, y, 1, 0.03, signal, p + 1);
            }
            Track(x, y, x, y + 0.03, 1);                       // GND stub and bus on Top
            Track(x + 0.35, y, x + 0.35, y - 0.06, 2);         // VCC stub and bus on Bottom
            if (column < columns - 1) {
                Track(x, y + 0.03, x + 0.5, y + 0.03, 1);
                Track(x + 0.35, y - 0.06, x + 0.85, y - 0.06, 2);
            }
            if (column == columns - 1) continue;
            int n = ++routed;
            for (int p = 1; p <= 3; p++) {
                if (Unrouted(n, p)) {
                    faults.unrouted.push_back(SignalName(c, p));
                    continue;
                }
                double from = x + p * 0.05, to = x + 0.5 + (p + 3) * 0.05;
                double lane = Lane(c, p, y);
                Track(from, y, from, lane, 1);
                PadAt(head, from, lane, 3, 0.025, nullptr, 0);
                Track(from, lane, to, lane, 2);
                PadAt(head, to, lane, 3, 0.025, nullptr, 0);
                Track(to, lane, to, y, 1);
            }
            bool routes12 = !Unrouted(n, 1) && !Unrouted(n, 2), routes23 = !Unrouted(n, 2) && !Unrouted(n, 3);
            if (n % 7 == 3 && routes12) {   // a spur of lane 1 ending 0.005" beside lane 2
                double lane1 = Lane(c, 1, y), lane2 = Lane(c, 2, y), sx = x + 0.2;
                Track(sx, lane1, sx, lane2 + 0.015, 2);
                Track(sx, lane2 + 0.015, sx + 0.1, lane2 + 0.015, 2);
                faults.near.push_back({SignalName(c, 1), SignalName(c, 2)});
                faults.sites.push_back({{sx - 0.005, lane2, sx + 0.105, lane1}, false});
            }
            if (n % 97 == 50 && routes23) {   // a bridge from lane 2 to lane 3
                double lane2 = Lane(c, 2, y), lane3 = Lane(c, 3, y), bx = x + 0.35;
                Track(bx, lane2, bx, lane3, 2);
                faults.shorts.push_back({SignalName(c, 2), SignalName(c, 3)});
                faults.sites.push_back({{bx - 0.005, lane3, bx + 0.005, lane2}, true});
            }
        }
    }
    ~NetBoard() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    NetBoard(const NetBoard&) = delete;
    NetBoard& operator=(const NetBoard&) = delete;
};

}  // namespace netboard
