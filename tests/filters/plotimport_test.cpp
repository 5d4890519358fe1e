// Tests of the HPGL and G-code importers: each command as a table of small
// files and the items they give, the content tests, the pen layers that a
// file may name (bounded, never the Ratnest), line breaks between HPGL
// commands, R arcs too short for their chord, huge numbers, and the
// documents' pen and tool layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "filters/hpglimport.h"
#include "tests/filters/importtests.h"
#include "tests/testpaths.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

constexpr uint32_t kHpglAnswer = 0x44850;
constexpr uint32_t kGcodeAnswer = 0x44E43;

TEST(HpglImport, CommandsGiveItems) {
    struct Case {
        const char* name;
        const char* text;
        Lines items;
    };
    const Case cases[] = {
        {"pen down draws", "IN;SP1;PU0,0;PD1016,0,1016,1016;",
         {"Line 1 w0.01 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(1,1)"}},
        {"relative moves", "PU0,0;PR;PD1016,0;", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"pen up moves draw nothing", "PU1016,0;PD1016,1016;", {"Line 1 w0.01 (1,0)-(1,1)"}},
        {"arc counter-clockwise", "PU1016,0;AA0,0,90;PD0,0;",
         {"Arc 1 w0.01 c(0,0) r1 s0 sw0.25", "Line 1 w0.01 (0,1)-(0,0)"}},
        {"arc clockwise", "PU1016,0;AA0,0,-90;PD0,0;",
         {"Arc 1 w0.01 c(0,0) r1 s0.75 sw0.25", "Line 1 w0.01 (0,-1)-(0,0)"}},
        {"arc around a relative centre", "PU1016,0;AR-1016,0,180;",
         {"Arc 1 w0.01 c(0,0) r1 s0 sw0.5"}},
        {"fractions are cut", "PU1016,0;AA0,0,45.5;PU;PD1016.7,0;",
         {"Arc 1 w0.01 c(0,0) r1 s0 sw0.125", "Line 1 w0.01 (0.707107,0.707107)-(1,0)"}},
        {"circle around the pen", "PU1016,1016;CI508;", {"Arc 1 w0.01 c(1,1) r0.5 s0 sw0"}},
        {"tool size and drill pad", "TC8;PU1016,0;PP;", {"Pad 0 t3 0.008x0.008 h0.008 (1,0)"}},
        {"pen resets the width", "TC8;SP3;PU0,0;PD1016,0;", {"Line 3 w0.01 (0,0)-(1,0)"}},
        {"label passed over", "LBPD1016,0\x03PD1016,0;", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"escape sequences passed over", "\x1B.@1:PD1016,0;", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"a lone line feed between commands", "PU0,0;\nPA1016,1016;\nPD0,0;", {"Line 1 w0.01 (1,1)-(0,0)"}},
        {"blanks and CR LF between commands", "PU0,0 ;\r\n PD1016,0;", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"pairs separated by blanks", "PD1016,0 1016,1016;", {"Line 1 w0.01 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(1,1)"}},
        {"pen numbers outside the layers share one", "SP70000;PD1016,0;SP-1;PD0,0;",
         {"Line 65534 w0.01 (0,0)-(1,0)", "Line 65534 w0.01 (1,0)-(0,0)"}},
        {"pen 65535 is not the Ratnest", "SP65535;PD1016,0;", {"Line 65534 w0.01 (0,0)-(1,0)"}},
        {"huge numbers stop growing", "PD99999999999999999999,0;", {"Line 1 w0.01 (0,0)-(2.11367e+06,0)"}},
        {"a file cut inside a pair", "PD1016,", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"a whole-turn sweep is one circle", "PU1016,0;AA0,0,7200;", {"Arc 1 w0.01 c(0,0) r1 s0 sw0"}},
        {"arc through three points", "PU1016,0;PD;AT0,1016,-1016,0;PD-1016,-1016;",
         {"Arc 1 w0.01 c(0,0) r1 s0 sw0.5", "Line 1 w0.01 (-1,0)-(-1,-1)"}},
        {"clockwise arc through three points", "PU0,1016;PD;AT1016,0,0,-1016;", {"Arc 1 w0.01 c(0,0) r1 s0.75 sw0.5"}},
        {"arc through three relative points", "PU1016,0;PD;RT-1016,1016,-2032,0;", {"Arc 1 w0.01 c(0,0) r1 s0 sw0.5"}},
        {"three points with the pen up only move it", "PU1016,0;AT0,1016,-1016,0;PD-1016,-1016;",
         {"Line 1 w0.01 (-1,0)-(-1,-1)"}},
        {"three points on a line are a line", "PD;AT508,0,1016,0,5;", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"three points back to the start are a circle", "PD;AT2032,0,0,0;", {"Arc 1 w0.01 c(1,0) r1 s0 sw0"}},
        // The numbers of a command the importer does not read must not pair
        // into mnemonics and hide the next commands.
        {"numbers of a command passed over", "DI1,0PU1016,0PD2032,0", {"Line 1 w0.01 (1,0)-(2,0)"}},
        {"pen width in millimetres", "PW0.5;PD1016,0;PW;PD0,0;",
         {"Line 1 w0.019685 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(0,0)"}},
        {"quoted comment passed over", "CO \"PD1016,0;\";PD0,1016;", {"Line 1 w0.01 (0,0)-(0,1)"}},
        {"comment up to its semicolon", "CO Pen Down PD1016,0;PD0,1016;", {"Line 1 w0.01 (0,0)-(0,1)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "plot.plt", c.text, kFileTypeHpgl), kHpglAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(HpglImport, ContentTestUnitsAndPenLayers) {
    std::string plot = "IN;SP1;PU0,0;";
    for (int i = 1; i <= 8; i++) plot += "PD" + std::to_string(i * 1016) + ",0;";
    plot += "\n";
    {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "plot.plt", plot), kHpglAnswer);
        EXPECT_EQ(Items(doc.head).back(), "Line 1 w0.01 (7,0)-(8,0)");
        Lines layers = importtests::Layers(doc.head);
        ASSERT_EQ(layers.size(), 10u);
        EXPECT_EQ(layers[0], "0 t0 000000 Pad Master");
        EXPECT_EQ(layers[1], "1 t0 0000AA Pen 1");
        EXPECT_EQ(layers[9], "9 t0 5555FF Pen 9");
    }
    {   // A TC in the first kilobyte: thousandths of an inch.
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "plot.plt", "TC8;" + plot), kHpglAnswer);
        EXPECT_EQ(Items(doc.head).back(), "Line 1 w0.01 (7.112,0)-(8.128,0)");
    }
    for (const char* text : {"plain words are not a plot at all, not even one;\n", "", "PD;PU;",
                             "IN;SP1;PU;PD1016,0;PU;x", "IN;SP1;PU;PD1016,0;PU;Yes"}) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "x.plt", text), 0u) << text;
    }
    // A whole plot shorter than the tested kilobyte cannot reach the full
    // score: a few commands and nothing foreign are enough. Comments, every
    // mnemonic of the language and negative numbers count for a plot.
    for (const char* text : {"IN;SP1;PU;PD1016,0;PU;", "CO a circle;PU 500,500;CI50,1;PW0.4\nCI100,1;",
                             "IN;PS7000,5000;SP1PA-1000,-100PD2500,100\nAT3200,800,2500,100PU3200,900PD\nPUSP0PG"}) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "x.hp", text), kHpglAnswer) << text;
    }
    {   // The same few commands at the start of a longer file are not enough.
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "x.hp", "IN;SP1;PU;PD1016,0;PU;" + std::string(2000, ' ')), 0u);
    }
}

