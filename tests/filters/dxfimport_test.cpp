// Tests of the DXF importer: each entity kind as a table of small drawings
// and the items they give, the layer table, the content test and ".dxf"
// names, blocks and inserts (scaled, turned, nested, missing, referenced
// twice), and the bounds: a cycle of blocks or a fan-out of references
// ends, a number written as 1e999 makes no item, no block stays behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/items.h"
#include "filters/dxfimport.h"
#include "filters/importparts.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

constexpr uint32_t kDxfAnswer = 0x44458;

// A DXF file of sections: each pair is (code, value).
std::string Groups(const std::vector<std::pair<int, std::string>>& groups) {
    std::string text;
    for (const auto& g : groups) text += std::to_string(g.first) + "\n" + g.second + "\n";
    return text;
}
std::string Section(const char* name, const std::string& body) {
    return Groups({{0, "SECTION"}, {2, name}}) + body + Groups({{0, "ENDSEC"}});
}
std::string Drawing(const std::string& entities, const std::string& blocks = "", const std::string& tables = "") {
    std::string text;
    if (!tables.empty()) text += Section("TABLES", tables);
    if (!blocks.empty()) text += Section("BLOCKS", blocks);
    return text + Section("ENTITIES", entities) + Groups({{0, "EOF"}});
}

bool HasTag(Cell* head, uint8_t tag) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == tag) return true;
    return false;
}

TEST(DxfImport, EntitiesGiveItems) {
    struct Case {
        const char* name;
        std::string entities;
        Lines items;
    };
    const Case cases[] = {
        {"line", Groups({{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}), {"Line 0 w0.001 (1,2)-(3,4)"}},
        {"line with only its start", Groups({{0, "LINE"}, {10, "1"}, {20, "2"}}), {"Line 0 w0.001 (1,2)-(0,0)"}},
        {"circle", Groups({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "0.5"}}), {"Arc 0 w0.001 c(1,1) r0.5 s0 sw0"}},
        {"arc across zero degrees", Groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "350"}, {51, "10"}}),
         {"Arc 0 w0.001 c(0,0) r2 s0.972222 sw0.0555556"}},
        {"exponents", Groups({{0, "LINE"}, {10, "1.5E+01"}, {20, "-2e-1"}, {11, "0"}, {21, "0"}}),
         {"Line 0 w0.001 (15,-0.2)-(0,0)"}},
        {"1e999 makes no item", Groups({{0, "LINE"}, {10, "1e999"}, {20, "0"}, {0, "LINE"}, {11, "1"}}),
         {"Line 0 w0.001 (0,0)-(1,0)"}},
        {"text", Groups({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "0.2"}, {50, "90"}, {1, "Hello"}}),
         {"Text 0 h0.2 (1,2) r0.25 'Hello'"}},
        {"text written backwards", Groups({{0, "TEXT"}, {40, "0.2"}, {71, "2"}, {1, "Hi"}}),
         {"Text 0 h0.2 (0,0) r0 mirrored 'Hi'"}},
        {"text with 71 = 0 reads forwards", Groups({{0, "TEXT"}, {40, "0.2"}, {71, "0"}, {1, "Hi"}}),
         {"Text 0 h0.2 (0,0) r0 'Hi'"}},
        {"text without text", Groups({{0, "TEXT"}, {10, "1"}}), {}},
        {"attribute", Groups({{0, "ATTRIB"}, {10, "1"}, {20, "1"}, {40, "0.1"}, {1, "R1"}}),
         {"Text 0 h0.1 (1,1) r0 'R1'"}},
        {"spline fit points", Groups({{0, "SPLINE"}, {10, "9"}, {20, "9"}, {11, "0"}, {21, "0"}, {11, "1"}, {21, "1"},
                                      {11, "2"}, {21, "0"}}),
         {"Line 0 w0.001 (0,0)-(1,1)", "Line 0 w0.001 (1,1)-(2,0)"}},
        {"solid", Groups({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"},
                          {23, "1"}}),
         {"Fill 0 w0 (0,0)-(1,1) 1,0 0,0 0,1 1,1"}},
        {"trace with corner 4 on corner 3", Groups({{0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"},
                                                    {12, "1"}, {22, "1"}, {13, "1"}, {23, "1"}}),
         {"Fill 0 w0 (0,0)-(2,1) 2,0 0,0 1,1"}},
        {"polyline with a bulge", Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"},
                                         {0, "VERTEX"}, {10, "2"}, {20, "0"}, {0, "SEQEND"}}),
         {"Arc 0 w0.001 c(1,0) r1 s0.5 sw0.5"}},
        {"closed polyline of two bulged vertices is a circle",
         Groups({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"}, {0, "VERTEX"}, {10, "2"},
                 {20, "0"}, {42, "1"}, {0, "SEQEND"}}),
         {"Arc 0 w0.001 c(1,0) r1 s0.5 sw0"}},
        {"closed triangle", Groups({{0, "POLYLINE"}, {40, "0.02"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                                    {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "1"},
                                    {0, "SEQEND"}}),
         {"Line 0 w0.02 (0,0)-(1,0)", "Line 0 w0.02 (1,0)-(0,1)", "Line 0 w0.02 (0,1)-(0,0)"}},
        {"70 = 9 is closed too", Groups({{0, "POLYLINE"}, {70, "9"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                                         {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "1"},
                                         {0, "SEQEND"}}),
         {"Line 0 w0.001 (0,0)-(1,0)", "Line 0 w0.001 (1,0)-(0,1)", "Line 0 w0.001 (0,1)-(0,0)"}},
        {"entities it does not read are passed over",
         Groups({{0, "LWPOLYLINE"}, {10, "5"}, {0, "POINT"}, {10, "1"}, {0, "LINE"}, {11, "1"}}),
         {"Line 0 w0.001 (0,0)-(1,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(c.entities)), kDxfAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(DxfImport, LayersFromTheTableAndOnDemand) {
    std::string tables = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Outline"}, {70, "1"}, {62, "1"},
                                 {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "Holes"}, {70, "0"}, {62, "21"}, {6, "X"},
                                 {0, "ENDTAB"}});
    std::string entities = Groups({{0, "LINE"}, {8, "outline"}, {11, "1"}, {0, "LINE"}, {8, "Extra"}, {11, "2"}});
    ImportDocument doc(kEditorDrawing);
    EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(entities, "", tables)), kDxfAnswer);
    EXPECT_EQ(importtests::Layers(doc.head), (Lines{"0 t7 1AA0000 Outline", "1 t7 0000AA Holes", "2 t7 1FFFFFF Extra"}));
    EXPECT_EQ(Items(doc.head), (Lines{"Line 0 w0.001 (0,0)-(1,0)", "Line 2 w0.001 (0,0)-(2,0)"}));
    Cell* outline = FindLayer(doc.head, 0);
    ASSERT_TRUE(outline);
    EXPECT_EQ(FindSubCell(outline, kLayerCodePrint)->a.u & 0xFFFFFF, 0x55FFFFu);
}

