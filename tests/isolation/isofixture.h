// A PCB document with a window for the flood and isolation engine: items on
// copper layers, a block outline, a work record on the window, and what the
// run added to the document read back as plain segments and arcs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "isolation/isolation.h"
#include "tests/core/test_items.h"
#include "tests/graphic/graphicdoc.h"

namespace isofixture {

using namespace testitems;

struct Produced {
    uint8_t kind;           // kItemLine or kItemArc
    double x1, y1, x2, y2;  // a line
    double cx, cy, r, start, sweep, width;
    std::string signal;
    uint16_t layer;
};

class IsolationTest : public ::testing::Test {
public:
    void SetUp() override {
        window = doc.window;
        head = doc.head;
        work.window = window;
        work.dataFile = head;
        SetSourceLayer(&work, 1);
        SetSourceLayer(&work, 0);
        work.targetLayer = 1;
    }
    void TearDown() override { ReleaseIsolationLists(&work); }

    // The block: its bounds, then its vertices.
    void Block(std::initializer_list<WorldPoint> vertices) {
        Cell* region = GetHeaderRecord(head, kHeaderKeyBlockRegion);
        FreeChain(region);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (WorldPoint v : vertices)
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        Cell* last = AppendDoubles(region, {{kLineX1, x0}, {kLineY1, y0}, {kLineX2, x1}, {kLineY2, y1}});
        for (WorldPoint v : vertices) last = AppendDoubles(last, {{kLineVertexX, v.x}, {kLineVertexY, v.y}});
        window->DefinedBlock = region;
    }
    void Square(double x0, double y0, double x1, double y1) { Block({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

    Cell* Signal(const char* name) {
        std::string n = name;
        return GetSignalName(head, n.data());
    }
    Cell* WithSignal(Cell* item, const char* name) {
        Cell* last = item;
        while (last->link) last = last->link;
        CellWord a = {}, b = {};
        b.cell = Signal(name);
        ChainAppendValue(last, kLineSignal, 0, a, b);
        return item;
    }
    Cell* Line(double x1, double y1, double x2, double y2, double width, uint16_t layer = 1) {
        return AddItem(head, MakeItemTagWord(kItemLine, 0, layer),
                       {{kLineWidth, width}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
    }
    Cell* Arc(double cx, double cy, double r, double start, double sweep, double width, uint16_t layer = 1) {
        return AddItem(head, MakeItemTagWord(kItemArc, 0, layer),
                       {{kArcWidth, width}, {kArcCenterX, cx}, {kArcCenterY, cy}, {kArcRadius, r}, {kArcStart, start},
                        {kArcSweep, sweep}});
    }
    Cell* Pad(double x, double y, uint8_t type, double sx, double sy, uint16_t layer = 1, double rotation = 0) {
        return AddItem(head, MakeItemTagWord(kItemPad, type, layer),
                       {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, sx}, {kPadSizeY, sy}, {kPadRotation, rotation}});
    }
    Cell* Fill(std::initializer_list<WorldPoint> vertices, double width = 0.0, uint16_t layer = 1) {
        return Fill(std::vector<WorldPoint>(vertices), width, layer);
    }
    Cell* Fill(const std::vector<WorldPoint>& vertices, double width = 0.0, uint16_t layer = 1) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (WorldPoint v : vertices)
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        Cell* item = AddItem(head, MakeItemTagWord(kItemLine, 0, layer),
                             {{kLineWidth, width}, {kLineX1, x0}, {kLineY1, y0}, {kLineX2, x1}, {kLineY2, y1}});
        Cell* last = item;
        while (last->link) last = last->link;
        for (WorldPoint v : vertices) last = AppendDoubles(last, {{kLineVertexX, v.x}, {kLineVertexY, v.y}});
        return item;
    }

    // Copper of every kind scattered over the square (x0, y0) to (x0 + 1,
    // y0 + 1) on layer 1: tracks of several widths, pads of every shape
    // turned, arcs and circles, and one fill; crossings, touches and
    // shared ends come by chance.
    void RandomCopper(unsigned seed, int tracks, double x0 = 0, double y0 = 0) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.05, 0.95), step(-0.2, 0.2), turn(0, 1);
        const double widths[] = {0.008, 0.01, 0.012, 0.025};
        for (int i = 0; i < tracks; i++) {
            double x = x0 + u(rng), y = y0 + u(rng);
            Line(x, y, x + step(rng), y + step(rng), widths[i % 4]);
        }
        const uint8_t types[] = {1, 2, 6, 1};
        for (int i = 0; i < tracks / 3; i++)
            Pad(x0 + u(rng), y0 + u(rng), types[i % 4], 0.05, i % 2 ? 0.03 : 0.05, 1, i % 3 ? turn(rng) : 0.0);
        for (int i = 0; i < tracks / 5 + 1; i++)
            Arc(x0 + u(rng), y0 + u(rng), 0.02 + 0.1 * turn(rng), turn(rng), i % 2 ? 0.0 : 0.3, 0.01);
        double fx = x0 + u(rng) * 0.7, fy = y0 + u(rng) * 0.7;
        Fill({{fx, fy}, {fx + 0.2, fy + 0.03}, {fx + 0.15, fy + 0.2}, {fx + 0.02, fy + 0.12}});
    }

    // A board like a small two-layer one with a copper pour on layer 2: a
    // zone of `vertices` short sides (a wavy outline, as a pour follows the
    // clearances around pads) over (0, 0) to (1.8, 1), with pads and short
    // tracks on it and around it, and a block around everything.
    void ZoneBoard(int vertices) {
        std::vector<WorldPoint> zone;
        for (int i = 0; i < vertices; i++) {
            double a = 2 * M_PI * i / vertices;
            double wave = 0.02 * std::sin(97 * a) + 0.01 * std::sin(31 * a);
            zone.push_back({0.9 + (0.8 + wave) * std::cos(a), 0.5 + (0.45 + wave / 2) * std::sin(a)});
        }
        Fill(zone, 0.0, 2);
        for (int i = 0; i < 30; i++) {
            double x = 0.1 + 0.055 * i, y = 0.15 + 0.025 * (i % 7);
            Pad(x, y, 1, 0.06, 0.06, 0);
            Line(x, y, x + 0.03, y + 0.6, 0.016, 2);
            Line(x + 0.03, y + 0.6, x + 0.05, y + 0.72, 0.016, 2);
        }
        Square(-0.1, -0.1, 1.9, 1.1);
    }

    // The items of origin 1, in document order.
    std::vector<Produced> Made() {
        std::vector<Produced> out;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemOrigin(m) != kOriginFloodFill) continue;
            Produced p = {};
            p.kind = m->tag;
            p.layer = ItemLayer(m);
            Cell* signal = nullptr;
            if (m->tag == kItemLine) {
                LineData d;
                DecodeLine(&d, m);
                p.x1 = d.x1, p.y1 = d.y1, p.x2 = d.x2, p.y2 = d.y2, p.width = d.width;
                signal = d.signal;
            } else {
                ArcData d;
                DecodeArc(&d, m);
                p.cx = d.centerX, p.cy = d.centerY, p.r = d.radius, p.start = d.start, p.sweep = d.sweep, p.width = d.width;
                signal = d.signal;
            }
            if (signal) p.signal = RecordName(signal);
            out.push_back(p);
        }
        return out;
    }
    static std::string RecordName(Cell* record) {
        char name[64] = "";
        CopyRecordText(name, sizeof name, record);
        return name;
    }
    // Runs the flood steps of outlines and emission.
    void Outline() {
        BuildSourceItemList(&work);
        BuildClearanceVectors(&work);
        BuildItemOutlines(&work);
    }

