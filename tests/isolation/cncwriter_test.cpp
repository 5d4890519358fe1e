// The CNC writer's lines: number forms, travel and cut moves, tool changes,
// arcs as arcs or chords, mirroring and the drill file body, compared with
// whole expected files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "isolation/cncwriter.h"
#include "platform/file.h"
#include "tests/testfiles.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;

// A G-code writer with 4 decimals, the mill group's defaults and its first
// item still to finish.
CncWriter Gcode(int digits = 4) {
    // Tests change single fields of this writer, so the expected texts rest on these numbers: cuts
    // at Z-0.0100, lifts to Z0.0500, tool changes at Z1.0000. toolSize is left alone; tests that
    // depend on the tool staying down between cuts set it themselves.
    CncWriter w;
    w.mode = kCncGcode;
    w.digits = digits;
    w.up = 0.05, w.down = -0.01, w.change = 1.0, w.feed = 5.0;
    w.drillUp = 0.05, w.drillDown = -0.1, w.drillFeed = 5.0;
    w.toolKind = kToolMillTop;
    return w;
}

CncWriter Hpgl() {
    CncWriter w = Gcode();
    w.mode = kCncHpgl;
    return w;
}

// Splits a writer's text and drops the line ends, so that cases can list bare lines. An unfinished
// last line fails the test and is left out.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // EXPECT only records the failure, as ASSERT cannot stand in a function that returns a
        // value. Without this break npos + 2 would wrap to 1 and the loop would go round again.
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// G-code values are rounded to the given decimals, halves away from zero: 0.0125 with three gives
// 0.013. A value that rounds to zero loses its minus sign. Zero suppression keeps one decimal, so
// 2.0 stays 2.0. HPGL and mode 2 write whole thousandths instead: 1.2345 is 1234.5, written as
// 1235.
TEST(CncNumbers, FormsOfEveryMode) {
    struct Case {
        int32_t mode, digits, zeroSuppress;
        double value;
        const char* text;
    } cases[] = {
        {kCncGcode, 4, 0, 1.2, "1.2000"},      {kCncGcode, 4, 0, -0.00004, "0.0000"},
        {kCncGcode, 3, 0, 0.0125, "0.013"},     {kCncGcode, 3, 0, -0.0125, "-0.013"},
        {kCncGcode, 4, 1, 0.1, "0.1"},          {kCncGcode, 4, 1, 2.0, "2.0"},
        {kCncGcode, 4, 1, -0.00004, "0.0"},     {kCncGcode, 4, 1, 1.5, "1.5"},
        {kCncHpgl, 4, 0, 1.2345, "1235"},       {kCncHpgl, 4, 0, -0.0004, "0"},
        {kCncHpgl, 0, 0, -2.0005, "-2001"},     {2, 4, 0, 0.25, "250"},
    };
    for (const Case& c : cases) {
        CncWriter w;
        w.mode = c.mode, w.digits = c.digits, w.zeroSuppress = c.zeroSuppress;
        EXPECT_EQ(FormatCncValue(&w, c.value), c.text) << c.mode << " " << c.digits << " " << c.value;
    }
}

TEST(CncMoves, TravelCutAndLiftLines) {
    CncWriter w = Gcode();
    w.toolSize = 0.01;
    w.zState = kZUp;
    // The first item of the file writes X and Y even when they did not change.
    MoveToolTo(&w, 0.00003, 0.0);
    CutTo(&w, 1.0, 0.0);
    // With an item done, only the axes that change are written, so the later lines carry X or Y
    // alone.
    w.itemsDone = 1;
    // A move of exactly the tool's size keeps the tool down; a longer one lifts.
    MoveToolTo(&w, 1.0, 0.01);
    CutTo(&w, 1.0, 0.5);
    MoveToolTo(&w, 2.0, 0.5);
    // Nothing for the same point; no line within the same 0.0001 steps.
    EXPECT_EQ(MoveToolTo(&w, 2.0, 0.5), 0);
    MoveToolTo(&w, 2.00002, 0.5);
    // The long travel to X2.0000 already lifted the tool, so this writes nothing.
    LiftTool(&w);
    EXPECT_EQ(w.text,
              "G00 X0.0000 Y0.0000\r\n"
              "G01 Z-0.0100 F5.0000\r\n"
              "G01 X1.0000 Y0.0000\r\n"
              "G01 Y0.0100\r\n"
              "G01 Y0.5000\r\n"
              "G01 Z0.0500\r\n"
              "G00 X2.0000\r\n");
}

