// Items: what the four constructors build and where they link it, the whole
// tag word of an item, the ValueCell reader, the seven cell indexes (slots,
// defaults on the ZeroCell, first and last cells of a code, refusals) and the
// walk along a Fill's outline.
#include "core/items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "tests/core/test_items.h"

namespace {

using testitems::FreeRing;
using testitems::NewRing;
using testitems::SettledFreeCount;

// One sub-cell as a test sees it: code, sub-type and the double in word A
// (compared only for number cells).
struct SubCell {
    uint8_t code;
    uint8_t subType;
    double value;
    // Set to false for pin, signal and format cells, whose words do not hold a double to compare.
    bool isNumber = true;
};

// The chain of an item up to its text.
std::vector<SubCell> NumberCells(const Cell* item) {
    // Despite the name, each cell before the first text cell is collected, pin and signal cells
    // included. Their value is then meaningless, and the isNumber flag of the expected entry keeps
    // it from being compared.
    std::vector<SubCell> cells;
    for (const Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link)
        cells.push_back({sub->tag, sub->subType, sub->a.d});
    return cells;
}

// Skips to the first text cell and lets CopyCellTextRaw gather the text from there, so a text
// spread over several cells comes back as one string.
std::string ItemText(const Cell* item) {
    const Cell* sub = item->link;
    while (sub && sub->tag != kCodeText) sub = sub->link;
    char buffer[256];
    CopyCellTextRaw(buffer, sizeof buffer, sub);
    return buffer;
}

void ExpectChain(const Cell* item, const std::vector<SubCell>& expected) {
    std::vector<SubCell> cells = NumberCells(item);
    // The sizes must agree before the loop indexes the expected list. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < cells.size(); i++) {
        SCOPED_TRACE("sub-cell " + std::to_string(i));
        EXPECT_EQ(cells[i].code, expected[i].code);
        EXPECT_EQ(cells[i].subType, expected[i].subType);
        if (expected[i].isNumber) {
            EXPECT_EQ(cells[i].value, expected[i].value);
        }
    }
}

// Walks the ring once in link order. The head is not a member, so an empty ring gives an empty
// list.
std::vector<Cell*> Members(Cell* head) {
    std::vector<Cell*> members;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) members.push_back(m);
    return members;
}

// A Component with its list head and header, built by hand as the document
// model lays it out.
struct BuiltComponent {
    Cell* item;
    Cell* listHead;
    Cell* header;
};

// Gives the item a ring of its own. Without a header the first member of that ring is the Line
// added at the end, which is the malformed component the index has to refuse.
BuiltComponent AddComponent(Cell* ring, bool withHeader = true) {
    BuiltComponent c;
    c.item = ListAppendTagged(ring, MakeItemTagWord(kItemComponent, 0, 0x0003));
    c.listHead = AllocCell();
    // The head must be a closed ring before anything can be appended to it.
    MakeRingOfOne(c.listHead);
    // Item and list head point at each other, so either one leads to the other.
    // IndexComponentCells is tested from both ends.
    c.item->link = c.listHead;
    c.listHead->link = c.item;
    c.header = nullptr;
    if (withHeader) {
        c.header = ListAppendTagged(c.listHead, kHeaderKeyFileName);
        Cell* last = c.header;
        const uint8_t codes[] = {kCompRotation, kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2};
        // Each append returns the new cell, which becomes the next place to append. The values run
        // from 0.5 for the rotation to 6.5 for y2, so a slot filed under the wrong code shows by
        // its number.
        for (int i = 0; i < 7; i++) last = ChainAppendValue(last, codes[i], 6, WordOf(0.5 + i), WordOfInt(0));
        StoreCellText(last, "U1");
    }
    NewLineItem(c.listHead, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    return c;
}

}  // namespace

// ---- Constructors

