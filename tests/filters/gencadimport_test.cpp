// Tests of the GenCAD and PADS PowerPCB importers: small files written here
// section by section. GenCAD: units, the board outline, components placed,
// turned, mirrored and flipped with their shape's outline and pads (pad
// sizes from their padstacks, a round pad's circle giving its radius, pins
// whose padstack names no pad we know), routes with their widths, layers,
// arcs and vias, layers defined by the file. PADS: texts, the first
// segment of open pieces, and the lines that change no section.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "filters/boardimport.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

constexpr uint32_t kGenCadAnswer = 0x24743;
constexpr uint32_t kPadsAnswer = 0x25050;

struct Case {
    const char* name;
    std::string body;
    Lines items;
};

std::string Header(const char* units) {
    return std::string("$HEADER\r\nGENCAD 1.4\r\nUNITS ") + units + "\r\n$ENDHEADER\r\n";
}

// Pads, padstacks and shapes that the component cases place.
const std::string kLibrary =
    "$PADS\nPAD RND ROUND -1\nCIRCLE 0 0 0.03\nPAD SQR RECTANGULAR -1\nRECTANGLE -0.02 -0.02 0.04 0.05\n"
    "PAD ODD POLYGON -1\nLINE 0 0 1 1\n$ENDPADS\n"
    "$PADSTACKS\nPADSTACK THRU 0.035\nPAD SQR TOP 0 0\nPAD RND BOTTOM 0 0\nPADSTACK SMD 0\nPAD SQR TOP 0 0\n"
    "PADSTACK NONE 0.02\nPAD ODD TOP 0 0\n$ENDPADSTACKS\n"
    "$SHAPES\nSHAPE DIP\nLINE 0 0 1 0\nCIRCLE 0 0 0.1\nPIN 1 THRU 0.5 0 TOP 0 0\nPIN A2 SMD 0.5 0.25 TOP 0 0\n"
    "PIN 3 NONE 1 0 TOP 0 0\nPIN 4 MISSING 1 1 TOP 0 0\n$ENDSHAPES\n";