// Names met before the table defines them, in other letter cases and with
// blanks around them, keep the one layer they were first given; the table
// then colours that layer.
TEST(DxfImport, LayersUsedBeforeTheTableKeepTheirNumbers) {
    std::string entities = Groups({{0, "LINE"}, {8, "Walls"}, {11, "1"}, {0, "LINE"}, {8, "Arcs"}, {11, "2"},
                                   {0, "LINE"}, {8, "  walls "}, {11, "3"}, {0, "CIRCLE"}, {8, "ARCS"}, {40, "1"},
                                   {0, "LINE"}, {8, "Walls"}, {11, "4"}, {0, "LINE"}, {8, "Notes"}, {11, "5"}});
    std::string tables = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "WALLS"}, {70, "1"}, {62, "1"},
                                 {0, "LAYER"}, {2, "Notes"}, {70, "0"}, {62, "5"}, {0, "ENDTAB"}});
    std::string text = Section("ENTITIES", entities) + Section("TABLES", tables) + Groups({{0, "EOF"}});
    ImportDocument doc(kEditorDrawing);
    EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", text), kDxfAnswer);
    EXPECT_EQ(Items(doc.head), (Lines{"Line 0 w0.001 (0,0)-(1,0)", "Line 1 w0.001 (0,0)-(2,0)",
                                      "Line 0 w0.001 (0,0)-(3,0)", "Arc 1 w0.001 c(0,0) r1 s0 sw0",
                                      "Line 0 w0.001 (0,0)-(4,0)", "Line 2 w0.001 (0,0)-(5,0)"}));
    EXPECT_EQ(importtests::Layers(doc.head),
              (Lines{"0 t7 1AA0000 Walls", "1 t7 1FFFFFF Arcs", "2 t7 0000AA Notes"}));
}