    graphicdoc::GraphicDocument doc;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
    IsolationWork work;
};

// A FloodFill record with every value set, so the run writes no default:
// layer 1 filled from layer 1, the hatch grid four tools wide.
inline void SetFloodRecord(Cell* head, double tool, double clearance) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyFloodFill);
    SetCellDouble(GetSubCell(record, kFloodToLine), clearance);
    SetCellDouble(GetSubCell(record, kFloodToPad), clearance);
    SetCellDouble(GetSubCell(record, kFloodLine), tool);
    SetCellDouble(GetSubCell(record, kFloodHatchGrid), 4 * tool);
    CellWord layer = {}, none = {};
    layer.i = 1;
    ChainAppendValue(record, kFloodTargetLayer, 0, layer, none);
    ChainAppendValue(record, kFloodSourceLayer, 0, layer, none);
}

// Whole runs on the window: the FloodFill and isolation side records set,
// and the run's thread procedure called on the test's thread.
class IsoRunTest : public IsolationTest {
public:
    void FloodSetup(double tool, double clearance) { SetFloodRecord(head, tool, clearance); }
    // A TopIsolation or BottomIsolation record.
    Cell* Side(uint16_t key, int passes, double tool, double overlap, double clearance, double floodTool = 0,
               double floodAngle = 0) {
        Cell* record = GetHeaderRecord(head, key);
        GetSubCell(record, kIsoPassCount)->a.i = passes;
        SetCellDouble(GetSubCell(record, kIsoTool), tool);
        SetCellDouble(GetSubCell(record, kIsoOverlap), overlap);
        SetCellDouble(GetSubCell(record, kIsoClearance), clearance);
        SetCellDouble(GetSubCell(record, kIsoFloodTool), floodTool);
        SetCellDouble(GetSubCell(record, kIsoFloodAngle), floodAngle);
        SetCellDouble(GetSubCell(record, kIsoFloodOverlap), floodTool / 10);
        SetCellDouble(GetSubCell(record, kIsoFloodClearance), clearance);
        GetSubCell(record, kIsoTargetLayer)->a.i = key == kHeaderKeyTopIsolation ? 1 : 2;
        CellWord layer = {}, none = {};
        layer.i = key == kHeaderKeyTopIsolation ? 1 : 2;
        ChainAppendValue(record, kIsoSourceLayer, 0, layer, none);
        return record;
    }
    uint32_t Run(uint32_t (*thread)(EditingWindow*), uint32_t command) {
        window->WorkerCommand = command;
        return thread(window);
    }
};

}  // namespace isofixture