TEST(CncMoves, HpglMovesAndLifts) {
    for (int32_t mode : {kCncHpgl, 2}) {
        CncWriter w = Gcode();
        w.mode = mode;
        w.toolSize = 0.01;
        MoveToolTo(&w, 1.0, 2.0);
        CutTo(&w, 1.5, 2.0);
        CutTo(&w, 1.5004, 2.0);   // the same thousandth: no line
        // The PD of the first cut has lowered the pen already, so this writes nothing. The first
        // LiftTool writes PU; the second finds the pen up and returns 0.
        LowerTool(&w);
        LiftTool(&w);
        EXPECT_EQ(LiftTool(&w), 0);
        ChangeTool(&w, 0.02);
        EXPECT_EQ(w.text, "PU1000,2000;\r\nPD1500,2000;\r\nPU;\r\nTC20;\r\n") << "mode " << mode;
    }
}

TEST(CncMoves, OriginAndMirror) {
    struct Case {
        int32_t mirror;
        const char* text;
    } cases[] = {
        {0, "G00 X0.5000 Y-0.2500\r\n"},
        {kCncMirrorY, "G00 X0.5000 Y0.2500\r\n"},
        {kCncMirrorX, "G00 X-0.5000 Y-0.2500\r\n"},
        {kCncMirrorX | kCncMirrorY, "G00 X0.5000 Y0.2500\r\n"},
    };
    for (const Case& c : cases) {
        CncWriter w = Gcode();
        w.mirror = c.mirror;
        // The origin comes off before the mirror: 0.75 - 1.0 = -0.25, which Y mirroring turns into
        // 0.25; the other order would give -1.75. With both flags set only Y is mirrored.
        w.originX = 1.0, w.originY = 1.0;
        MoveToolTo(&w, 1.5, 0.75);
        EXPECT_EQ(w.text, c.text) << c.mirror;
    }
}

// A number belongs to a size in the writer's table, and only a size not met before adds one. So
// 0.028 is T1 again after T2, even as another kind of tool, and 0.01 becomes T3.
TEST(CncTools, NumbersRunOnAcrossFilesAndForms) {
    CncWriter w = Gcode();
    w.toolKind = kToolDrill;
    ChangeTool(&w, 0.028);
    EXPECT_EQ(ChangeTool(&w, 0.028), 0);
    ChangeTool(&w, 0.035);
    // The next file: the position and the spindle start afresh, the table stays.
    w.toolSize = 0;
    w.toolKind = kToolMillTop;
    w.formatFlags = kCncSizeInParentheses;
    ChangeTool(&w, 0.028);
    w.toolKind = 7;
    w.formatFlags = 0;
    // A tool that is down is first raised to the change height, hence G01 Z1.0000 ahead of the M06
    // line.
    w.toolDown = 1, w.zState = kZDown;
    ChangeTool(&w, 0.01);
    EXPECT_EQ(w.text,
              "M06 T1 / Tool=Drill, Size=0.0280\r\n"
              "M06 T2 / Tool=Drill, Size=0.0350\r\n"
              "M06 T1 ( Tool=Mill, Size=0.0280 )\r\n"
              "G01 Z1.0000\r\n"
              "M06 T3 / Tool=Unknown, Size=0.0100\r\n");
}