// Entities taking turns among more layers than the importer remembers by
// their last use, with names that begin one another and one spelled in
// another case: each keeps the layer its name was first given.
TEST(DxfImport, LayersTakingTurnsKeepTheirNumbers) {
    const char* names[] = {"Wall", "Walls", "W", "Walls2", "Notes", "wall ", " Wall"};
    std::vector<std::pair<int, std::string>> groups;
    for (int round = 0; round < 2; round++)
        for (const char* name : names) groups.insert(groups.end(), {{0, "LINE"}, {8, name}, {11, "1"}});
    ImportDocument doc(kEditorDrawing);
    EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(Groups(groups))), kDxfAnswer);
    Lines expected;
    for (int round = 0; round < 2; round++)
        for (int layer : {0, 1, 2, 3, 4, 0, 0}) expected.push_back("Line " + std::to_string(layer) + " w0.001 (0,0)-(1,0)");
    EXPECT_EQ(Items(doc.head), expected);
    EXPECT_EQ(importtests::Layers(doc.head).size(), 5u);
}

// Group codes as files write them: padded with blanks or zeros, signed,
// longer than three digits. Each case is a LINE whose group, spelled so,
// holds 7; the line runs to x 7 when the spelling reads as code 10.
TEST(DxfImport, GroupCodeSpellings) {
    const struct {
        const char* code;
        double x;
    } cases[] = {
        {"10", 7},   {"  10", 7}, {"010", 7}, {"0010", 7}, {"00010", 7}, {"+10", 7}, {"10 ", 7},
        {"1", 0},    {"100", 0},  {"1000", 0}, {"-10", 0},  {"110", 0},   {"01", 0},
    };
    for (const auto& c : cases) {
        std::string entities = "0\nLINE\n8\nL\n" + std::string(c.code) + "\n7\n11\n1\n";
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(entities)), kDxfAnswer) << c.code;
        char line[64];
        std::snprintf(line, sizeof line, "Line 0 w0.001 (%g,0)-(1,0)", c.x);
        EXPECT_EQ(Items(doc.head), Lines{line}) << '"' << c.code << '"';
    }
}

// Groups are read where they lie in the file's buffer when they can; a
// group whose code or value runs across the end of a buffered block must
// read the same. The block's end is moved over every byte of one LINE.
TEST(DxfImport, GroupsAcrossTheEndOfABlock) {
    const std::string line = "  0\r\nLINE\r\n  8\r\nWalls \r\n 10\r\n12.5\r\n 20\r\n-3E1\r\n 11\r\n1\r\n 21\r\n2\r\n";
    const std::string head = "0\nSECTION\n2\nENTITIES\n999\n";
    for (size_t shift = 0; shift <= line.size(); shift++) {
        std::string padding(size_t(kFileBufferSize) - head.size() - shift, 'x');
        std::string text = head + padding + "\n" + line + Groups({{0, "ENDSEC"}, {0, "EOF"}});
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", text), kDxfAnswer) << shift;
        EXPECT_EQ(Items(doc.head), (Lines{"Line 0 w0.001 (12.5,-30)-(1,2)"})) << shift;
        EXPECT_EQ(importtests::Layers(doc.head), (Lines{"0 t7 1FFFFFF Walls"})) << shift;
    }
}

// A file that ends inside a layer's entry still reads the value of the
// group it lacks, as an empty one.
TEST(DxfImport, AFileEndingInsideALayerEntry) {
    ImportDocument doc(kEditorDrawing);
    std::string text = Groups({{0, "SECTION"}, {2, "TABLES"}, {0, "LAYER"}, {2, "Walls"}, {70, "1"}});
    EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", text), kDxfAnswer);
    EXPECT_EQ(importtests::Layers(doc.head), (Lines{"0 t7 1000000 Walls"}));
}

TEST(DxfImport, ContentTestAndNames) {
    std::string drawing = Drawing(Groups({{0, "LINE"}, {11, "1"}}));
    struct Case {
        const char* name;
        std::string text;
        const char* file;
        uint32_t answer;
    };
    const Case cases[] = {
        {"entities first", drawing, "d.txt", kDxfAnswer},
        {"header first", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  0\r\nENDSEC\r\n" + drawing, "d.txt", kDxfAnswer},
        {"comment groups first", "999\r\nmade by hand\r\n" + drawing, "d.txt", kDxfAnswer},
        {"comment without CR LF", "999\nmade by hand\n" + drawing, "d.txt", 0},
        {"plain text", "hello\n", "d.txt", 0},
        {"any text named .dxf", "hello\n", "d.DXF", kDxfAnswer},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, c.file, c.text), c.answer) << c.name;
    }
}

