// One isolation pass on small boards measured against shapely
// (tests/isolation/pass_oracle.py): the pass lies on the boundary of the
// copper grown by half the tool plus the clearance, both ways within 1e-4,
// and the tool sweeps over no copper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using namespace testitems;

class PassReference : public IsolationTest {
public:
    // The board's copper and the pass as the oracle reads them; its answer.
    std::vector<double> Measure(double tool, double clearance) {
        static int count = 0;
        std::string path = graphicdoc::GraphicDocument::TempPath(("pass" + std::to_string(++count) + ".txt").c_str());
        std::ofstream out(path);
        out.precision(17);
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemOrigin(m) == kOriginFloodFill) continue;
            if (m->tag == kItemLine) {
                LineData d;
                DecodeLine(&d, m);
                if (d.firstVertex) {
                    out << "poly " << d.width;
                    for (Cell* x = d.firstVertex; x; x = NextFillVertex(x)) out << " " << CellDouble(x) << " " << CellDouble(x->link);
                    out << "\n";
                } else {
                    out << "seg " << d.x1 << " " << d.y1 << " " << d.x2 << " " << d.y2 << " " << d.width << "\n";
                }
            } else if (m->tag == kItemArc) {
                ArcData d;
                DecodeArc(&d, m);
                out << "arc " << d.centerX << " " << d.centerY << " " << d.radius << " " << d.start << " " << d.sweep << " "
                    << d.width << "\n";
            } else if (m->tag == kItemPad) {
                PadData d;
                DecodePad(&d, m);
                out << "pad " << int(d.flags) << " " << d.centerX << " " << d.centerY << " " << d.sizeX << " " << d.sizeY
                    << " " << d.rotation << "\n";
            }
        }
        out << "offset " << tool / 2 + clearance << "\ntool " << tool << "\n";
        for (const isofixture::Produced& p : Made()) {
            if (p.kind == kItemLine) out << "line " << p.x1 << " " << p.y1 << " " << p.x2 << " " << p.y2 << "\n";
            else out << "made-arc " << p.cx << " " << p.cy << " " << p.r << " " << p.start << " " << p.sweep << "\n";
        }
        out.close();
        std::string script = std::string(QV_TEST_DATA) + "/../isolation/pass_oracle.py";
        FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r");
        std::vector<double> figures(3, 1.0);
        char text[4096] = "";
        if (pipe) {
            size_t n = fread(text, 1, sizeof text - 1, pipe);
            text[n] = 0;
            pclose(pipe);
        }
        if (std::sscanf(text, "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) != 3) ADD_FAILURE() << text;
        if (!getenv("QV_KEEP_PASS")) std::remove(path.c_str());
        return figures;
    }
    void Pass(double tool, double clearance) {
        Cell* record = GetHeaderRecord(head, kHeaderKeyTopIsolation);
        GetSubCell(record, kIsoPassCount)->a.i = 1;
        SetCellDouble(GetSubCell(record, kIsoTool), tool);
        SetCellDouble(GetSubCell(record, kIsoClearance), clearance);
        GetSubCell(record, kIsoTargetLayer)->a.i = 9;
        CellWord one = {}, zero = {}, none = {};
        one.i = 1;
        ChainAppendValue(record, kIsoSourceLayer, 0, one, none);
        ChainAppendValue(record, kIsoSourceLayer, 0, zero, none);
        window->WorkerCommand = kIsolateTop;
        TrackIsolationThread(window);
    }
};

TEST_F(PassReference, PassOneIsTheGrownCopperBoundary) {
    struct Board {
        const char* name;
        std::function<void(PassReference*)> make;
    } boards[] = {
        {"tracks of several widths",
         [](PassReference* t) {
             t->Line(0.1, 0.1, 0.5, 0.1, 0.008);
             t->Line(0.5, 0.1, 0.6, 0.3, 0.012);
             t->Line(0.2, 0.05, 0.3, 0.4, 0.025);
             t->Line(0.1, 0.35, 0.6, 0.36, 0.01);
         }},
        {"pads of every shape, turned",
         [](PassReference* t) {
             t->Pad(0.1, 0.1, 2, 0.06, 0.04, 1, 0.1);
             t->Pad(0.25, 0.1, 1, 0.08, 0.04, 1, 0.3);
             t->Pad(0.4, 0.1, 6, 0.05, 0.03, 1, 0.0);
             t->Pad(0.55, 0.1, 1, 0.05, 0.05);
             t->Line(0.1, 0.1, 0.55, 0.1, 0.01);
         }},
        {"arcs and a fill",
         [](PassReference* t) {
             t->Arc(0.3, 0.3, 0.15, 0.1, 0.5, 0.012);
             t->Arc(0.3, 0.3, 0.05, 0, 0, 0.01);
             t->Fill({{0.4, 0.05}, {0.6, 0.05}, {0.55, 0.2}});
             t->Line(0.45, 0.1, 0.7, 0.4, 0.01);
         }},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.name);
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        Square(-1, -1, 2, 2);
        b.make(this);
        Pass(0.01, 0.005);
        ASSERT_FALSE(Made().empty());
        std::vector<double> f = Measure(0.01, 0.005);
        EXPECT_LT(f[0], 1e-4) << "a point of the pass off the grown boundary";
        EXPECT_LT(f[1], 1e-4) << "a part of the grown boundary not milled";
        EXPECT_LT(f[2], 1e-6) << "the tool cut copper";
    }
}

}  // namespace