TEST(ItemConstructors, BuildTheirSubCellsInOrder) {
    // The order of sub-cells is checked as well as their content. It does not follow the codes: a
    // Line links 3, 5, 9, 6, 10, and an Arc puts 11 before 9, so readers have to go by code and
    // not by position.
    Cell* ring = NewRing();
    Cell signal = {};
    Cell pin = {};

    Cell* line = NewLineItem(ring, 7, 0x21, 0x13, 0.025, 1, 2, 3, 4, &signal);
    // The sub-type 0x13 passed in goes to the width cell, while the coordinates get 6. The
    // signal's cell comes last.
    ExpectChain(line, {{3, 0x13, 0.025}, {5, 6, 1}, {9, 6, 2}, {6, 6, 3}, {10, 6, 4}, {2, 0, 0, false}});
    EXPECT_EQ(CellTagWord(line), MakeItemTagWord(kItemLine, 0x21, 7));

    Cell* arc = NewArcItem(ring, 8, 2, 0x03, 0.01, 5, 6, 0x24, 2.5, 0.125, 0.25, 0.5, 0.75, &signal);
    ExpectChain(arc, {{3, 3, 0.01}, {4, 6, 5}, {8, 6, 6}, {5, 0x24, 2.5}, {6, 6, 0.125},
                      {7, 6, 0.25}, {11, 6, 0.5}, {9, 4, 0.75}, {2, 0, 0, false}});
    EXPECT_EQ(CellTagWord(arc), MakeItemTagWord(kItemArc, 2, 8));

    Cell* pad = NewPadItem(ring, 9, 6, 0x02, 0.06, 0.08, 0.03, 10, 11, 0.25, 17, &pin, &signal);
    // The position is linked before the sizes although the sizes come first in the call. Sub-type
    // 2 goes to both sizes and the hole, not to the coordinates.
    ExpectChain(pad, {{4, 6, 10}, {8, 6, 11}, {5, 2, 0.06}, {9, 2, 0.08}, {6, 2, 0.03},
                      {10, 6, 0.25}, {11, 0, 0, false}, {2, 0, 0, false}});
    PadCells pc;
    // The pin cell keeps the number in word A and the pin record's address in word B. ExpectChain
    // compares neither, so they are read through the index.
    IndexPadCells(&pc, pad);
    EXPECT_EQ(pc.pin->a.i, 17);
    EXPECT_EQ(pc.pin->b.cell, &pin);
    EXPECT_EQ(pc.signal->b.cell, &signal);

    Cell* text = NewTextItem(ring, 10, 0x10, 0x03, 1.5, 0.1, 5, 20, 21, 0, "a text longer than one cell");
    // The 0 passed before the text still gets its cell with code 10, whereas a Pad leaves out a
    // rotation of 0.
    ExpectChain(text, {{3, 3, 0.1}, {4, 6, 20}, {8, 6, 21}, {5, 6, 1.5}, {10, 6, 0}, {6, 0, 0, false}});
    TextCells tc;
    IndexTextCells(&tc, text);
    EXPECT_EQ(tc.format->a.i, 5);
    EXPECT_EQ(tc.format->b.u, 0u);
    EXPECT_EQ(ItemText(text), "a text longer than one cell");

    // Passing the ring's head as the place to link puts each item at the end, so the ring shows
    // the order of creation.
    EXPECT_EQ(Members(ring), (std::vector<Cell*>{line, arc, pad, text}));
    FreeRing(ring);
}