std::string Block(const char* name, double bx, double by, const std::string& entities) {
    return Groups({{0, "BLOCK"}, {2, name}, {10, std::to_string(bx)}, {20, std::to_string(by)}}) + entities +
           Groups({{0, "ENDBLK"}});
}
std::string Insert(const char* name, double x, double y, double sx = 1, double sy = 1, double degrees = 0) {
    return Groups({{0, "INSERT"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)},
                   {41, std::to_string(sx)}, {42, std::to_string(sy)}, {50, std::to_string(degrees)}});
}

TEST(DxfImport, BlocksBecomeComponents) {
    const std::string pinLine = Groups({{0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"}});
    struct Case {
        const char* name;
        std::string blocks, entities;
        Lines items;
    };
    const Case cases[] = {
        {"scaled and turned", Block("PIN", 1, 1, pinLine), Insert("PIN", 10, 0, 2, 2, 90),
         {"Component 0", "  Line 0 w0.001 (10,0)-(10,2)"}},
        {"name compared without case, cut at a blank", Block("PIN X", 1, 1, pinLine), Insert("pin", 0, 0),
         {"Component 0", "  Line 0 w0.001 (0,0)-(1,0)"}},
        {"referenced twice", Block("PIN", 1, 1, pinLine), Insert("PIN", 0, 0) + Insert("PIN", 5, 5),
         {"Component 0", "  Line 0 w0.001 (0,0)-(1,0)", "Component 0", "  Line 0 w0.001 (5,5)-(6,5)"}},
        {"never referenced or missing", Block("PIN", 1, 1, pinLine), Insert("NONE", 0, 0), {}},
        {"nested", Block("B", 0, 0, pinLine) + Block("A", 0, 0, Insert("B", 10, 0)), Insert("A", 0, 100),
         {"Component 0", "  Line 0 w0.001 (11,101)-(12,101)"}},
        {"arc with scales 1 and 2",
         Block("C", 0, 0, Groups({{0, "ARC"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "90"}, {51, "180"}})),
         Insert("C", 0, 0, 1, 2),
         {"Component 0", "  Arc 0 w0.002 c(1,2) r2 s0 sw0.25 rot0.25 e0.5"}},
        {"text with scales 2 and 1",
         Block("T", 1, 1, Groups({{0, "TEXT"}, {10, "2"}, {20, "2"}, {40, "0.1"}, {1, "Ab"}})),
         Insert("T", 0, 0, 2, 1),
         {"Component 0", "  Text 0 h0.2 (2,1) r0 'Ab'"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(c.entities, c.blocks)), kDxfAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
        EXPECT_FALSE(HasTag(doc.head, 0x8F)) << c.name;
        EXPECT_FALSE(HasTag(doc.head, 13)) << c.name;
    }
}

TEST(DxfImport, ReferencesAreBounded) {
    const std::string line = Groups({{0, "LINE"}, {11, "1"}});
    {   // A inserts B inserts A: ends, with one copy of each line per level.
        ImportDocument doc(kEditorDrawing);
        std::string blocks = Block("A", 0, 0, line + Insert("B", 0, 0)) + Block("B", 0, 0, line + Insert("A", 0, 0));
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(Insert("A", 0, 0), blocks)), kDxfAnswer);
        // The Component, then one line per level of the depth.
        EXPECT_EQ(Items(doc.head).size(), size_t(1 + kDxfInsertDepth));
    }
    {   // Each level inserts the next ten times: ten to the twelfth lines
        // if nothing stopped it; counted before any is made.
        std::string blocks = Block("L0", 0, 0, line);
        for (int level = 1; level <= 12; level++) {
            std::string inner;
            for (int k = 0; k < 10; k++) inner += Insert(("L" + std::to_string(level - 1)).c_str(), k, 0);
            blocks += Block(("L" + std::to_string(level)).c_str(), 0, 0, inner);
        }
        ImportDocument doc(kEditorDrawing);
        auto bounded = [](EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
            return ImportDxfBounded(w, d, f, n, c, 5000);
        };
        // Past the bound the drawing is refused, not cut short.
        EXPECT_EQ(doc.ReadBytes(bounded, "d.dxf", Drawing(Insert("L12", 0, 0), blocks)), 0u);
        ImportDocument fits(kEditorDrawing);
        EXPECT_EQ(fits.ReadBytes(bounded, "d.dxf", Drawing(Insert("L3", 0, 0), blocks)), kDxfAnswer);
        size_t lines = 0;
        for (const std::string& item : Items(fits.head)) lines += item.rfind("  Line", 0) == 0;
        EXPECT_EQ(lines, 1000u);
    }
    {   // Blocks of one name that only reference that name, each several
        // times: nothing is made, but unbounded following would take
        // ten to the sixteenth steps before the depth ends it.
        std::string blocks;
        for (int k = 0; k < 6; k++) blocks += Block("P", 0, 0, Insert("P", 0, 0) + Insert("P", 1, 0));
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(Insert("P", 0, 0), blocks)), kDxfAnswer);
        EXPECT_LE(Items(doc.head).size(), 6u);   // a Component per block named P, empty
    }
    {   // Blocks without an ENTITIES section leave nothing in the document.
        ImportDocument doc(kEditorDrawing);
        std::string text = Section("BLOCKS", Block("A", 0, 0, line)) + Groups({{0, "EOF"}});
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", text), kDxfAnswer);
        EXPECT_TRUE(Items(doc.head).empty());
        EXPECT_FALSE(HasTag(doc.head, 0x8F));
    }
    {   // A file cut inside the entities keeps what was read.
        ImportDocument doc(kEditorDrawing);
        std::string text = Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + line + Insert("A", 0, 0) + "0\nLI";
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", text), kDxfAnswer);
        EXPECT_EQ(Items(doc.head), (Lines{"Line 0 w0.001 (0,0)-(1,0)"}));
        EXPECT_FALSE(HasTag(doc.head, 13));
    }
}