TEST(GenCadImport, Components) {
    const Case cases[] = {
        {"placed: outline on top silk, round pad twice its circle's radius, SMD pad on the component layer, "
         "a pin of no known pad the default",
         "COMPONENT U1\nDEVICE 74HC00\nPLACE 10 20\nLAYER TOP\nSHAPE DIP 0 0\n",
         {"Component 0", "  Line 3 w0.01 (10,20)-(11,20)", "  Arc 3 w0.01 c(10,20) r0.1 s0 sw0",
          "  Pad 0 t1 0.06x0.06 h0.035 (10.5,20)", "  Pad 9 t6 0.04x0.05 h0 (10.5,20.25)",
          "  Pad 0 t1 0.06x0.06 h0.02 (11,20)"}},
        {"turned a quarter", "COMPONENT U1\nPLACE 0 0\nROTATION 90\nSHAPE DIP 0 0\n",
         {"Component 0", "  Line 3 w0.01 (0,0)-(0,1)", "  Arc 3 w0.01 c(0,0) r0.1 s0 sw0",
          "  Pad 0 t1 0.06x0.06 h0.035 (0,0.5)", "  Pad 0 t6 0.04x0.05 h0 (-0.25,0.5)",
          "  Pad 0 t1 0.06x0.06 h0.02 (0,1)"}},
        {"MIRRORY with FLIP: x negated, outline on the bottom silk", "COMPONENT U1\nSHAPE DIP MIRRORY FLIP\n",
         {"Component 0", "  Line 4 w0.01 (0,0)-(-1,0)", "  Arc 4 w0.01 c(0,0) r0.1 s0 sw0",
          "  Pad 0 t1 0.06x0.06 h0.035 (-0.5,0)", "  Pad 0 t6 0.04x0.05 h0 (-0.5,0.25)",
          "  Pad 0 t1 0.06x0.06 h0.02 (-1,0)"}},
        {"MIRRORX: y negated", "COMPONENT U1\nSHAPE DIP MIRRORX 0\n",
         {"Component 0", "  Line 3 w0.01 (0,0)-(1,0)", "  Arc 3 w0.01 c(0,0) r0.1 s0 sw0",
          "  Pad 0 t1 0.06x0.06 h0.035 (0.5,0)", "  Pad 0 t6 0.04x0.05 h0 (0.5,-0.25)",
          "  Pad 0 t1 0.06x0.06 h0.02 (1,0)"}},
        {"a shape of no definition", "COMPONENT U1\nSHAPE NOSUCH 0 0\nCOMPONENT U2\n", {"Component 0", "Component 0"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        std::string body = Header("INCH") + kLibrary + "$COMPONENTS\n" + c.body + "$ENDCOMPONENTS\n";
        EXPECT_EQ(doc.ReadBytes(ImportGenCad, "b.cad", body), kGenCadAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(GenCadImport, ComponentHeaderLabelsAndBounds) {
    ImportDocument doc(kEditorPcb);
    std::string body = Header("INCH") + kLibrary +
                       "$COMPONENTS\n  COMPONENT R7\n  DEVICE RES\n  PLACE 2 3\n  ROTATION 180\n  LAYER BOTTOM\n"
                       "  SHAPE DIP 0 0\n$ENDCOMPONENTS\n";
    ASSERT_EQ(doc.ReadBytes(ImportGenCad, "b.cad", body), kGenCadAnswer);
    Cell* part = NextMember(doc.head);
    while (part != doc.head && ItemKind(part) != kItemComponent) part = NextMember(part);
    ASSERT_NE(part, doc.head);
    ComponentCells c;
    ASSERT_TRUE(IndexComponentCells(&c, part));
    EXPECT_EQ(importtests::TextOf(c.name), "RES");
    EXPECT_NEAR(GetCellValue(c.x), 2, 1e-12);
    EXPECT_NEAR(GetCellValue(c.rotation), 0.5, 1e-12);
    // From the pad of 0.06 at (1,3), measured over its diagonal, to the
    // circle of 0.1 about (2,3), 0.01 wide.
    EXPECT_NEAR(GetCellValue(c.x1), 1 - 0.03 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(GetCellValue(c.x2), 2.105, 1e-9);
    Cell* label = NextMember(NextMember(part->link));
    EXPECT_EQ(label->subType, 1);
    EXPECT_EQ(importtests::TextOf(label->link), "R7");
    // The SMD pad lies on the component's layer "BOTTOM", the file's own
    // layer (the set's "Bottom" by name), and is single-sided.
    EXPECT_EQ(importtests::Items(doc.head)[4], "  Pad 10 t6 0.04x0.05 h0 (1.5,2.75)");
}

TEST(GenCadImport, BoardRoutesAndLayers) {
    const Case cases[] = {
        {"board outline", "$BOARD\nLINE 0 0 2 0\nARC 0 0 1 1 0 1\n$ENDBOARD\n", {"Line 2 w0.01 (0,0)-(2,0)"}},
        {"millimetres", "$BOARD\nLINE 0 0 25.4 0\n$ENDBOARD\n", {"Line 2 w0.01 (0,0)-(1,0)"}},
        {"route before any track width", "$ROUTES\nROUTE GND\nLAYER TOP\nLINE 0 0 1 0\n$ENDROUTES\n",
         {"Line 9 w0.01 (0,0)-(1,0)"}},
        {"track widths by name, the last one kept for an unknown name",
         "$TRACKS\nTRACK T1 0.02\n$ENDTRACKS\n$ROUTES\nTRACK t1\nLINE 0 0 1 0\nTRACK NONE\nCIRCLE 0 0 0.5\n$ENDROUTES\n",
         {"Line 0 w0.02 (0,0)-(1,0)", "Arc 0 w0.02 c(0,0) r0.5 s0 sw0"}},
        {"arc from (1,0) to (0,1) about (0,0)", "$ROUTES\nARC 1 0 0 1 0 0\n$ENDROUTES\n",
         {"Arc 0 w0 c(0,0) r1 s0 sw0.25"}},
        {"via whatever its padstack", "$ROUTES\nVIA THRU 1 2 ALL 0.015 x\n$ENDROUTES\n",
         {"Pad 0 t3 0.03x0.03 h0.015 (1,2)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        std::string units = std::string(c.name) == "millimetres" ? "MM" : "INCH";
        EXPECT_EQ(doc.ReadBytes(ImportGenCad, "b.cad", Header(units.c_str()) + c.body), kGenCadAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    ImportDocument doc(kEditorPcb);
    ASSERT_EQ(doc.ReadBytes(ImportGenCad, "b.cad",
                            Header("INCH") + "$SIGNALS\nSIGNAL CLK\nNODE U1 1\n$ENDSIGNALS\n"
                                             "$LAYERS\nDEFINE TOP 1\nDEFINE L2 2\nDEFINE L3 3\n$ENDLAYERS\n"
                                             "$ROUTES\nROUTE CLK\nLAYER L3\nLINE 0 0 1 0\n$ENDROUTES\n"),
              kGenCadAnswer);
    Cell* layer = FindLayerByExactName(doc.head, "L3");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(FindSubCell(layer, kLayerCodeScreen)->a.u & 0xFFFFFF, 0x0000AAu);
    EXPECT_EQ(FindSubCell(layer, kLayerCodePrint)->a.u & 0xFFFFFF, 0xFFFF55u);
    Cell* top = FindLayerByExactName(doc.head, "Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(FindSubCell(top, kLayerCodeScreen)->a.u & 0xFFFFFF, 0xAA0000u) << "a layer of the set keeps its colours";
    Cell* line = NextMember(doc.head);
    while (line != doc.head && ItemKind(line) != kItemLine) line = NextMember(line);
    ASSERT_NE(line, doc.head);
    EXPECT_EQ(line->value, layer->value);
    LineCells c;
    IndexLineCells(&c, line);
    ASSERT_NE(c.signal, nullptr);
    EXPECT_EQ(importtests::TextOf(c.signal->b.cell->link), "CLK");
}

TEST(GenCadImport, LayerSetAndRecognition) {
    ImportDocument doc(kEditorPcb);
    ASSERT_EQ(doc.ReadBytes(ImportGenCad, "b.cad", Header("INCH")), kGenCadAnswer);
    Lines layers = importtests::Layers(doc.head);
    ASSERT_EQ(layers.size(), 57u);
    EXPECT_EQ(layers[2].substr(0, 11), "2 t0 005500");
    EXPECT_EQ(layers[6].substr(0, 11), "6 t9 AAAA55");
    EXPECT_EQ(layers[56].substr(0, 11), "56 t7 55005");
    struct Recognition {
        std::string bytes;
        uint16_t code;
        uint32_t answer;
    };
    const Recognition cases[] = {
        {"$HEADER\nGENCAD 1.4\n", 0, kGenCadAnswer},   {"$header\r\ngencad 1.3\r\n", 0, kGenCadAnswer},
        {"$HEADER\r\r\nGENCAD 1.4\n", 0, 0},          {"$HEADER\nGENCAD 2.0\n", 0, 0},
        {"$HEADER GENCAD 1.4\n", 0, 0},                {"$HEADER\nGENCAD 1.4\n", 0x5346, 0},
        {"$HEADER\nGENCAD 1.4\n", 0x1234, kGenCadAnswer}, {"$HEADER\nGENCAD 1.4\n", 0xFFFF, kGenCadAnswer},
        {"$HEADER\nGENCAD 1.", 0, kGenCadAnswer},      {"$HEADER\nGENCAD", 0, 0},
    };
    for (const Recognition& c : cases) {
        ImportDocument other(kEditorPcb);
        EXPECT_EQ(other.ReadBytes(ImportGenCad, "g.cad", c.bytes, c.code), c.answer) << c.bytes << c.code;
    }
}

TEST(PadsImport, TextsAndLines) {
    const Case cases[] = {
        {"text, scaled from basic units", "*TEXT*\n1000000 2000000 90 0 100000 80000 N\nHELLO\n",
         {"Text 2 h0.1 (1,2) r0.25 'HELLO'"}},
        {"a header line of three digits is no text", "*TEXT*\n1 2 3\nHELLO\n", {}},
        {"a remark inside the texts", "*TEXT*\n*REMARK* 1234 5678\n1000000 0 0 0 100000 80000\nA\n",
         {"Text 2 h0.1 (1,0) r0 'A'"}},
        {"an open piece of five corners gives its first segment",
         "*LINES*\nBOARD LINES 0 0\nOPEN 5 10000 0\n0 0\n1000000 0\n1000000 1000000\n0 1000000\n0 0\n",
         {"Line 2 w0.01 (0,0)-(1,0)"}},
        {"other pieces are passed over", "*LINES*\nCLOSED 4 10000 0\n0 0\n1 0\n1 1\n0 0\n", {}},
        {"after another section texts are not read", "*TEXT*\n*VIA*\n1000000 2000000 90 0 100000 80000\nX\n", {}},
        {"PARTDECAL before PART", "*PARTDECAL*\nOPEN 2 0 0\n0 0\n1 1\n", {}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportPadsPcb, "b.asc", "!PADS-POWERPCB-V5.0-BASIC! DESIGN DATABASE\n" + c.body),
                  kPadsAnswer)
            << c.name;
        Lines items = Items(doc.head);
        EXPECT_EQ(items, c.items) << c.name;
    }
    struct Recognition {
        std::string bytes;
        uint16_t code;
        uint32_t answer;
    };
    const Recognition cases2[] = {
        {"!pads-powerpcb-v5.0-basic!\n", 0, kPadsAnswer}, {"!PADS-POWERPCB-V9.4-BASIC!\n", 0, 0},
        {"!PADS-POWERPCB-V5.0-MILS!\n", 0, 0},          {"!PADS-POWERPCB-V5.0-BASIC!", kFileTypePads, kPadsAnswer},
        {"*PCB*\n", kFileTypePads, 0},                  {"!PADS-POWERPCB-V5.0-BASIC!", 0x4141, kPadsAnswer},
    };
    for (const Recognition& c : cases2) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportPadsPcb, "p.asc", c.bytes, c.code), c.answer) << c.bytes;
    }
}

}  // namespace