// A missing attribute gets no cell at all. A Pad's pin cell is made when either the record or a
// non-zero number is given, so the number -3 alone is enough.
TEST(ItemConstructors, LeaveOutWhatIsNotGiven) {
    Cell* ring = NewRing();
    Cell pin = {};
    // The rows are built in order into the same ring. Rows 2 and 5 are used again by index after
    // the loop, so a new row belongs at the end.
    struct Case {
        const char* name;
        Cell* item;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"line without signal", NewLineItem(ring, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr), {3, 5, 9, 6, 10}},
        {"arc without signal", NewArcItem(ring, 1, 0, 3, 0.01, 0, 0, 3, 1, 0, 0, 0, 0, nullptr),
         {3, 4, 8, 5, 6, 7, 11, 9}},
        {"pad: no rotation, no pin", NewPadItem(ring, 1, 0, 3, 1, 1, 0, 0, 0, 0.0, 0, nullptr, nullptr),
         {4, 8, 5, 9, 6}},
        {"pad: pin record only", NewPadItem(ring, 1, 0, 3, 1, 1, 0, 0, 0, 0.0, 0, &pin, nullptr),
         {4, 8, 5, 9, 6, 11}},
        {"pad: pin number only", NewPadItem(ring, 1, 0, 3, 1, 1, 0, 0, 0, 0.0, -3, nullptr, nullptr),
         {4, 8, 5, 9, 6, 11}},
        {"text: empty", NewTextItem(ring, 1, 0, 3, 0, 0.1, 0, 0, 0, 0, ""), {3, 4, 8, 5, 10, 6}},
        {"text: null", NewTextItem(ring, 1, 0, 3, 0, 0.1, 0, 0, 0, 0, nullptr), {3, 4, 8, 5, 10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> codes;
        const Cell* last = c.item;
        for (const Cell* sub = c.item->link; sub; sub = sub->link) {
            codes.push_back(sub->tag);
            last = sub;
        }
        EXPECT_EQ(codes, c.codes);   // no text cells either
        EXPECT_EQ(last->link, nullptr);
    }

    // What the indexes then see of the missing attributes.
    PadCells pc;
    // Absent rotation and pin point to the ZeroCell and can be read as 0 without a test, but an
    // absent signal is null and must be tested before use.
    IndexPadCells(&pc, cases[2].item);
    EXPECT_TRUE(IsZeroCell(pc.rotation));
    EXPECT_TRUE(IsZeroCell(pc.pin));
    EXPECT_EQ(pc.type, cases[2].item);
    EXPECT_EQ(pc.signal, nullptr);
    TextCells tc;
    IndexTextCells(&tc, cases[5].item);
    EXPECT_EQ(tc.text, nullptr);
    FreeRing(ring);
}

TEST(ItemConstructors, LinkBeforeTheGivenMember) {
    Cell* ring = NewRing();
    Cell* first = NewLineItem(ring, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    Cell* last = NewLineItem(ring, 2, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    // The first argument may be a member as well as the head: the new item goes directly before
    // it. Before the head means at the end of the ring.
    Cell* middle = NewArcItem(last, 3, 0, 3, 0.01, 0, 0, 3, 1, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(Members(ring), (std::vector<Cell*>{first, middle, last}));

    BuiltComponent comp = AddComponent(ring);
    Cell* inner = NewPadItem(comp.listHead, 4, 0, 3, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(PrevMember(comp.listHead), inner);   // the end of the inner ring
    ReleaseCellTree(comp.item);
    FreeRing(ring);
}

// Everything an editing command may change in an item's tag word (kind and
// marks, style and origin, layer) survives a copy of the word, so an undo
// record that keeps it can put the item back exactly.
TEST(ItemTagWords, AreWholeAndRoundTrip) {
    Cell* ring = NewRing();
    // The sub-type byte 0xF3 packs two fields: the low nibble is the style 3 and the high nibble
    // the origin 15.
    Cell* line = NewLineItem(ring, 0xFFFF, 0xF3, 3, 0.01, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(ItemLayer(line), kRatnestLayer);
    EXPECT_EQ(ItemStyle(line), 3);
    EXPECT_EQ(ItemOrigin(line), 15);

    line->tag |= kItemMarkGrabbed | kItemMarkHighlight;
    uint32_t kept = CellTagWord(line);
    // The word reads from the top as layer 0xFFFF, sub-type 0xF3 and tag 0xB1. The tag itself is
    // split into marks 0xB0 and kind 1.
    EXPECT_EQ(kept, 0xFFFFF3B1u);
    // Wipes layer, style and marks first, so the checks below can pass only if the kept word
    // brings them back.
    SetCellTagWord(line, MakeItemTagWord(kItemLine, 0, 0));
    SetCellTagWord(line, kept);
    EXPECT_EQ(ItemKind(line), kItemLine);
    EXPECT_EQ(ItemMarks(line), 0xB0);
    EXPECT_EQ(line->subType, 0xF3);
    EXPECT_EQ(line->value, 0xFFFF);
    FreeRing(ring);
}

// ---- ValueCells

TEST(ValueCells, ReadDoublesAndRatios) {
    // The tag stays 0 here, since the reader tells a ratio from a double by the sub-type and not
    // by the tag.
    auto ratio = [](float n, float d) {
        Cell c = {};
        c.subType = ValueSubType(kRatioPrecision, 2);
        c.a = WordOfFloat(n);
        c.b = WordOfFloat(d);
        return c;
    };
    auto number = [](double v, int precision) {
        Cell c = {};
        c.subType = ValueSubType(precision, 1);
        c.a = WordOf(v);
        return c;
    };
    // The division has to be done in double: 1/3 worked out in float is about 0.33333334 and would
    // fail the comparison. A denominator of 0 is not divided by, and the numerator 2.5 is the
    // value.
    struct Case {
        const char* name;
        Cell cell;
        double expected;
    } cases[] = {
        {"double, 0 decimals", number(-12.0, 0), -12.0},
        {"double, 14 decimals", number(0.12345678901234, 14), 0.12345678901234},
        {"ratio 3/4", ratio(3, 4), 0.75},
        {"ratio 1/3 in double", ratio(1, 3), 1.0 / 3.0},
        {"ratio with denominator 0 is its numerator", ratio(2.5f, 0), 2.5},
        {"negative ratio", ratio(-1, 8), -0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(GetCellValue(&c.cell), c.expected);
    }
    // Null and the ZeroCell both read as 0, so a missing value needs no special case before the
    // call.
    EXPECT_EQ(GetCellValue(nullptr), 0.0);
    EXPECT_EQ(GetCellValue(&ZeroCell), 0.0);
    Cell r = ratio(1, 2);
    EXPECT_TRUE(IsRatioCell(&r));
    EXPECT_EQ(ValueUnit(&r), 2);
}

// ---- Indexes

TEST(CellIndexes, FillStarredSlotsWithTheZeroCell) {
    Cell bare = {};
    bare.tag = kItemLine;
    LineCells lc;
    // The result 0 means that no code was found, not that the item was refused: the item slot is
    // still set and the defaults are filled in.
    EXPECT_EQ(IndexLineCells(&lc, &bare), 0);
    EXPECT_EQ(lc.item, &bare);
    // These slots can be read without a null test, but they may all point to the one shared
    // ZeroCell, so a writer has to check with IsZeroCell first.
    for (Cell* slot : {lc.width, lc.x1, lc.y1, lc.x2, lc.y2}) EXPECT_TRUE(IsZeroCell(slot));
    // These attributes have no usable default, so their absence shows as null and callers must
    // test for it.
    for (Cell* slot : {lc.color, lc.signal, lc.bulge, lc.cost, lc.firstVertex, lc.constraint, lc.ringRadius, lc.text})
        EXPECT_EQ(slot, nullptr);

    ArcCells ac;
    IndexArcCells(&ac, &bare);
    for (Cell* slot : {ac.width, ac.centerX, ac.centerY, ac.radius, ac.start, ac.sweep, ac.rotation, ac.eccentricity})
        EXPECT_TRUE(IsZeroCell(slot));
    SpiralCells sc;
    IndexSpiralCells(&sc, &bare);
    for (Cell* slot : {sc.width, sc.x1, sc.y1, sc.x2, sc.y2, sc.centerX, sc.centerY, sc.radius1, sc.radius2,
                       sc.angle1, sc.angle2})
        EXPECT_TRUE(IsZeroCell(slot));
    TextCells tc;
    IndexTextCells(&tc, &bare);
    for (Cell* slot : {tc.x, tc.y, tc.length, tc.height, tc.rotation, tc.arc, tc.format, tc.aspect})
        EXPECT_TRUE(IsZeroCell(slot));
    PixelArrayCells xc;
    IndexPixelArrayCells(&xc, &bare);
    for (Cell* slot : {xc.transform, xc.x, xc.y, xc.resolution, xc.currentImage, xc.name})
        EXPECT_TRUE(IsZeroCell(slot));
    for (Cell* slot : {xc.code2, xc.alternateImage, xc.selectionMask, xc.featheredMask}) EXPECT_EQ(slot, nullptr);
}

TEST(CellIndexes, FileEveryCodeOfAKind) {
    Cell* ring = NewRing();
    Cell* pix = ListAppendTagged(ring, kItemPixelArray);
    Cell* last = pix;
    // Remembers the cell made for each code, so the slots can be compared by address. The Spiral
    // below reuses the array and overwrites entries 1 to 13 before reading them.
    Cell* byCode[16] = {};
    for (uint8_t code : {2, 3, 4, 8, 10, 12, 13, 14, 15}) {
        last = ChainAppendValue(last, code, 0, WordOf(code), WordOfInt(0));
        byCode[code] = last;
    }
    // The text counts as code 0. "photo" fits in one cell, so the cell returned here is also the
    // first text cell, the one the name slot must hold.
    byCode[0] = StoreCellText(last, "photo");
    PixelArrayCells xc;
    int found = IndexPixelArrayCells(&xc, pix);
    // The result has one bit for each code found: bits 0, 2, 3, 4, 8 and 10 make 0x51D, and bits
    // 12 to 15 add 0xF000.
    EXPECT_EQ(found, 0xF51D);
    EXPECT_EQ(xc.code2, byCode[2]);
    EXPECT_EQ(xc.resolution, byCode[3]);
    EXPECT_EQ(xc.x, byCode[4]);
    EXPECT_EQ(xc.y, byCode[8]);
    EXPECT_EQ(xc.transform, byCode[10]);
    EXPECT_EQ(xc.selectionMask, byCode[12]);
    EXPECT_EQ(xc.alternateImage, byCode[13]);
    EXPECT_EQ(xc.currentImage, byCode[14]);
    EXPECT_EQ(xc.featheredMask, byCode[15]);
    EXPECT_EQ(xc.name, byCode[0]);

    Cell* spiral = ListAppendTagged(ring, kItemSpiral);
    last = spiral;
    for (uint8_t code = 1; code <= 13; code++) {
        last = ChainAppendValue(last, code, 0, WordOf(code), WordOfInt(0));
        byCode[code] = last;
    }
    SpiralCells sc;
    // Bits 1 to 13 are set and bit 0 is clear, because this Spiral has no text.
    EXPECT_EQ(IndexSpiralCells(&sc, spiral), 0x3FFE);
    EXPECT_EQ(sc.color, byCode[1]);
    EXPECT_EQ(sc.signal, byCode[2]);
    EXPECT_EQ(sc.width, byCode[3]);
    EXPECT_EQ(sc.centerX, byCode[4]);
    EXPECT_EQ(sc.x1, byCode[5]);
    EXPECT_EQ(sc.x2, byCode[6]);
    EXPECT_EQ(sc.radius1, byCode[7]);
    EXPECT_EQ(sc.centerY, byCode[8]);
    EXPECT_EQ(sc.y1, byCode[9]);
    EXPECT_EQ(sc.y2, byCode[10]);
    EXPECT_EQ(sc.radius2, byCode[11]);
    EXPECT_EQ(sc.angle1, byCode[12]);
    EXPECT_EQ(sc.angle2, byCode[13]);
    EXPECT_EQ(sc.text, nullptr);
    FreeRing(ring);
}

// A code met twice: the later cell counts, except the text and a Fill's
// first vertex. A tag with high bits counts by its low nibble where the kind
// classifies so, and only sets its bit where the whole tag is compared.
TEST(CellIndexes, PickTheRightCellOfARepeatedCode) {
    Cell* ring = NewRing();
    Cell* line = NewLineItem(ring, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    LineCells lc;
    IndexLineCells(&lc, line);
    // Without a signal the y2 cell is the last of the chain, so the repeated codes can be appended
    // behind it.
    Cell* tail = lc.y2;
    Cell* width2 = ChainAppendValue(tail, kLineWidth, 3, WordOf(0.02), WordOfInt(0));
    Cell* vertex1 = ChainAppendValue(width2, kLineVertexX, 6, WordOf(1), WordOfInt(0));
    Cell* v1y = ChainAppendValue(vertex1, kLineVertexY, 6, WordOf(2), WordOfInt(0));
    Cell* vertex2 = ChainAppendValue(v1y, kLineVertexX, 6, WordOf(3), WordOfInt(0));
    Cell* v2y = ChainAppendValue(vertex2, kLineVertexY, 6, WordOf(4), WordOfInt(0));
    // The tag 0x1D has 13 in its low nibble, so the Line index files it as the bulge in spite of
    // its high bits.
    Cell* marked = ChainAppendValue(v2y, 0x1D, 6, WordOf(0.5), WordOfInt(0));   // low nibble 13
    Cell* text = StoreCellText(marked, "twelve chars");
    Cell* firstText = marked->link;
    // With a one-cell text the first and last text cells would be the same, and the check of the
    // text slot would prove nothing.
    ASSERT_NE(text, firstText);   // two text cells

    int found = IndexLineCells(&lc, line);
    // A repeated code sets its bit once. Bit 2 is missing because the Line has no signal, and bit
    // 13 comes from the cell tagged 0x1D.
    EXPECT_EQ(found, (1 << 0) | (1 << 3) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 9) | (1 << 10) | (1 << 11) | (1 << 13));
    EXPECT_EQ(lc.width, width2);
    EXPECT_EQ(lc.firstVertex, vertex1);
    EXPECT_EQ(lc.bulge, marked);
    // The text slot keeps the first cell, since reading from a later one would lose the beginning
    // of the text.
    EXPECT_EQ(lc.text, firstText);

    Cell* pad = NewPadItem(ring, 1, 5, 3, 1, 1, 0, 0, 0, 0.5, 0, nullptr, nullptr);
    PadCells pc;
    IndexPadCells(&pc, pad);
    // The rotation is the last cell of this Pad, so the marked cell comes after it. Were tags
    // filed by their low nibble here as they are for a Line, the later 0.75 would replace 0.5.
    Cell* rotationMarked = ChainAppendValue(pc.rotation, 0x1A, 6, WordOf(0.75), WordOfInt(0));
    EXPECT_EQ(IndexPadCells(&pc, pad) & (1 << 10), 1 << 10);
    EXPECT_NE(pc.rotation, rotationMarked);   // the whole tag 0x1A is not code 10
    EXPECT_EQ(GetCellValue(pc.rotation), 0.5);
    FreeRing(ring);
}

TEST(CellIndexes, LineIndexAcceptsLinesFillsAndTheirDefaults) {
    Cell* head = CreateDataFile(nullptr, nullptr, (kEditorPcb << 16) | 0x4336);
    ASSERT_NE(head, nullptr);
    Cell* defaultFill = GetHeaderRecord(head, kHeaderKeyDefaultFill);
    Cell* constraint = ChainAppendFields(defaultFill, kLineConstraint, 0x23, kConstraintFixedSize,
                                         WordOfFloat(2), WordOfFloat(3));
    Cell* ring = ChainAppendValue(constraint, kLineRingRadius, 0, WordOfFloat(0.5f), WordOfInt(0));
    Cell* defaultPad = GetHeaderRecord(head, kHeaderKeyDefaultPad);
    Cell* pad = NewPadItem(head, 1, 0, 3, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr);
    Cell* marked = NewLineItem(head, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    // A mark sits in the high bits of the tag, so the index must compare only the kind in the low
    // nibble or it would refuse a grabbed Line.
    marked->tag |= kItemMarkGrabbed;

    LineCells lc;
    ASSERT_GT(IndexLineCells(&lc, defaultFill), 0);
    // A default Fill is recognised by the low nibble of its sub-type, not by the tag of an
    // ordinary item.
    EXPECT_EQ(lc.item->subType & 0x0F, kItemDefaultFill);
    EXPECT_EQ(lc.constraint, constraint);
    EXPECT_EQ(lc.ringRadius, ring);
    EXPECT_EQ(lc.constraint->value, kConstraintFixedSize);

    ASSERT_GT(IndexLineCells(&lc, marked), 0);
    EXPECT_EQ(lc.item, marked);

    // Refusals leave the record exactly as it was.
    LineCells before = lc;
    for (Cell* refused : {pad, defaultPad, head}) {
        EXPECT_EQ(IndexLineCells(&lc, refused), 0);
        EXPECT_EQ(std::memcmp(&lc, &before, sizeof lc), 0);
    }
    EXPECT_EQ(IndexLineCells(nullptr, marked), 0);
    EXPECT_EQ(IndexLineCells(&lc, nullptr), 0);

    // The arc index takes a Pad and files what it finds by arc codes.
    ArcCells ac;
    // The codes are filed by their meaning for an arc, so a Pad's width lands in the radius slot
    // and its hole in the start slot. The caller has to know the item's kind before using them.
    EXPECT_GT(IndexArcCells(&ac, pad), 0);
    EXPECT_EQ(ac.item, pad);
    PadCells pc;
    IndexPadCells(&pc, pad);
    EXPECT_EQ(ac.centerX, pc.centerX);   // code 4 in both
    EXPECT_EQ(ac.radius, pc.sizeX);      // code 5: a pad's width
    EXPECT_EQ(ac.start, pc.hole);        // code 6
    // The document is released through the node its head links to, not through the head itself.
    ReleaseCellTree(head->link);
}

TEST(CellIndexes, ComponentFromItemOrListHead) {
    Cell* ring = NewRing();
    BuiltComponent comp = AddComponent(ring);
    ComponentCells fromItem, fromHead;
    int found = IndexComponentCells(&fromItem, comp.item);
    // Bit 0 is the name and the other seven bits are the codes AddComponent puts in the header.
    EXPECT_EQ(found, (1 << 0) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6) | (1 << 8) | (1 << 9) | (1 << 10));
    EXPECT_EQ(IndexComponentCells(&fromHead, comp.listHead), found);
    // Starting from the list head must give the same record, item slot included, so the index has
    // to go back from the head to its Component.
    EXPECT_EQ(std::memcmp(&fromItem, &fromHead, sizeof fromItem), 0);
    EXPECT_EQ(fromItem.item, comp.item);
    EXPECT_EQ(GetCellValue(fromItem.rotation), 0.5);
    EXPECT_EQ(CellDouble(fromItem.y2), 6.5);
    char name[16];
    CopyCellTextRaw(name, sizeof name, fromItem.name);
    EXPECT_STREQ(name, "U1");

    // The first member of this ring is a Line where the header should be, so there is nothing to
    // index.
    BuiltComponent headless = AddComponent(ring, false);
    ComponentCells cc;
    EXPECT_EQ(IndexComponentCells(&cc, headless.item), 0);
    // Unlike the Line index, which leaves its record alone on refusal, this one clears it: the
    // item becomes null and the rotation falls back to the ZeroCell, so no slots of the earlier
    // component remain.
    EXPECT_EQ(cc.item, nullptr);
    EXPECT_TRUE(IsZeroCell(cc.rotation));
    EXPECT_EQ(IndexComponentCells(&cc, headless.listHead), 0);

    Cell* line = NewLineItem(ring, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(IndexComponentCells(&cc, line), 0);

    // A DataFileNode is tag 15 too, but its document is not a component.
    Cell* doc = CreateDataFile(nullptr, "x.c6", (kEditorPcb << 16) | 0x4336);
    ASSERT_NE(doc, nullptr);
    // Both ways in are tried, the node and the list head, because a component is accepted from
    // either.
    EXPECT_EQ(IndexComponentCells(&cc, doc->link), 0);
    EXPECT_EQ(IndexComponentCells(&cc, doc), 0);
    ReleaseCellTree(doc->link);

    ReleaseCellTree(comp.item);
    ReleaseCellTree(headless.item);
    FreeRing(ring);
}

// ---- Fills

TEST(FillOutlines, RunWhileVertexPairsHold) {
    // A vertex is an x cell (7) directly followed by a y cell (11), and the outline ends at the
    // first break. In the interrupted row the x before code 1 has no y, so the count stays at 2
    // although a full pair follows.
    Cell* ring = NewRing();
    struct Case {
        const char* name;
        std::vector<uint8_t> codes;   // appended after the Line's own cells
        int vertices;
    } cases[] = {
        {"plain line", {}, 0},
        {"three vertices", {7, 11, 7, 11, 7, 11}, 3},
        {"interrupted after two", {7, 11, 7, 11, 7, 1, 7, 11}, 2},
        {"lone x first", {7, 1, 7, 11}, 0},
        {"ends with an x", {7, 11, 7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* line = NewLineItem(ring, 1, 0, 3, 0.01, 0, 0, 1, 1, nullptr);
        // Finds the end of the Line's own cells, so the extra codes are appended after them and
        // keep the order of the row.
        Cell* last = line->link;
        while (last->link) last = last->link;
        for (uint8_t code : c.codes) last = ChainAppendValue(last, code, 6, WordOf(1.0), WordOfInt(0));
        // The text makes sure that the walk stops at a cell of another code and not just at the
        // end of the chain.
        StoreCellText(last, "fill");
        int count = 0;
        for (Cell* v = FirstFillVertex(line); v; v = NextFillVertex(v)) {
            EXPECT_EQ(v->tag, kLineVertexX);
            // Following the link is sound because a vertex is returned only when its y cell comes
            // next.
            EXPECT_EQ(v->link->tag, kLineVertexY);
            count++;
        }
        EXPECT_EQ(count, c.vertices);
    }
    FreeRing(ring);
}

// The cell trees of items go back to the pool whole with their document.
TEST(Items, ReleaseWithTheirDocument) {
    // Taken before the document exists, so the final comparison also covers the document's own
    // cells.
    long long before = SettledFreeCount();
    Cell* head = CreateDataFile(nullptr, nullptr, (kEditorDrawing << 16) | 0x4336);
    ASSERT_NE(head, nullptr);
    for (int i = 0; i < 100; i++) {
        // The head serves merely as a non-null signal, so that each Line gets its signal cell too.
        ASSERT_NE(NewLineItem(head, 1, 0, 3, 0.01, i, 0, i, 1, head), nullptr);
        ASSERT_NE(NewTextItem(head, 2, 0, 3, 1, 0.1, 0, 0, i, 0.25, "a text of some length"), nullptr);
    }
    AddComponent(head);
    // Each Line takes 7 cells with its signal, and each text at least 9: the item, six attributes
    // and two or more text cells. That is at least 1600 for the loop, so 1500 leaves a margin
    // while proving that the cells came from the pool.
    EXPECT_LT(CellPoolFreeCount(), before - 1500);
    ReleaseCellTree(head->link);
    // The count must match exactly: a single cell left behind by an item or by the Component's
    // inner ring would fail it.
    EXPECT_EQ(CellPoolFreeCount(), before);
}

// Catches a write made through a defaulted slot by a test that ran earlier in the same process.
TEST(ZeroCellTest, StaysAllZero) {
    Cell zero = {};
    EXPECT_EQ(std::memcmp(&ZeroCell, &zero, sizeof zero), 0);
}