// The Ratnest layer holds the rat lines a net scan makes and replaces: a
// drawing's layer whose name is the Ratnest's, however written and wherever
// named (table, entity, block), is a drawing layer of its own.
TEST(DxfImport, ALayerNamedAsTheRatnestGetsALayerOfItsOwn) {
    const std::string ratnestEntry = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "RATNEST"}, {70, "0"},
                                             {62, "1"}, {0, "ENDTAB"}});
    struct Case {
        const char* name;
        std::string tables, blocks, entities;
        Lines items, layers;
    };
    const Case cases[] = {
        {"an entity's layer", "", "", Groups({{0, "LINE"}, {8, "Ratnest"}, {11, "1"}}),
         {"Line 0 w0.001 (0,0)-(1,0)"}, {"0 t7 1FFFFFF Ratnest (imported)"}},
        {"other cases and blanks name the same layer", "", "",
         Groups({{0, "LINE"}, {8, "Walls"}, {11, "1"}, {0, "LINE"}, {8, "  ratnest  "}, {11, "2"}, {0, "CIRCLE"},
                 {8, "RATNEST"}, {40, "1"}}),
         {"Line 0 w0.001 (0,0)-(1,0)", "Line 1 w0.001 (0,0)-(2,0)", "Arc 1 w0.001 c(0,0) r1 s0 sw0"},
         {"0 t7 1FFFFFF Walls", "1 t7 1FFFFFF ratnest (imported)"}},
        {"the table's entry, then an entity", ratnestEntry, "", Groups({{0, "LINE"}, {8, "Ratnest"}, {11, "1"}}),
         {"Line 0 w0.001 (0,0)-(1,0)"}, {"0 t7 AA0000 RATNEST (imported)"}},
        {"an item of a block", "", Block("PIN", 0, 0, Groups({{0, "LINE"}, {8, "Ratnest"}, {11, "1"}})),
         Insert("PIN", 0, 0), {"Component 0", "  Line 0 w0.001 (0,0)-(1,0)"}, {"0 t7 1FFFFFF Ratnest (imported)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(c.entities, c.blocks, c.tables)), kDxfAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
        EXPECT_EQ(importtests::Layers(doc.head), c.layers) << c.name;
    }
}

// A document that has the Ratnest layer under another name: the file's
// layer of that name is not it either.
TEST(DxfImport, ALayerNamedAsARenamedRatnestGetsALayerOfItsOwn) {
    ImportDocument doc(kEditorDrawing);
    ASSERT_TRUE(SetImportLayer(doc.head, kRatnestLayer, kLayerDrawing, 0xFFFF00, 0x00FFFF, "Rats"));
    std::string entities = Groups({{0, "LINE"}, {8, "rats"}, {11, "1"}, {0, "LINE"}, {8, "Rats"}, {11, "2"}});
    EXPECT_EQ(doc.ReadBytes(ImportDxf, "d.dxf", Drawing(entities)), kDxfAnswer);
    EXPECT_EQ(Items(doc.head), (Lines{"Line 0 w0.001 (0,0)-(1,0)", "Line 0 w0.001 (0,0)-(2,0)"}));
    EXPECT_EQ(importtests::Layers(doc.head), (Lines{"0 t7 1FFFFFF rats (imported)", "65535 t7 FFFF00 Rats"}));
}

}  // namespace
