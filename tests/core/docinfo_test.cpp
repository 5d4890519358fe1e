// Describing a document: the element counts and memory estimate over items,
// Components (named, logos, nameless, nested), text lines and header
// records; the format names by editor kind and FileTypeCode; the text modes
// by file extension.
#include "core/docinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "tests/core/test_items.h"

namespace {

using namespace testitems;

// Cells taken from the pool since `Mark` was made, counting blocks the pool
// grew by in between.
struct PoolMark {
    long long free = CellPoolFreeCount();
    int blocks = CellPoolBlockCount();
    long long Taken() const {
        // A block added since the mark brought kCellsPerBlock free cells, so these join the old
        // free count before the present one is taken off. With 10 free at the mark, one new block
        // and 4 cells in use, this is 10 + kCellsPerBlock - (6 + kCellsPerBlock) = 4. Cells given
        // back lower the result, so it must be read before the document is closed.
        return free + (long long)(CellPoolBlockCount() - blocks) * kCellsPerBlock - CellPoolFreeCount();
    }
};

Cell* AddPad(Cell* ring, uint8_t type, bool withSignal) {
    Cell* pad = NewPadItem(ring, 1, type, 6, 1.0, 1.0, 0.5, 0.0, 0.0, 0.0, 0, nullptr, nullptr);
    // The signal cell holds zeros, so a pad counts as connected because the cell is there, not
    // because of a nonzero value.
    if (withSignal) ChainAppendValue(LastNumberCell(pad), kPadSignal, 0, WordOfInt(0), WordOfInt(0));
    return pad;
}

Cell* AddLine(Cell* ring) { return NewLineItem(ring, 1, 0, 6, 0.1, 0.0, 0.0, 1.0, 1.0, nullptr); }

// Pad types for AddPad. kSurface works as a flag: kSurface | 2 below still counts as a
// surface-mount pad.
constexpr uint8_t kThroughHole = 0;
constexpr uint8_t kSurface = kPadSurface;
constexpr uint8_t kVia = 3;

TEST(CountElements, ItemsPadsAndComponents) {
    Cell* doc = NewDocument();
    // Taken after NewDocument, because the document's own cells are not in the estimate: a new
    // document measures 0.
    PoolMark mark;
    GetHeaderRecord(doc, kHeaderKeyLayer);
    GetNumberedHeaderRecord(doc, kHeaderKeyLayer, 2);
    AddLine(doc);
    AddVertices(AddLine(doc), {{0, 0}, {1, 0}, {1, 1}});   // a Fill counts as a line
    NewArcItem(doc, 1, 0, 6, 0.1, 0, 0, 6, 1.0, 0, 0.5, 0, 0, nullptr);
    // A spiral is counted with the arcs, which makes arcs 2.
    AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1), {{kSpiralCenterX, 0}, {kSpiralCenterY, 0}});
    AddPad(doc, kVia, true);             // a via, with a signal: not a connected pad
    AddPad(doc, kThroughHole, true);
    AddPad(doc, kSurface | 2, false);
    NewTextItem(doc, 1, 0, 6, 1.0, 1.0, 0, 0, 0, 0, "label");
    AddPixelArray(doc, 100, 50, 0, 0, 0, 0.01);

    Component u1 = AddComponent(doc, "U1");   // surface-mount: 2 against 1
    AddPad(u1.head, kSurface, true);
    AddPad(u1.head, kSurface, false);
    AddPad(u1.head, kThroughHole, false);
    // The via takes no side when the Component is classed: added to the through-hole pad it would
    // make 2 against 2, and U1 would be neither kind, as J1 is.
    AddPad(u1.head, kVia, false);
    Component r1 = AddComponent(doc, "R1");   // through-hole
    AddPad(r1.head, kThroughHole, true);
    AddPad(r1.head, kThroughHole, true);
    Component j1 = AddComponent(doc, "J1");   // balanced: neither kind
    for (uint8_t type : {kSurface, kSurface, kThroughHole, kThroughHole}) AddPad(j1.head, type, false);
    Component logo = AddComponent(doc, "$LOGO");   // marked: only its memory counts
    AddPad(logo.head, kSurface, true);
    AddPad(logo.head, kSurface, true);
    AddLine(logo.head);
    AddPixelArray(logo.head, 10, 10, 0, 0, 0, 0.01);   // a pixel array counts wherever it is
    Component nameless = AddComponent(doc, nullptr);   // marked too
    AddPad(nameless.head, kThroughHole, false);
    Component outer = AddComponent(doc, "$OUTER");     // a part inside a marked Component stays marked
    Component inner = AddComponent(outer.head, "X1");
    AddPad(inner.head, kThroughHole, false);
    AddPad(outer.head, kSurface, false);
    // Comes after the nested Component, so the mark of $OUTER must still hold once the walk has
    // left X1; otherwise lines would be 3.
    AddLine(outer.head);

    ElementCounts counts;
    uint64_t memory = CountElements(doc, &counts);
    EXPECT_EQ(counts.lines, 2u);
    EXPECT_EQ(counts.arcs, 2u);
    EXPECT_EQ(counts.vias, 2u);
    // In order: the document's own pad, U1, R1 and J1. Vias are counted apart.
    EXPECT_EQ(counts.throughHolePads, 1u + 1 + 2 + 2);
    EXPECT_EQ(counts.surfaceMountPads, 1u + 2 + 2);
    // Pads with a signal cell: one in the document, one in U1, two in R1. The signals of the via
    // and of $LOGO's pads stay out.
    EXPECT_EQ(counts.connectedPads, 1u + 1 + 2);
    EXPECT_EQ(counts.texts, 1u);
    EXPECT_EQ(counts.pixelArrays, 2u);
    EXPECT_EQ(counts.throughHoleComponents, 1u);
    EXPECT_EQ(counts.surfaceMountComponents, 1u);
    EXPECT_EQ(counts.layerRecords, 2u);
    EXPECT_EQ(counts.textLines, 0u);
    EXPECT_EQ(counts.words, 0u);
    // Every cell built since the mark is visited once; the two images add
    // their header, row table and pixels.
    uint64_t images = 2 * sizeof(PixelBuffer) + (50 + 10) * sizeof(uint8_t*) + 100 * 50 + 10 * 10;
    // The cells of marked Components are in this sum, though their pads and lines are missing from
    // the counters. The images add 60 row pointers and 5000 + 100 pixel bytes to their two
    // headers.
    EXPECT_EQ(memory, uint64_t(mark.Taken()) * sizeof(Cell) + images);
    EXPECT_EQ(counts.memoryBytes, memory);
    CloseDocument(doc);
}