TEST_F(IsolationTest, CncArcsFullCircleAsOneArc) {
    Cell* circle = Arc(1.0, 1.0, 0.05, 0.0, 0.0, 0.01);
    struct Case {
        int32_t mode, mirror, flags;
        std::vector<std::string> lines;
    } cases[] = {
        {kCncGcode, 0, 0, {"G00 X1.0500 Y1.0000", "G01 Z-0.0100 F5.0000", "G03 X1.0500 Y1.0000 I-0.0500 J0.0000"}},
        {kCncGcode, kCncMirrorY, 0,
         {"G00 X1.0500 Y-1.0000", "G01 Z-0.0100 F5.0000", "G02 X1.0500 Y-1.0000 I-0.0500 J0.0000"}},
        {kCncGcode, 0, kCncAbsoluteArcs,
         {"G00 X1.0500 Y1.0000", "G01 Z-0.0100 F5.0000", "G03 X1.0500 Y1.0000 I1.0000 J1.0000"}},
        {kCncHpgl, 0, 0, {"PU1050,1000;", "PD;", "AA1000,1000,360;"}},
    };
    for (const Case& c : cases) {
        CncWriter w = Gcode();
        w.window = window;
        w.mode = c.mode, w.mirror = c.mirror, w.formatFlags = c.flags;
        w.toolSize = 0.01;
        MillArc(&w, circle);
        EXPECT_EQ(Lines(w.text), c.lines) << c.mode << " " << c.mirror << " " << c.flags;
        // The position is kept unmirrored: currentY is 1.0 even where the text says Y-1.0000.
        EXPECT_NEAR(w.currentX, 1.05, 1e-12);
        EXPECT_NEAR(w.currentY, 1.0, 1e-12);
    }
    EXPECT_TRUE(circle->tag & kItemMarkHighlighted);
}

TEST_F(IsolationTest, CncArcsCutFromTheNearerEnd) {
    // A quarter from (2, 1) to (1, 2) about (1, 1), the tool near its end:
    // cut clockwise from the end.
    Cell* quarter = Arc(1.0, 1.0, 1.0, 0.0, 0.25, 0.01);
    CncWriter w = Gcode();
    w.window = window;
    w.toolSize = 0.01;
    // The arc's end is 0.1 away and its start about 1.49, so the cut begins at the end. X already
    // stands at 1.0 and is left out of the travel line.
    w.currentX = 1.0, w.currentY = 2.1;
    w.itemsDone = 1;
    MillArc(&w, quarter);
    EXPECT_EQ(Lines(w.text), (std::vector<std::string>{"G00 Y2.0000", "G01 Z-0.0100 F5.0000",
                                                       "G02 X2.0000 Y1.0000 I0.0000 J-1.0000"}));
}

TEST_F(IsolationTest, CncArcsAsChords) {
    // Radius 0.05: steps of 1/64 turn. An ellipse or the resolved-arcs flag
    // gives chords; so does every arc of 16 or more, with the finest step,
    // rather than being left uncut.
    struct Case {
        double radius, eccentricity;
        int32_t flags;
        int cuts;
    } cases[] = {
        {0.05, 0.0, kCncResolvedArcs, 64},
        {0.05, 0.5, 0, 64},
        {20.0, 0.0, kCncResolvedArcs, 256},
    };
    for (const Case& c : cases) {
        Cell* arc = Arc(0.0, 0.0, c.radius, 0.0, 0.0, 0.01);
        if (c.eccentricity != 0) {
            Cell* last = arc;
            while (last->link) last = last->link;
            testitems::AppendDoubles(last, {{kArcEccentricity, c.eccentricity}});
        }
        CncWriter w = Gcode();
        w.window = window;
        w.formatFlags = c.flags;
        w.toolSize = 0.01;
        // The tool stands where the arc starts, so no travel mixes with the chords counted below.
        w.currentX = c.radius, w.currentY = 0;
        w.itemsDone = 1;
        MillArc(&w, arc);
        std::vector<std::string> lines = Lines(w.text);
        // A chord along one axis leaves the other out, so its line may begin with X or with Y. The
        // G01 Z plunge is not counted.
        EXPECT_EQ(Count(lines, "G01 X") + Count(lines, "G01 Y"), c.cuts) << c.radius << " " << c.eccentricity;
        EXPECT_EQ(Count(lines, "G02") + Count(lines, "G03"), 0);
        EXPECT_NEAR(w.currentX, c.radius, 1e-9);
        EXPECT_NEAR(w.currentY, 0.0, 1e-9);
    }
}

