// One isolation pass on small boards measured against shapely
// (tests/isolation/pass_oracle.py): the pass lies on the boundary of the
// copper grown by half the tool plus the clearance, both ways within 1e-4,
// and the tool sweeps over no copper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "tests/isolation/isofixture.h"
#include "tests/testpaths.h"

namespace {

using isofixture::IsolationTest;
using namespace testitems;

// Pass runs the isolation on the fixture's board. The copper and the items Made() returns are then
// written to a text file, one item a line, and a Python script works out the expected outline by
// itself and prints the deviations.
class PassReference : public IsolationTest {
public:
    // The board's copper as the oracles read it.
    void WriteCopper(std::ostream& out) {
        // Seventeen significant digits carry a double through text unchanged. The setting stays on
        // the stream, so lines the callers write afterwards get the same precision, provided
        // WriteCopper runs first.
        out.precision(17);
        // The members form a ring, and the walk ends when it is back at head.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemOrigin(m) == kOriginFloodFill) continue;
            if (m->tag == kItemLine) {
                LineData d;
                DecodeLine(&d, m);
                if (d.firstVertex) {
                    out << "poly " << d.width;
                    // A vertex takes two cells, x in its own and y in the one linked behind it.
                    // The number of vertices varies, so the end of the line closes the polygon.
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
                // The cast makes the flags come out as a number even if the field is
                // character-sized.
                out << "pad " << int(d.flags) << " " << d.centerX << " " << d.centerY << " " << d.sizeX << " " << d.sizeY
                    << " " << d.rotation << "\n";
            }
        }
    }
    // Runs an oracle script of this folder over the file; its output.
    static std::string Oracle(const char* script, const std::string& path) {
        std::string folder = TestData("/../isolation/");
        // The script runs from its own folder, so the data path must not depend on the test's
        // working folder. Error output is merged in, which puts a Python traceback into the
        // returned text. If the pipe cannot be opened, the text is empty.
        FILE* pipe = popen(("cd '" + folder + "' && /usr/bin/python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r");
        std::string text;
        if (pipe) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            pclose(pipe);
        }
        // Set QV_KEEP_PASS to keep the data file and run a script on it by hand.
        if (!getenv("QV_KEEP_PASS")) std::remove(path.c_str());
        return text;
    }
    static std::string BoardPath() {
        // Counting up gives pass1.txt, pass2.txt and so on, so kept files of one run do not
        // overwrite each other.
        static int count = 0;
        return graphicdoc::GraphicDocument::TempPath(("pass" + std::to_string(++count) + ".txt").c_str());
    }
    // The board's copper and the pass as the oracle reads them; its answer.
    std::vector<double> Measure(double tool, double clearance) {
        std::string path = BoardPath();
        std::ofstream out(path);
        WriteCopper(out);
        // For tool 0.01 and clearance 0.005 the offset is 0.005 + 0.005 = 0.01.
        out << "offset " << tool / 2 + clearance << "\ntool " << tool << "\n";
        for (const isofixture::Produced& p : Made()) {
            if (p.kind == kItemLine) out << "line " << p.x1 << " " << p.y1 << " " << p.x2 << " " << p.y2 << "\n";
            else out << "made-arc " << p.cx << " " << p.cy << " " << p.r << " " << p.start << " " << p.sweep << "\n";
        }
        // Closing writes out the buffered lines; without it the script could read a cut-off file.
        out.close();
        std::string text = Oracle("pass_oracle.py", path);
        // The figures start at 1.0, far above the limits tested, so an unreadable answer cannot
        // pass as a good one.
        std::vector<double> figures(3, 1.0);
        if (std::sscanf(text.c_str(), "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) != 3) ADD_FAILURE() << text;
        return figures;
    }
    // Sets up the top isolation record and runs it. The defaults give a single pass without
    // overlap.
    void Pass(double tool, double clearance, int passes = 1, double overlap = 0.0) {
        Cell* record = GetHeaderRecord(head, kHeaderKeyTopIsolation);
        GetSubCell(record, kIsoPassCount)->a.i = passes;
        SetCellDouble(GetSubCell(record, kIsoOverlap), overlap);
        SetCellDouble(GetSubCell(record, kIsoTool), tool);
        SetCellDouble(GetSubCell(record, kIsoClearance), clearance);
        GetSubCell(record, kIsoTargetLayer)->a.i = 9;
        CellWord one = {}, zero = {}, none = {};
        one.i = 1;
        ChainAppendValue(record, kIsoSourceLayer, 0, one, none);
        ChainAppendValue(record, kIsoSourceLayer, 0, zero, none);
        // The command has to be set before the call. The worker function is called directly, so
        // its result is on the board when Pass returns.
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
             // This track crosses both the first and the fourth, so the expected boundary is that
             // of the merged copper and not of single tracks.
             t->Line(0.2, 0.05, 0.3, 0.4, 0.025);
             t->Line(0.1, 0.35, 0.6, 0.36, 0.01);
         }},
        {"pads of every shape, turned",
         [](PassReference* t) {
             t->Pad(0.1, 0.1, 2, 0.06, 0.04, 1, 0.1);
             t->Pad(0.25, 0.1, 1, 0.08, 0.04, 1, 0.3);
             t->Pad(0.4, 0.1, 6, 0.05, 0.03, 1, 0.0);
             t->Pad(0.55, 0.1, 1, 0.05, 0.05);
             // The track runs through the centres of all four pads and joins them into one piece.
             t->Line(0.1, 0.1, 0.55, 0.1, 0.01);
         }},
        {"arcs and a fill",
         [](PassReference* t) {
             t->Arc(0.3, 0.3, 0.15, 0.1, 0.5, 0.012);
             t->Arc(0.3, 0.3, 0.05, 0, 0, 0.01);
             t->Fill({{0.4, 0.05}, {0.6, 0.05}, {0.55, 0.2}});
             // The track starts on the fill's slanted edge, at 0.4 + 0.05 and 0.05 + 0.05, so the
             // two grow as one shape.
             t->Line(0.45, 0.1, 0.7, 0.4, 0.01);
         }},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.name);
        // DeleteRecord returns the next member, so the loop must not step on after it. Header
        // records stay, while the last board's copper and pass go.
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        Square(-1, -1, 2, 2);
        b.make(this);
        Pass(0.01, 0.005);
        // An empty pass has no point off the boundary, so the first figure would say nothing about
        // it.
        ASSERT_FALSE(Made().empty());
        std::vector<double> f = Measure(0.01, 0.005);
        EXPECT_LT(f[0], 1e-4) << "a point of the pass off the grown boundary";
        // The first figure alone would accept a pass that stops halfway; this one measures from
        // the boundary back to the pass.
        EXPECT_LT(f[1], 1e-4) << "a part of the grown boundary not milled";
        EXPECT_LT(f[2], 1e-6) << "the tool cut copper";
    }
}