TEST(CountElements, WordsOfTextLines) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t words;
    };
    // The texts break around a cell of twelve characters: in "012345678ab  cd" the blanks are
    // characters 12 and 13, one in each cell, and the 13 characters of "0123456789abc" must stay
    // one word. The bytes 0xE9 are negative where char is signed, so a signed comparison with a
    // blank would take them for separators.
    const Case cases[] = {
        {"empty line", "", 0},
        {"two words, two blanks", "ab  cd", 2},
        {"blanks around", "  lead and trail  ", 3},
        {"a word across two text cells", "0123456789abc", 1},
        {"a blank at a cell's end", "0123456789  x", 2},
        {"two blanks spread over two cells", "012345678ab  cd", 2},
        {"tabs separate", "a\tb", 2},
        {"characters above 127 are letters", "\xE9t\xE9 caf\xE9", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor kind sits in the upper 16 bits; 1 is text, and the type code below it is left
        // 0.
        Cell* doc = CreateDataFile(nullptr, nullptr, 1u << 16);
        PoolMark mark;
        AppendTextLine(doc, c.text);
        // The end of a line has to end a word too: "ab  cd" followed by "next" gives 3, not 2.
        AppendTextLine(doc, "next");
        ElementCounts counts;
        uint64_t memory = CountElements(doc, &counts);
        EXPECT_EQ(counts.words, c.words + 1);
        EXPECT_EQ(counts.textLines, 2u);
        EXPECT_EQ(memory, uint64_t(mark.Taken()) * sizeof(Cell));
        ReleaseCellTree(doc->link);
    }
}