TEST(CncArcs, ChordsBackwardEndAtTheStart) {
    CncWriter w = Gcode();
    w.toolSize = 0.01;
    EXPECT_EQ(CutArcChordsBackward(&w, 0, 0, 0.01, 0.0, 0.3, 0, 0), 1);
    // Radius 0.01: 1/16 turn steps; 0.3 turns is four steps and a short one.
    std::vector<std::string> lines = Lines(w.text);
    // itemsDone is still 0, so both axes are written and G01 X alone finds every chord: 4 x 0.0625
    // = 0.25 turns, then a last one of 0.05.
    EXPECT_EQ(Count(lines, "G01 X"), 5);
    EXPECT_EQ(lines.back(), "G01 X0.0100 Y0.0000");
    // A zero or NaN radius is refused with 0. NaN needs its own care, as a test such as r <= 0 is
    // false for it.
    EXPECT_EQ(CutArcChordsForward(&w, 0, 0, 0.0, 0.0, 0.3, 0, 0), 0);
    EXPECT_EQ(CutArcChordsForward(&w, 0, 0, NAN, 0.0, 0.3, 0, 0), 0);
}

class CncDrill : public IsolationTest {
public:
    void Hole(double x, double y, double hole, uint8_t type = 1) {
        Cell* pad = Pad(x, y, type, 0.06, 0.06);
        Cell* last = pad;
        while (last->link) last = last->link;
        testitems::AppendDoubles(last, {{kPadHole, hole}});
        // The entry holds the size in ten-thousandths, 0.028 as 280. The added 0.05 keeps a
        // product just short of a whole number from being cut to the one below.
        writer.workList.push_back({pad, int32_t(hole * 10000 + 0.05), kCncEntryHole});
    }
    CncWriter writer = Gcode();
};

TEST_F(CncDrill, SmallestSizeFirstEachInNearestOrder) {
    writer.window = window;
    writer.toolKind = kToolDrill;
    writer.feed = 5.0;
    Hole(1.0, 1.0, 0.035);
    Hole(0.2, 0.0, 0.028);
    Hole(0.1, 0.0, 0.028);
    Hole(0.5, 0.5, 0.028, 0);   // no hole: not drilled
    writer.itemsTotal = 3;
    WriteDrillHoles(&writer);
    EXPECT_EQ(writer.text,
              "M06 T1 / Tool=Drill, Size=0.0280\r\n"
              "G00 Z0.0500\r\n"
              "G81 X0.1000 Z-0.1000 R0.0500 F5.0000\r\n"
              "G81 X0.2000 Z-0.1000 R0.0500 F5.0000\r\n"
              "G80\r\n"
              "M06 T2 / Tool=Drill, Size=0.0350\r\n"
              "G81 X1.0000 Y1.0000 Z-0.1000 R0.0500 F5.0000\r\n"
              "G80\r\n");
    EXPECT_TRUE(writer.workList.empty());
    // Every entry taken advances the counter, the undrillable one too.
    EXPECT_EQ(writer.itemsDone, 4);
    EXPECT_EQ(writer.zState, kZUp);
}

