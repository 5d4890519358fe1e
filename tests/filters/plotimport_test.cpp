// Tests of the HPGL and G-code importers: each command as a table of small
// files and the items they give, the content tests, the pen layers that a
// file may name (bounded, never the Ratnest), line breaks between HPGL
// commands, R arcs too short for their chord, huge numbers, and the
// documents' pen and tool layers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/hpglimport.h"
#include "tests/filters/importtests.h"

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
    for (const char* text : {"plain words are not a plot at all, not even one;\n", "", "PD;PU;"}) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportHpgl, "x.plt", text), 0u) << text;
    }
}

TEST(GcodeImport, LinesGiveItems) {
    const std::string huge = "G01 Z-1\nG01 X1" + std::string(400, '0') + "\nG01 X1\n";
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
        {"arc by R", "G01 X0 Y0 Z-0.1\nG03 X1 Y0 R0.5 Z-0.1\n", {"Line 1 w0.01 (0,0)-(1,0) b0.690107"}},
        {"R below half the chord is a line", "G01 X0 Y0 Z-0.1\nG03 X1 Y0 R0.4\n", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"end farther than the width is a line", "G01 X0 Y0 Z-0.1\nG02 X1.5 Y0 I0.5 J0\n",
         {"Line 1 w0.01 (0,0)-(1.5,0)"}},
        {"drill cycle", "G81 X0.5 Y0.5\n", {"Pad 0 t4 0.01x0.01 h0.01 (0.5,0.5)"}},
        {"tool size from the comment", "M06 T2 (Size=0.008)\nG01 X0 Y0 Z-1\nG01 X1\n", {"Line 1 w0.008 (0,0)-(1,0)"}},
        {"tool size after a slash", "N10 M6 T1 / Tool Size=0.02\nG01 Z-1\nG01 X1\n", {"Line 1 w0.02 (0,0)-(1,0)"}},
        {"lines without G are passed over", "G01 X0 Y0 Z-1\nX2 Y2\n/G01 X3\nG01 X1 Y0\n",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"numbers too large for a double", huge.c_str(),
         {"Line 1 w0.01 (0,0)-(1,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportGcode, "mill.nc", c.text, kFileTypeGcode), kGcodeAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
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