TEST(CountElements, HeaderRecordsCountAtMost256SubCells) {
    Cell* doc = NewDocument();
    Cell* big = GetHeaderRecord(doc, kHeaderKeyNetScan);
    Cell* last = big;
    for (int i = 0; i < 300; i++) last = ChainAppend(last, 4);
    Cell* defaults = GetHeaderRecord(doc, kHeaderKeyDefaultComponent);
    Cell* lines = AllocCell();   // its link heads a ring of text lines
    MakeRingOfOne(lines);
    defaults->link = lines;
    AppendTextLine(lines, "a text line of the default component");
    // The long record gives its own cell and 256 of its 300 sub-cells; the default component gives
    // its record and the linked head, without the text line in the ring. The memory is returned
    // even with no counters to fill.
    EXPECT_EQ(CountElements(doc, nullptr), (1 + 256 + 2) * sizeof(Cell));
    CloseDocument(doc);
}

TEST(CountElements, NullAndEmpty) {
    ElementCounts counts;
    // A leftover value, to show that the counters are cleared even when there is no document.
    counts.lines = 7;
    EXPECT_EQ(CountElements(nullptr, &counts), 0u);
    EXPECT_EQ(counts.lines, 0u);
    Cell* doc = NewDocument();
    EXPECT_EQ(CountElements(doc, &counts), 0u);
    CloseDocument(doc);
}

TEST(FileKindName, ByEditorKindAndFileTypeCode) {
    struct Case {
        int kind;
        const char* code;
        const char* expected;
    };
    // The kind is looked at before the code: "AT" is ASCII text under kind 1, an unknown CAD file
    // under 2 and plain "Unknown" under 9. In the C3 to C6 cases the CAD kind supplies the last
    // word: 2 PCB, 3 Schematic, 4 Drawing.
    const Case cases[] = {
        {1, "AT", "ASCII Text"},
        {1, "CS", "Excel CSV columnar data"},
        {1, "DB", "DBASE columnar data"},
        {1, "HX", "[Hexdump]"},
        {1, "C6", "Unknown Text Data"},
        {2, "C2", "TAVREL V2 Data File"},
        {3, "C2", "TAVREL V2 Data File"},
        {2, "C3", "TAVREL V3 PCB"},
        {3, "C4", "TAVREL V4 Schematic"},
        {2, "C5", "TAVREL V5 PCB"},
        {4, "C6", "TAVREL V6 Drawing"},
        {4, "DX", "AutoCAD DXF"},
        {2, "GP", "Gerber Photo Plot"},
        {3, "TS", "Tango Schematic"},
        {2, "NC", "CNC Mill/Drill"},
        {2, "AT", "Unknown CAD Data File"},
        {5, "PE", "Embroidery Stitching File"},
        {6, "SF", "Quorvanta GIS Data File"},
        {7, "PG", "PNG Pixel Image"},
        {8, "QV", "Quorvanta Pixel Array"},
        {8, "JP", "JFIF Pixel Image"},
        {7, "C6", "Unknown Pixel Array"},
        {9, "AT", "Unknown"},
        {0, "AT", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.code);
        // Kind above, code below: kind 4 with "C6" gives 0x00044336.
        Cell* doc = CreateDataFile(nullptr, nullptr, uint32_t(c.kind) << 16 | FileTypeCodeOf(c.code[0], c.code[1]));
        char buffer[64] = "x";
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        // The prefix shows that the name is added at the cursor and that the returned length
        // leaves out what was there before.
        AppendText(out, "Type: ");
        EXPECT_EQ(FileKindName(out, doc), int(std::strlen(c.expected)));
        EXPECT_EQ(std::string(buffer), std::string("Type: ") + c.expected);
        EXPECT_EQ(*out.at, 0);
        ReleaseCellTree(doc->link);
    }
    // 'C' is 0x43 and goes in the high byte, '6' is 0x36 in the low one.
    EXPECT_EQ(FileTypeCodeOf('C', '6'), 0x4336);
}