// Without the canned cycle a hole is a travel, a plunge and a lift. The second pad needs no travel
// line, but its plunge and lift, or its PP, must still come.
TEST_F(CncDrill, PlainDrillingAndHpgl) {
    struct Case {
        int32_t mode, flags;
        const char* text;
    } cases[] = {
        {kCncGcode, kCncPlainDrilling,
         "M06 T1 / Tool=Drill, Size=0.0300\r\nG00 Z0.0500\r\n"
         "G00 X1.2000 Y0.5000\r\nG01 Z-0.1000 F5.0000\r\nG00 Z0.0500\r\n"
         "G01 Z-0.1000 F5.0000\r\nG00 Z0.0500\r\n"},
        {kCncGcode, kCncPlainDrilling | kCncG01Travel,
         "M06 T1 / Tool=Drill, Size=0.0300\r\nG01 Z0.0500\r\n"
         "G01 X1.2000 Y0.5000 F5.0000\r\nG01 Z-0.1000 F5.0000\r\nG01 Z0.0500\r\n"
         "G01 Z-0.1000 F5.0000\r\nG01 Z0.0500\r\n"},
        {kCncHpgl, 0, "TC30;\r\nPU1200,500;\r\nPP;\r\nPP;\r\n"},
    };
    for (const Case& c : cases) {
        // A new writer also resets the tool table, the position and the work list, so every case
        // starts with T1 from the origin.
        writer = Gcode();
        writer.window = window;
        writer.toolKind = kToolDrill;
        writer.mode = c.mode, writer.formatFlags = c.flags;
        // Two pads at one place: the second is drilled where the tool stands.
        Hole(1.2, 0.5, 0.03);
        Hole(1.2, 0.5, 0.03);
        WriteDrillHoles(&writer);
        EXPECT_EQ(writer.text, c.text) << c.mode << " " << c.flags;
    }
}

// The total, which would be the divisor, is still 0: the call returns 0 but counts the item all
// the same.
TEST(CncProgress, EmptyFileDividesNothing) {
    CncWriter w;
    EXPECT_EQ(ShowOutputProgress(&w, 1), 0);
    EXPECT_EQ(w.itemsDone, 1);
}

}  // namespace