TEST(GcodeImport, LinesGiveItems) {
    const std::string huge = "G01 Z-1\nG01 X1" + std::string(400, '0') + "\nG01 X1\n";
    const std::string largest = "1" + std::string(308, '0');   // 1e308: twice that is no double
    const std::string beyond = "G01 Y" + largest + " Z-1\nG02 X1 J" + largest + "\n";
    struct Case {
        const char* name;
        const char* text;
        Lines items;
    };
    const Case cases[] = {
        {"cut below the surface", "G00 X0 Y0 Z0.1\nG01 X1 Y0 Z-0.1\n", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"rapid moves cut while below", "G01 X0 Y0 Z-0.1\nG00 X1 Y1\n", {"Line 1 w0.01 (0,0)-(1,1)"}},
        {"words without blanks", "G01X0Y0Z-0.1\nG01X1Y2\n", {"Line 1 w0.01 (0,0)-(1,2)"}},
        {"arc by I and J", "G01 X0 Y0 Z-0.1\nG02 X1 Y0 I0.5 J0 Z-0.1\n", {"Arc 1 w0.01 c(0.5,0) r0.5 s0 sw0.5"}},
        {"counter-clockwise arc", "G01 X0 Y0 Z-0.1\nG03 X1 Y0 I0.5 J0\n", {"Arc 1 w0.01 c(0.5,0) r0.5 s0.5 sw0.5"}},
        {"arc by R: a half circle", "G01 X0 Y0 Z-0.1\nG03 X1 Y0 R0.5 Z-0.1\n", {"Line 1 w0.01 (0,0)-(1,0) b0.5"}},
        {"clockwise arc by R", "G01 X0 Y0 Z-0.1\nG02 X1 Y0 R0.5\n", {"Line 1 w0.01 (0,0)-(1,0) b-0.5"}},
        {"R a hair short of half the chord", "G01 X0 Y0 Z-0.1\nG02 X1 Y0 R0.49996\n", {"Line 1 w0.01 (0,0)-(1,0) b-0.5"}},
        {"R below half the chord is a line", "G01 X0 Y0 Z-0.1\nG03 X1 Y0 R0.4\n", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"end farther than the width is a line", "G01 X0 Y0 Z-0.1\nG02 X1.5 Y0 I0.5 J0\n",
         {"Line 1 w0.01 (0,0)-(1.5,0)"}},
        {"drill cycle", "G81 X0.5 Y0.5\n", {"Pad 0 t4 0.01x0.01 h0.01 (0.5,0.5)"}},
        {"tool size from the comment", "M06 T2 (Size=0.008)\nG01 X0 Y0 Z-1\nG01 X1\n", {"Line 1 w0.008 (0,0)-(1,0)"}},
        {"tool size after a slash", "N10 M6 T1 / Tool Size=0.02\nG01 Z-1\nG01 X1\n", {"Line 1 w0.02 (0,0)-(1,0)"}},
        {"lines without G are passed over", "G01 X0 Y0 Z-1\nX2 Y2\n/G01 X3\nG01 X1 Y0\n",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"a centre beyond the largest double is drawn straight", beyond.c_str(),
         {"Line 1 w0.01 (0,0)-(0,1e+308)", "Line 1 w0.01 (0,1e+308)-(1,1e+308)"}},
        {"numbers too large for a double", huge.c_str(),
         {"Line 1 w0.01 (0,0)-(1,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportGcode, "mill.nc", c.text, kFileTypeGcode), kGcodeAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

// An arc by R must be the arc of radius |R| through both its ends: the
// short one for a positive R, the long one for a negative R, clockwise for
// G02. Each case's Line is turned into its arc as drawing does, and set
// beside the circle through the two points: centre on the chord's
// perpendicular bisector, |R| from both ends, to the right of the chord for
// a clockwise short arc (and a counter-clockwise long one).
TEST(GcodeImport, ArcsByRadiusFollowTheCircleThroughTheirEnds) {
    struct Case {
        double x0, y0;
        int g;
        double x1, y1, r;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 0, 0.5},      {0, 0, 3, 1, 0, 0.5},      {0, 0, 2, 1, 0, 2},      {0, 0, 3, 1, 0, 2},
        {0, 0, 2, 1, 0, -2},       {0, 0, 3, 1, 0, -2},       {1, 1, 2, 1.3, 2.4, 0.9}, {1, 1, 3, 1.3, 2.4, -0.9},
        {-2, 0.5, 2, -2.5, -0.25, 3}, {-2, 0.5, 3, -2.5, -0.25, -3}, {0, 0, 2, 0, 1, 0.6},  {0, 0, 3, 0, 1, -0.6},
    };
    for (const Case& c : cases) {
        char text[160];
        std::snprintf(text, sizeof text, "G00 X%g Y%g Z0.1\nG01 Z-0.1\nG0%d X%g Y%g R%g\n", c.x0, c.y0, c.g, c.x1, c.y1,
                      c.r);
        ImportDocument doc(kEditorDrawing);
        ASSERT_EQ(doc.ReadBytes(ImportGcode, "mill.nc", text, kFileTypeGcode), kGcodeAnswer) << text;
        ASSERT_EQ(Items(doc.head).size(), 1u) << text;
        Cell* line = NextMember(doc.head);
        while (line != doc.head && !(importtests::IsItem(line) && ItemKind(line) == kItemLine)) line = NextMember(line);
        ASSERT_NE(line, doc.head) << text;
        LineData data;
        DecodeLine(&data, line);
        ArcData arc;
        ASSERT_EQ(BulgeToArc(&data, &arc), 1) << text;

        // The circle through the two points that the word asks for.
        const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, chord = std::hypot(dx, dy), radius = std::fabs(c.r);
        const double rise = std::sqrt(radius * radius - chord * chord / 4);
        const bool clockwise = c.g == 2, right = clockwise == (c.r > 0);
        const double side = right ? -1 : 1;   // the left normal is (-dy, dx)
        const double cx = (c.x0 + c.x1) / 2 + side * rise * -dy / chord, cy = (c.y0 + c.y1) / 2 + side * rise * dx / chord;
        EXPECT_NEAR(arc.radius, radius, 1e-5) << text;
        EXPECT_NEAR(arc.centerX, cx, 1e-5) << text;
        EXPECT_NEAR(arc.centerY, cy, 1e-5) << text;
        // The arc runs counter-clockwise from its start: from the first point
        // for G03, from the second for G02, and ends at the other one.
        const double sweep = std::asin(chord / 2 / radius) / std::numbers::pi;
        EXPECT_NEAR(arc.sweep, c.r > 0 ? sweep : 1 - sweep, 1e-6) << text;
        double sx, sy, ex, ey;
        PolarTurns(sx, sy, arc.radius, arc.start);
        PolarTurns(ex, ey, arc.radius, arc.start + arc.sweep);
        const double fromX = clockwise ? c.x1 : c.x0, fromY = clockwise ? c.y1 : c.y0;
        const double toX = clockwise ? c.x0 : c.x1, toY = clockwise ? c.y0 : c.y1;
        EXPECT_NEAR(arc.centerX + sx, fromX, 1e-5) << text;
        EXPECT_NEAR(arc.centerY + sy, fromY, 1e-5) << text;
        EXPECT_NEAR(arc.centerX + ex, toX, 1e-5) << text;
        EXPECT_NEAR(arc.centerY + ey, toY, 1e-5) << text;
    }
}

// A file the fuzzer made: arcs whose centres lie beyond the largest double.
// Every item it gives has finite numbers.
TEST(GcodeImport, DamagedFileGivesFiniteItems) {
    ImportDocument doc(kEditorDrawing);
    ASSERT_EQ(doc.Read(ImportGcode, TestData("/../damaged/gcode-centre-beyond-double.nc"), kFileTypeGcode),
              kGcodeAnswer);
    for (const std::string& item : Items(doc.head)) {
        EXPECT_EQ(item.find("inf"), std::string::npos) << item;
        EXPECT_EQ(item.find("nan"), std::string::npos) << item;
    }
}

TEST(GcodeImport, ContentTestAndCncNames) {
    std::string mill = "G00 X0 Y0 Z0.1\nM03 S1000\n";
    for (int i = 1; i <= 6; i++) mill += "G01 X" + std::to_string(i) + " Y1 Z-0.1\n";
    {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportGcode, "mill.nc", mill), kGcodeAnswer);
        Lines layers = importtests::Layers(doc.head);
        ASSERT_EQ(layers.size(), 13u);
        EXPECT_EQ(layers[12], "12 t0 5555FF Tool 12");
    }
    // Text is not G-code, unless its name ends in .cnc (any case).
    const std::string text = "Dear reader, this is a letter.\n";
    for (const char* name : {"letter.txt", "letter.CnC"}) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportGcode, name, text), std::string(name) == "letter.txt" ? 0u : kGcodeAnswer)
            << name;
    }
    {   // Without Z or M the letters are not enough.
        ImportDocument doc(kEditorDrawing);
        std::string flat;
        for (int i = 0; i < 20; i++) flat += "G01 X" + std::to_string(i) + " Y1\n";
        EXPECT_EQ(doc.ReadBytes(ImportGcode, "flat.nc", flat), 0u);
    }
}

}  // namespace