// Every pass of a three-pass isolation against Clipper's round offset of
// the copper by its distance: tool / 2 + clearance, and the step (tool less
// overlap) more for each later pass.
TEST_F(PassReference, EveryPassIsClippersOffset) {
    Square(-1, -1, 2, 2);
    Line(0.1, 0.1, 0.5, 0.1, 0.008);
    Line(0.5, 0.1, 0.6, 0.3, 0.012);
    Line(0.2, 0.05, 0.3, 0.4, 0.025);
    Pad(0.1, 0.3, 2, 0.06, 0.04, 1, 0.1);
    Pad(0.4, 0.45, 1, 0.08, 0.04, 1, 0.3);
    Pad(0.6, 0.1, 1, 0.05, 0.05);
    Arc(0.8, 0.3, 0.1, 0.1, 0.5, 0.012);
    Fill({{0.7, 0.5}, {0.9, 0.55}, {0.8, 0.7}});
    const double tool = 0.01, overlap = 0.002, clearance = 0.005;
    Pass(tool, clearance, 3, overlap);
    std::string path = BoardPath();
    std::ofstream out(path);
    WriteCopper(out);
    // The step is 0.01 - 0.002 = 0.008, so the three distances are 0.01, 0.018 and 0.026.
    for (int n = 1; n <= 3; n++) out << "pass " << n << " " << tool / 2 + clearance + (n - 1) * (tool - overlap) << "\n";
    for (const isofixture::Produced& p : Made()) {
        // The number starts after the five characters of the prefix, so $ISO_2 gives 2. The name
        // must be at least that long.
        int n = std::atoi(p.signal.c_str() + 5);   // "$ISO_n"
        if (p.kind == kItemLine) out << "line " << n << " " << p.x1 << " " << p.y1 << " " << p.x2 << " " << p.y2 << "\n";
        else out << "made-arc " << n << " " << p.cx << " " << p.cy << " " << p.r << " " << p.start << " " << p.sweep << "\n";
    }
    out.close();
    std::istringstream answer(Oracle("clipper_oracle.py", path));
    int passes = 0, n;
    double a, b;
    // Reading stops at the first text that is not a full triple, so a script error leaves the
    // count short.
    while (answer >> n >> a >> b) {
        SCOPED_TRACE(testing::Message() << "pass " << n);
        passes++;
        EXPECT_LT(a, 1e-4) << "a point of the pass off Clipper's offset";
        EXPECT_LT(b, 1e-4) << "a part of Clipper's offset not milled";
    }
    // Without this count an empty answer would pass, as the loop would check nothing. The message
    // shows the whole output, including what was already read.
    EXPECT_EQ(passes, 3) << answer.str();
}

}  // namespace