namespace {

class CncFile : public testfiles::TempFolderTest<std::string> {
public:
    CncFile() : TempFolderTest("cncfile") {}
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(CncFile, ReplacesTheTargetOnlyWhenWhole) {
    const std::string target = folder + "/top.cnc";
    { std::ofstream(target, std::ios::binary) << "old"; }
    EXPECT_EQ(WriteCncFile(target.c_str(), "G90\r\nM02\r\n"), 1);
    EXPECT_EQ(Read(target), "G90\r\nM02\r\n");
    // A folder that is not there: refused, nothing made.
    const std::string lost = folder + "/missing/top.cnc";
    EXPECT_EQ(WriteCncFile(lost.c_str(), "G90\r\n"), 0);
    EXPECT_EQ(GetPathKind((folder + "/missing").c_str()), kPathMissing);
    // A target that is a folder cannot be replaced: it stays, no temporary
    // file is left beside it.
    const std::string busy = folder + "/busy";
    ASSERT_EQ(CreateFolder(busy.c_str()), 1);
    EXPECT_EQ(WriteCncFile(busy.c_str(), "G90\r\n"), 0);
    EXPECT_EQ(GetPathKind(busy.c_str()), kPathFolder);
    std::vector<FolderEntry> entries;
    ListFolder(folder.c_str(), entries);
    // These are top.cnc and busy; a leftover temporary file would make three.
    EXPECT_EQ(entries.size(), 2u);
}

}  // namespace

namespace {

class CncOrder : public IsolationTest {
public:
    void Take(Cell* item) { writer.workList.push_back({item, 0, item->tag}); }
    CncWriter writer = Gcode();
};

TEST_F(CncOrder, SharedEndsAreCutWithoutALift) {
    writer.window = window;
    writer.toolSize = 0.01;
    writer.itemsDone = 1;
    Take(Line(1.0, 0.0, 1.0, 1.0, 0.01));
    Take(Line(5.0, 5.0, 6.0, 5.0, 0.02));   // another tool: stays
    Take(Line(0.0, 0.0, 1.0, 0.0, 0.01));
    // From (0, 0) the line listed last is nearest, and it ends at (1, 0), where the first begins.
    // So no travel or lift comes between them.
    MillLayerItems(&writer, nullptr, kCutAnyEnd);
    EXPECT_EQ(writer.text,
              "G01 Z-0.0100 F5.0000\r\n"
              "G01 X1.0000\r\n"
              "G01 Y1.0000\r\n"
              "G01 Z0.0500\r\n");
    ASSERT_EQ(writer.workList.size(), 1u);
    EXPECT_EQ(writer.itemsDone, 3);
}

// The tool at X1.2 is 0.2 from the second end and 1.2 from the first. kCutAnyEnd starts at the
// nearer end and cuts to X0; the fixed directions ignore distance. Under kCncMirrorY kCutFromFirst
// starts at the second end instead, because mirroring swaps the sides of a cut.
TEST_F(CncOrder, DirectionAndMirror) {
    struct Case {
        int32_t direction, mirror;
        const char* cut;   // the cut line
    } cases[] = {
        {kCutAnyEnd, 0, "G01 X0.0000"},
        {kCutFromFirst, 0, "G01 X1.0000"},
        {kCutFromFirst, kCncMirrorY, "G01 X0.0000"},
        {kCutFromSecond, 0, "G01 X0.0000"},
    };
    for (const Case& c : cases) {
        writer = Gcode();
        writer.window = window;
        writer.toolSize = 0.01;
        writer.itemsDone = 1;
        writer.currentX = 1.2;   // the second end is nearer
        writer.mirror = c.mirror;
        Take(Line(0.0, 0.0, 1.0, 0.0, 0.01));
        MillLayerItems(&writer, nullptr, c.direction);
        std::vector<std::string> lines = Lines(writer.text);
        ASSERT_EQ(lines.size(), 4u) << writer.text;
        EXPECT_EQ(lines[2], c.cut) << c.direction << " " << c.mirror;
    }
}

}  // namespace

namespace {

// Rows run from the highest Y down, and each line is cut from its left end, so the tool travels
// back to X0 for every new row. The slanted line starts at Y0 and comes last, though it was listed
// first.
TEST_F(CncOrder, HatchTopRowFirstLeftToRight) {
    writer.window = window;
    writer.toolSize = 0.01;
    writer.itemsDone = 1;
    // The slanted line cannot decide the orientation; once the level line
    // after it has, it is ranked by its first point like the others.
    Take(WithSignal(Line(0.0, 0.0, 1.0, 1.0, 0.01), "$FLOOD"));
    Take(WithSignal(Line(0.0, 0.1, 1.0, 0.1, 0.01), "$FLOOD"));
    Take(WithSignal(Line(2.0, 0.3, 3.0, 0.3, 0.01), "$FLOOD"));
    Take(WithSignal(Line(0.0, 0.3, 1.0, 0.3, 0.01), "$FLOOD"));
    Take(WithSignal(Line(0.0, 0.2, 1.0, 0.2, 0.01), "$FLOOD"));
    // It lies above the hatch lines and would lead the travels if its signal were not checked.
    Take(Line(0.0, 0.4, 1.0, 0.4, 0.01));   // no signal: not a hatch line
    MillFloodLines(&writer, Signal("$FLOOD"));
    std::vector<std::string> travels;
    for (const std::string& l : Lines(writer.text))
        if (l.rfind("G00", 0) == 0) travels.push_back(l);
    EXPECT_EQ(travels, (std::vector<std::string>{"G00 Y0.3000", "G00 X2.0000", "G00 X0.0000 Y0.2000",
                                                  "G00 X0.0000 Y0.1000", "G00 X0.0000 Y0.0000"}))
        << writer.text;
    EXPECT_EQ(writer.workList.size(), 1u);
    EXPECT_EQ(writer.itemsDone, 6);
}

}  // namespace