TEST(FileKindName, CutAtTheCursorsEndAndNullDocument) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16 | FileTypeCodeOf('C', '5'));
    // Room for seven characters and the terminator, while the full name has 13. The result is the
    // number that fitted.
    char buffer[8];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    EXPECT_EQ(FileKindName(out, doc), 7);
    EXPECT_STREQ(buffer, "TAVREL ");
    EXPECT_TRUE(out.truncated);
    out = OutCursorOf(buffer, sizeof buffer);
    EXPECT_EQ(FileKindName(out, nullptr), 0);
    EXPECT_STREQ(buffer, "");
    ReleaseCellTree(doc->link);
}

TEST(TextSyntaxKind, ByExtension) {
    struct Case {
        const char* path;   // null: no file name
        int kind;
        int expected;
    };
    // Extensions match whole and without regard to case: "x.C" is C-like, "x.hpp" is not. The last
    // dot of the last path part decides, so "archive.c.bak" and the Makefile in "my.dir" find
    // nothing. With no match, kind 1 gives kSyntaxNone and the other kinds tried give
    // kSyntaxOther, while "notes.txt" is plain text under kind 2 too.
    const Case cases[] = {
        {"C:\\src\\boot.asm", 1, kSyntaxAssembler},
        {"x.A86", 1, kSyntaxAssembler},
        {"x.src", 1, kSyntaxAssembler},
        {"main.cpp", 1, kSyntaxCLike},
        {"x.js", 1, kSyntaxCLike},
        {"x.Java", 1, kSyntaxCLike},
        {"x.rc", 1, kSyntaxCLike},
        {"x.h", 1, kSyntaxCLike},
        {"x.C", 1, kSyntaxCLike},
        {"x.hpp", 1, kSyntaxNone},
        {"x.cc", 1, kSyntaxNone},
        {"chip.vhd", 1, kSyntaxVhdl},
        {"page.SHTML", 1, kSyntaxHtml},
        {"x.htm", 1, kSyntaxHtml},
        {"x.html", 1, kSyntaxHtml},
        {"x.php", 1, kSyntaxHtml},
        {"x.xml", 1, kSyntaxHtml},
        {"help.pth", 1, kSyntaxHelpText},
        {"paper.tex", 1, kSyntaxTex},
        {"notes.txt", 1, kSyntaxPlainText},
        {"notes.txt", 2, kSyntaxPlainText},
        {"Makefile", 1, kSyntaxNone},
        {"Makefile", 2, kSyntaxOther},
        {"Makefile", 7, kSyntaxOther},
        {"C:\\my.dir\\Makefile", 1, kSyntaxNone},
        {"archive.c.bak", 1, kSyntaxNone},
        {"C:\\a folder name longer than one text cell\\deeper still\\file.cpp", 1, kSyntaxCLike},
        {nullptr, 1, kSyntaxNone},
        {nullptr, 3, kSyntaxOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(no name)");
        Cell* doc = CreateDataFile(nullptr, c.path, uint32_t(c.kind) << 16);
        EXPECT_EQ(TextSyntaxKind(doc), c.expected);
        ReleaseCellTree(doc->link);
    }
    EXPECT_EQ(TextSyntaxKind(nullptr), kSyntaxNone);
}

}  // namespace
