// A board for the net tests: the command test's window and PCB document
// (copper layers 1 Top and 2 Bottom) with a Plane layer 3 "GND" and a Silk
// layer 4, and builders of tracks, pads, fills, texts and Components with
// signals. A schematic document is made by MakeSchematic.
#pragma once

#include <string>
#include <vector>

#include "core/tables.h"
#include "nets/netscan.h"
#include "nets/ratnest.h"
#include "tests/commands/commandscript.h"

namespace netfixture {

using namespace testitems;

class NetTest : public commandscript::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        testfiles::AddLayer(head, 3, kLayerPlane, "GND");
        testfiles::AddLayer(head, 4, kLayerSilk, "Silk");
    }

    // Layers 0 Drawing, 1 Symbols, 2 Schematic instead of the board's.
    void MakeSchematic() {
        for (Cell* m = NextMember(head); m != head;) {
            Cell* next = NextMember(m);
            if (m->tag == kTagHeaderRecord && uint16_t(m->tag | m->subType << 8) == kHeaderKeyLayer) DeleteRecord(m);
            m = next;
        }
        testfiles::AddLayer(head, 0, kLayerDrawing, "Drawing");
        testfiles::AddLayer(head, 1, kLayerSymbols, "Symbols");
        testfiles::AddLayer(head, 2, kLayerSchematic, "Schematic");
    }

    // Every item gone, the header records kept: a new board in the same document.
    void ClearItems() {
        for (Cell* m = NextMember(head); m != head;) {
            Cell* next = NextMember(m);
            if (m->tag != kTagHeaderRecord) ReleaseCellTree(m);
            m = next;
        }
    }
    Cell* Signal(const char* name) {
        char text[64];
        snprintf(text, sizeof text, "%s", name);
        return GetSignalName(head, text);
    }
    static Cell* WithSignal(Cell* item, Cell* signal) {
        ChainAppendValue(LastNumberCell(item), kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
        return item;
    }
    Cell* Arc(double cx, double cy, double r, double start, double sweep, uint16_t layer = 1, double width = 0.01) {
        return AddItem(head, MakeItemTagWord(kItemArc, 0, layer),
                       {{kArcWidth, width}, {kArcCenterX, cx}, {kArcCenterY, cy}, {kArcRadius, r},
                        {kArcStart, start}, {kArcSweep, sweep}});
    }
    Cell* SizedPad(Cell* ring, double x, double y, uint8_t type, uint16_t layer, double sx, double sy) {
        return AddItem(ring, MakeItemTagWord(kItemPad, type, layer),
                       {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, sx}, {kPadSizeY, sy}});
    }
    Cell* Label(double x, double y, const char* text, uint16_t layer) {
        return AddItem(head, MakeItemTagWord(kItemText, 0, layer), {{kTextHeight, 0.05}, {kTextX, x}, {kTextY, y}},
                       text);
    }
    // A Component named `reference` at (x, y) with bounds ±extent and
    // oval thru pads at the offsets, each with the signal given (or none)
    // and pin number 1, 2, ...
    Component Part(const char* reference, double x, double y, std::vector<std::pair<WorldPoint, Cell*>> pads,
                   double extent = 0.5) {
        Component c = AddComponent(head, "DIP", x, y);
        AddPinLabel(c, 1, reference);
        SetCellDouble(FindSubCell(c.header, kCompX1), x - extent);
        SetCellDouble(FindSubCell(c.header, kCompY1), y - extent);
        SetCellDouble(FindSubCell(c.header, kCompX2), x + extent);
        SetCellDouble(FindSubCell(c.header, kCompY2), y + extent);
        int pin = 1;
        for (const auto& [at, signal] : pads) {
            Cell* pad = SizedPad(c.head, x + at.x, y + at.y, 1, 1, 0.06, 0.06);
            ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin++), WordOfInt(0));
            if (signal) WithSignal(pad, signal);
        }
        return c;
    }

    // A scan of the window's document, filled as every command fills it.
    NetScanState& Scan() {
        state = std::make_unique<NetScanState>();
        EXPECT_EQ(FillNetScanState(state.get(), window, head, 0), 1);
        return *state;
    }
    static bool Reached(const Cell* item) { return (item->tag & kItemMarkHighlight) == kItemMarkHighlighted; }
    int ReachedCount() {
        int n = 0;
        WalkDocumentItems(head, [&](Cell* item, Cell*) { n += ItemKind(item) != kItemComponent && Reached(item); });
        return n;
    }
    std::unique_ptr<NetScanState> state;
};

// The Net menu's scans on a window with a status bar, so that their
// messages are drawn, and the rat lines they leave counted.
class NetCommandTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        window->StatusBar = reinterpret_cast<WindowHandle>(uintptr_t(0x900));
        RatLineWidthCell(head);   // the default width every scan stores first
    }
    int RatLineCount() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag == kItemLine && m->value == kRatnestLayer;
        return n;
    }
};

}  // namespace netfixture
