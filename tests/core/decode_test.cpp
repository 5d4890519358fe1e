// Item decoders: every kind built with the constructors (or laid out by hand
// where it has none) decodes back into its working record with its defaults;
// arc and pad angles come into range; spirals are completed; component texts
// resolve; a PixelArray's pending transforms are carried out, and a marked
// one's are left pending without looping; the dispatcher and the unit-scaled
// decoders.
#include "core/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "pixel/rotate.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

// Each test builds its items in the fixture's doc and decodes them into records on the stack,
// which start uninitialised, so a field the decoder leaves unset shows up as garbage.
class DecodeTest : public DocumentTest {};

// Texts compared through this helper must fit the 64-byte buffer with their terminator.
std::string TextOf(const Cell* first) {
    char buffer[64];
    CopyCellTextRaw(buffer, sizeof buffer, first);
    return buffer;
}

// NaN makes every ordered comparison false, so a clamp written with < and > would let it through;
// the tables below expect a definite value instead.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---- Every kind back from its item

TEST_F(DecodeTest, LineFromItsConstructorWithColourSignalAndBulge) {
    // Only the address of this stack cell matters: the item stores it and the decoder must hand
    // the same pointer back.
    Cell signal = {};
    Cell* line = NewLineItem(doc, 7, 0x21, 0x13, 0.025, 1, 2, 3, 4, &signal);
    LineData d;
    DecodeLine(&d, line);
    EXPECT_EQ(d.kind, kItemLine);
    EXPECT_EQ(d.flags, 0x21);
    EXPECT_EQ(d.layer, 7);
    EXPECT_EQ(d.colour, -1);   // no colour of its own
    EXPECT_EQ(d.signal, &signal);
    EXPECT_EQ(d.text, nullptr);
    EXPECT_EQ(d.firstVertex, nullptr);
    // The coordinates are stored and read back as doubles without arithmetic, so exact comparison
    // is right here.
    EXPECT_EQ(d.x1, 1);
    EXPECT_EQ(d.y1, 2);
    EXPECT_EQ(d.x2, 3);
    EXPECT_EQ(d.y2, 4);
    EXPECT_EQ(d.width, 0.025);
    EXPECT_EQ(d.bulge, 0.0);

    // New attributes go behind the constructor's number cells, each append continuing from the
    // cell the last one returned. The text comes last because it hangs on the cell it is given.
    Cell* last = LastNumberCell(line);
    last = ChainAppendValue(last, kLineColor, 0, WordOfInt(0x123456), WordOfInt(-1));
    // The ratio 1 : 4 must decode as 0.25; both parts and the quotient are exact in binary, so the
    // check below needs no tolerance.
    last = AppendRatio(last, kLineBulge, 1.0f, 4.0f);   // a ratio is read as a value
    StoreCellText(last, "net label");
    // Only the first vertex is (0, 0), so the 0.0 expected below tells it from the third vertex at
    // (1, 1).
    AddVertices(line, {{0, 0}, {1, 0}, {1, 1}});
    DecodeLine(&d, line);
    EXPECT_EQ(d.colour, 0x123456);
    EXPECT_EQ(d.bulge, 0.25);
    EXPECT_EQ(TextOf(d.text), "net label");
    ASSERT_NE(d.firstVertex, nullptr);
    EXPECT_EQ(CellDouble(d.firstVertex), 0.0);
}

TEST_F(DecodeTest, ArcFromItsConstructor) {
    // Angles are fractions of a turn: a start of 0.125 is 45 degrees and a sweep of 0.5 is half a
    // circle. All of them are already in range and must come back unchanged.
    Cell* arc = NewArcItem(doc, 3, 0x05, 0x13, 0.02, 10, 20, 0x23, 5, 0.125, 0.5, 0.25, 0.5, nullptr);
    ArcData d;
    DecodeArc(&d, arc);
    EXPECT_EQ(d.kind, kItemArc);
    EXPECT_EQ(d.flags, 0x05);
    EXPECT_EQ(d.layer, 3);
    EXPECT_EQ(d.centerX, 10);
    EXPECT_EQ(d.centerY, 20);
    EXPECT_EQ(d.radius, 5);
    EXPECT_EQ(d.width, 0.02);
    EXPECT_EQ(d.start, 0.125);
    EXPECT_EQ(d.sweep, 0.5);
    EXPECT_EQ(d.rotation, 0.25);
    EXPECT_EQ(d.eccentricity, 0.5);
}

// The start is wrapped into one turn; the sweep and rotation move by one
// turn at most, so that a value stored within a turn of its range lands in
// it and one further out stays out.
TEST_F(DecodeTest, ArcAnglesComeIntoRange) {
    // The code selects the sub-cell to store into and the member pointer selects the decoded field
    // to check, so one loop serves all four attributes.
    struct Case {
        const char* name;
        uint8_t code;
        double stored;
        double ArcData::*field;
        double expected;
    };
    // A start of -1.25 wraps fully, to 0.75, while a sweep of -1.5 gains a single turn and stays
    // at -0.5. A stored sweep of 0 means a full circle, but -1.0 moved up to 0 stays 0, so the
    // zero test applies to the stored value and not to the result. 1e300 is a whole number of
    // turns as a double, which leaves a start of 0.
    const Case cases[] = {
        {"negative sweep", kArcSweep, -0.25, &ArcData::sweep, 0.75},
        {"sweep over a turn", kArcSweep, 1.5, &ArcData::sweep, 0.5},
        {"zero sweep is a full circle", kArcSweep, 0.0, &ArcData::sweep, 1.0},
        {"a full turn of sweep stays", kArcSweep, 1.0, &ArcData::sweep, 1.0},
        {"minus a turn gains one turn only", kArcSweep, -1.0, &ArcData::sweep, 0.0},
        {"three turns of sweep lose one", kArcSweep, 3.0, &ArcData::sweep, 2.0},
        {"sweep far below zero gains one turn", kArcSweep, -1.5, &ArcData::sweep, -0.5},
        {"NaN sweep", kArcSweep, kNaN, &ArcData::sweep, 1.0},
        {"negative start", kArcStart, -1.25, &ArcData::start, 0.75},
        {"huge start", kArcStart, 1e300, &ArcData::start, 0.0},
        {"eccentricity above 1", kArcEccentricity, 1.7, &ArcData::eccentricity, 1.0},
        {"negative eccentricity", kArcEccentricity, -0.1, &ArcData::eccentricity, 0.0},
        {"NaN eccentricity", kArcEccentricity, kNaN, &ArcData::eccentricity, 0.0},
        {"negative rotation", kArcRotation, -0.25, &ArcData::rotation, 0.75},
        {"rotation over a turn", kArcRotation, 1.5, &ArcData::rotation, 0.5},
        {"a full turn of rotation stays", kArcRotation, 1.0, &ArcData::rotation, 1.0},
        {"rotation far below zero gains one turn", kArcRotation, -1.25, &ArcData::rotation, -0.25},
        {"rotation far above a turn loses one", kArcRotation, 2.75, &ArcData::rotation, 1.75},
        {"NaN rotation", kArcRotation, kNaN, &ArcData::rotation, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* arc = NewArcItem(doc, 1, 0, 0, 0, 0, 0, 0, 1, 0.1, 0.2, 0.3, 0.4, nullptr);
        // The constructor has already written a cell with this code, holding an in-range value
        // such as 0.2 for the sweep. The appended duplicate must override it, otherwise the case
        // would see that harmless value.
        AppendDoubles(LastNumberCell(arc), {{c.code, c.stored}});   // the later cell counts
        ArcData d;
        DecodeArc(&d, arc);
        EXPECT_DOUBLE_EQ(d.*c.field, c.expected);
        // The start must lie in the half-open range from 0 to 1 in each case, also where another
        // attribute was the one changed.
        EXPECT_TRUE(d.start >= 0 && d.start < 1);
    }
}

TEST_F(DecodeTest, ArcWithoutSweepIsAFullCircleAndMarkedCellsAreIgnored) {
    // Laid out by hand because the constructor would write the sweep and width, and this test
    // needs them absent.
    Cell* arc = AddItem(doc, MakeItemTagWord(kItemArc, 0, 1), {{kArcCenterX, 1}, {kArcRadius, 2}});
    // A sub-cell whose tag carries marks is not the attribute.
    AppendDoubles(LastNumberCell(arc), {{uint8_t(0x80 | kArcRadius), 99.0}});
    ArcData d;
    DecodeArc(&d, arc);
    EXPECT_EQ(d.sweep, 1.0);
    // The marked cell comes later in the chain and would win with 99 if the decoder masked the
    // marks off before comparing tags.
    EXPECT_EQ(d.radius, 2.0);
    EXPECT_EQ(d.centerX, 1.0);
    EXPECT_EQ(d.width, 0.0);
}

TEST_F(DecodeTest, PadFromItsConstructorWithPinAndRotationRules) {
    Cell pinRecord = {};
    Cell signal = {};
    // The sizes are 0.06 by 0.04, the hole 0.03 and the centre (5, 6). The pin is given as a cell
    // here and the pin number is left at 0.
    Cell* pad = NewPadItem(doc, 2, 0x06, 0x13, 0.06, 0.04, 0.03, 5, 6, 0.0, 0, &pinRecord, &signal);
    PadData d;
    DecodePad(&d, pad);
    EXPECT_EQ(d.kind, kItemPad);
    EXPECT_EQ(d.flags, 0x06);
    EXPECT_EQ(d.layer, 2);
    EXPECT_EQ(d.pinRecord, &pinRecord);
    EXPECT_EQ(d.signal, &signal);
    EXPECT_EQ(d.centerX, 5);
    EXPECT_EQ(d.centerY, 6);
    EXPECT_EQ(d.sizeX, 0.06);
    EXPECT_EQ(d.sizeY, 0.04);
    EXPECT_EQ(d.hole, 0.03);
    EXPECT_EQ(d.rotation, 0.0);

    // With no pin cell the pad names its pin by number, so the record must hold a null pinRecord
    // and the number 14.
    Cell* numbered = NewPadItem(doc, 2, 1, 0, 1, 2, 0, 0, 0, 0.0, 14, nullptr, nullptr);
    DecodePad(&d, numbered);
    EXPECT_EQ(d.pinRecord, nullptr);
    EXPECT_EQ(d.pinNumber, 14);

    struct Case {
        const char* name;
        double rotation;
        double expected;
        bool swapped;
    };
    // A rectangle turned by a quarter is the same rectangle with its sides exchanged, so whole
    // quarters are dropped and an odd count swaps the sizes. 0.3 loses one quarter, leaving 0.05
    // with a swap; 0.75 loses three and swaps; 0.5 loses two and does not. Subtracting 0.25 from
    // 1e300 changes nothing, so a plain subtraction loop would never end on that case.
    const Case cases[] = {
        {"0.3 drops a quarter", 0.3, 0.05, true},
        {"three quarters", 0.75, 0.0, true},
        {"a half turn looks the same", 0.5, 0.0, false},
        {"below a quarter stays", 0.2, 0.2, false},
        {"negative is left alone", -0.25, -0.25, false},
        {"huge rotation ends", 1e300, 0.0, false},
        {"NaN counts as none", kNaN, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* turned = NewPadItem(doc, 2, 1, 0, 1, 2, 0, 0, 0, c.rotation, 0, nullptr, nullptr);
        DecodePad(&d, turned);
        // 0.3 - 0.25 is not exactly 0.05 in binary, hence the tolerance.
        EXPECT_NEAR(d.rotation, c.expected, 1e-12);
        // The pad was made 1 by 2, so a swap shows as 2 by 1.
        EXPECT_EQ(d.sizeX, c.swapped ? 2 : 1);
        EXPECT_EQ(d.sizeY, c.swapped ? 1 : 2);
    }
}

TEST_F(DecodeTest, TextFromItsConstructorWithFormatFields) {
    Cell* text = NewTextItem(doc, 4, 0x10, 0x13, 2.5, 0.1, 9, 1, 2, 0.125, "Hello");
    Cell* format = FindSubCell(text, kTextFormat);
    // One integer carries both fields, the style above kTextStyleShift and the font below it. The
    // shift is done in 64 bits so that the style bits cannot be lost in an int.
    format->b = WordOfInt(int64_t(0x0003) << kTextStyleShift | 17);   // style 3, font 17
    format->subType = kTextMirrored;
    // The line count is kept in the value field of the length cell, next to the length itself.
    FindSubCell(text, kTextLength)->value = 2;
    TextData d;
    // The return value is the cell a reference was resolved from; plain text decoded without a
    // context has none.
    EXPECT_EQ(DecodeText(&d, text, nullptr), nullptr);
    EXPECT_EQ(d.kind, kItemText);
    EXPECT_EQ(d.flags, kTextMirrored);   // the format cell's, not the item's sub-type
    EXPECT_EQ(d.layer, 4);
    EXPECT_EQ(TextOf(d.text), "Hello");
    EXPECT_EQ(d.signal, nullptr);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(d.length, 2.5);
    EXPECT_EQ(d.height, 0.1);
    EXPECT_EQ(d.rotation, 0.125);
    EXPECT_EQ(d.anchor, 9u);
    EXPECT_EQ(d.font, 17);
    EXPECT_EQ(d.style, 3);
    EXPECT_EQ(d.lines, 2);
    // The item was given no cells for these two, so they must be set to 0.
    EXPECT_EQ(d.arc, 0.0);
    EXPECT_EQ(d.aspect, 0.0);
}

TEST_F(DecodeTest, SpiralIsCompletedFromEitherForm) {
    // Measured from the centre (10, 20), radius 1 at a quarter turn is the point (10, 21), and
    // radius 2 at a half turn is (8, 20). Both halves of the test use this one spiral.
    const double r1 = 1.0, r2 = 2.0, a1 = 0.25, a2 = 0.5;
    Cell* polar = AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1),
                          {{kSpiralCenterX, 10}, {kSpiralCenterY, 20}, {kSpiralRadius1, r1}, {kSpiralRadius2, r2},
                           {kSpiralAngle1, a1}, {kSpiralAngle2, a2}, {kSpiralWidth, 0.1}});
    SpiralData d;
    DecodeSpiral(&d, polar);
    EXPECT_NEAR(d.x1, 10, 1e-12);
    EXPECT_NEAR(d.y1, 21, 1e-12);
    EXPECT_NEAR(d.x2, 8, 1e-12);
    EXPECT_NEAR(d.y2, 20, 1e-12);
    EXPECT_EQ(d.width, 0.1);

    // The reverse direction: the same two points without radii or angles, which the decoder has to
    // work out from the centre.
    Cell* points = AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1),
                           {{kSpiralCenterX, 10}, {kSpiralCenterY, 20}, {kSpiralX1, 10}, {kSpiralY1, 21},
                            {kSpiralX2, 8}, {kSpiralY2, 20}});
    DecodeSpiral(&d, points);
    EXPECT_DOUBLE_EQ(d.radius1, r1);
    EXPECT_DOUBLE_EQ(d.radius2, r2);
    EXPECT_DOUBLE_EQ(d.angle1, a1);
    EXPECT_DOUBLE_EQ(d.angle2, a2);

    // Both forms at once, one point too many: neither is derived.
    Cell* mixed = AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1),
                          {{kSpiralCenterX, 10}, {kSpiralCenterY, 20}, {kSpiralRadius1, r1}, {kSpiralRadius2, r2},
                           {kSpiralAngle1, a1}, {kSpiralAngle2, a2}, {kSpiralX1, 3}});
    // The stored x1 survives as 3. The polar values would have given x1 = 10, y1 = 21 and x2 = 8,
    // so the zeros below show that no point was computed.
    DecodeSpiral(&d, mixed);
    EXPECT_EQ(d.x1, 3);
    EXPECT_EQ(d.y1, 0);
    EXPECT_EQ(d.x2, 0);
}

TEST_F(DecodeTest, DefaultRecordsTakeTheirKindAndStyleFromTheirCells) {
    // DefaultLine: kind 1 from its sub-type, Style from the width cell's value.
    Cell* defaultLine = GetHeaderRecord(doc, kHeaderKeyDefaultLine);
    // The flags come from the low byte of the value, 0x02 out of 0x0302. The cell's own sub-type
    // is 3, so reading the wrong field would fail the check.
    ChainAppendFields(defaultLine, kLineWidth, 3, 0x0302, WordOf(0.01), WordOfInt(0));
    LineData line;
    DecodeLine(&line, defaultLine);
    EXPECT_EQ(line.kind, kItemLine);
    EXPECT_EQ(line.flags, 0x02);
    EXPECT_EQ(line.width, 0.01);

    // DefaultVia: the pad type sits in the code-3 cell's sub-type.
    Cell* via = GetHeaderRecord(doc, kHeaderKeyDefaultVia);
    ChainAppendValue(via, kPadType, 3, WordOfInt(0), WordOfInt(0));
    PadData pad;
    DecodePad(&pad, via);
    EXPECT_EQ(pad.kind, 8);
    EXPECT_EQ(pad.flags, 3);

    // DefaultFill decodes as a line record of kind 2, but is no item kind.
    Cell* fill = GetHeaderRecord(doc, kHeaderKeyDefaultFill);
    // DecodeLine does not insist on a line: it fills the record from the cell it is given and
    // reports that cell's kind.
    DecodeLine(&line, fill);
    EXPECT_EQ(line.kind, kItemDefaultFill);
    DecodedItem any;
    // A kind set beforehand shows that a refused item also clears the record, so a caller cannot
    // mistake old contents for a decoded item.
    any.line.kind = 99;
    EXPECT_EQ(DecodeItem(&any, fill, nullptr), 0);
    EXPECT_EQ(any.line.kind, 0);

    // Through the dispatcher a default record decodes as its kind; other
    // HeaderRecords (a BlockRegion's sub-type also ends in 7) do not.
    EXPECT_EQ(DecodeItem(&any, via, nullptr), 0);   // kind 8: no item kind
    EXPECT_EQ(DecodeItem(&any, defaultLine, nullptr), 1);
    EXPECT_EQ(any.line.flags, 0x02);
    EXPECT_EQ(DecodeItem(&any, GetHeaderRecord(doc, kHeaderKeyBlockRegion), nullptr), 0);
    EXPECT_EQ(DecodeItem(&any, GetHeaderRecord(doc, kHeaderKeyDefaultPix), nullptr), 0);
}

// ---- Component texts

class ComponentTextTest : public DecodeTest {
protected:
    // The base set-up has to run first, since the component is added to its doc. Afterwards the
    // inner ring holds the header, label 1 and label 2, an order the member count in a later test
    // relies on.
    void SetUp() override {
        DecodeTest::SetUp();
        comp = AddComponent(doc, "U7");
        AddPinLabel(comp, 1, "10k");
        AddPinLabel(comp, 2, nullptr);   // a label without text
    }
    Component comp;
};

TEST_F(ComponentTextTest, ReferencesResolveInsideTheirComponentOnly) {
    Cell signal = {};
    // This pad becomes the fourth member of the component. The texts added by the loop go behind
    // it, so it stays within reach of the search for a signal however many cases run.
    Cell* pad = NewPadItem(comp.head, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, nullptr, &signal);
    // An unresolved reference is expected to show its own text again, so shown equals text in
    // those rows.
    struct Case {
        const char* name;
        const char* text;
        bool inside;          // in the component (else in the document)
        Cell* context;        // kFindComponent, the head, or null
        const char* shown;
        bool withSignal;
    };
    // This value asks the decoder to look for the enclosing component itself, whereas passing
    // comp.head saves that search; both must give the same text.
    Cell* const find = kFindComponent;
    const Case cases[] = {
        {"label 1 found by searching", "&1", true, find, "10k", false},
        {"label 1 with the head given", "&1", true, comp.head, "10k", false},
        {"label 0 is the name", "&0", true, find, "U7", false},
        {"a label without text stays", "&2", true, find, "&2", false},
        {"a missing label stays", "&5", true, find, "&5", false},
        {"no context: shown as it stands", "&1", true, nullptr, "&1", false},
        {"outside any component", "&1", false, find, "&1", false},
        {"the first pad's signal", "&@", true, find, "&@", true},
        {"three characters are no reference", "&1x", true, find, "&1x", false},
        {"plain text", "R1", true, find, "R1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* text = NewTextItem(c.inside ? comp.head : doc, 1, 0, 0, 0, 0.1, 0, 0, 0, 0, c.text);
        TextData d;
        Cell* source = DecodeText(&d, text, c.context);
        EXPECT_EQ(TextOf(d.text), c.shown);
        EXPECT_EQ(d.signal, c.withSignal ? &signal : nullptr);
        // A reference counts as resolved when the text was replaced or a signal was found. "&@"
        // changes only the signal and keeps its text, so comparing the texts alone would miss it.
        bool resolved = std::string(c.shown) != c.text || c.withSignal;
        EXPECT_EQ(source != nullptr, resolved);
        // For a signal reference the source must be the pad that supplied it, not just some
        // non-null cell.
        if (c.withSignal) {
            EXPECT_EQ(source, pad);
        }
    }
}

TEST_F(ComponentTextTest, TheSignalPadMustBeAmongTheFifteenMembersAfterTheHead) {
    // Members after the head so far: header, label 1, label 2.
    Cell* text = NewTextItem(comp.head, 1, 0, 0, 0, 0.1, 0, 0, 0, 0, "&@");
    Cell* lastLine = nullptr;
    // Three members from the set-up, the text and eleven lines fill places 1 to 15, so the pad
    // added next is the 16th. The last line is remembered so that the pad can change places with
    // it.
    for (int i = 0; i < 11; i++) lastLine = NewLineItem(comp.head, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    Cell signal = {};
    Cell* pad = NewPadItem(comp.head, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, nullptr, &signal);   // the 16th member
    TextData d;
    // One place beyond the limit, the pad must be ignored even though it carries a signal.
    EXPECT_EQ(DecodeText(&d, text, kFindComponent), nullptr);
    EXPECT_EQ(d.signal, nullptr);

    // Swapping the two moves only the pad's position and leaves the ring the same length, so the
    // result depends on the limit alone.
    ListMoveBefore(pad, lastLine);   // now the 15th
    EXPECT_EQ(DecodeText(&d, text, kFindComponent), pad);
    EXPECT_EQ(d.signal, &signal);
}

TEST_F(ComponentTextTest, FindsTheEnclosingComponentOnlyThroughARealListHead) {
    Cell* inside = NewLineItem(comp.head, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(FindEnclosingComponent(inside), comp.head);
    Cell* outside = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(FindEnclosingComponent(outside), nullptr);   // the DataFile head ends the walk
    // A plain ring head (tag 0, sub-type 0) that belongs to no Component.
    Cell* ring = AllocCell();
    // This head has no link to a Component, unlike comp.head; a walk that accepted any cell with
    // tag 0 would wrongly report it.
    MakeRingOfOne(ring);
    Cell* loose = NewLineItem(ring, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(FindEnclosingComponent(loose), nullptr);
    // Releasing a head empties its ring but leaves the head itself, which therefore has to be
    // freed separately. The ring is not part of doc, so the test has to do both.
    ReleaseCellTree(ring);
    FreeCell(ring);
}

TEST_F(DecodeTest, ComponentFromItsHeaderEitherWay) {
    Component c = AddComponent(doc, "U3", 1.5, 2.5, 0x0203);
    Cell* label = AddPinLabel(c, 1, "P1");
    // The header already has these sub-cells, so their values are overwritten in place; with
    // distinct numbers a mix-up of fields would show.
    SetCellDouble(FindSubCell(c.header, kCompRotation), 0.25);
    SetCellDouble(FindSubCell(c.header, kCompX2), 4.0);
    ComponentData fromItem, fromHead;
    DecodeComponent(&fromItem, c.item);
    DecodeComponent(&fromHead, c.head);
    // Decoding from the item in the document and from the head of its inner ring must lead to the
    // same header and give equal records.
    for (const ComponentData* d : {&fromItem, &fromHead}) {
        EXPECT_EQ(d->kind, kItemComponent);
        EXPECT_EQ(d->layer, 0x0203);   // the Flags word
        EXPECT_EQ(TextOf(d->name), "U3");
        // The first parameter is the label cell behind the header, not the header.
        EXPECT_EQ(d->firstParameter, label);
        EXPECT_EQ(d->x, 1.5);
        EXPECT_EQ(d->y, 2.5);
        EXPECT_EQ(d->x2, 4.0);
        EXPECT_EQ(d->rotation, 0.25);
    }
    DecodedItem any;
    // Components have their own decoder and the dispatcher refuses them; the 99 shows that the
    // record is cleared on the way out.
    any.component.kind = 99;
    EXPECT_EQ(DecodeItem(&any, c.item, nullptr), 0);
    EXPECT_EQ(any.component.kind, 0);   // cleared
}

// ---- PixelArrays

TEST_F(DecodeTest, PixelArrayPlacementByAnchor) {
    // The anchor's two low bits choose left, centre or right and the next two bottom, centre or
    // top. 5 is centre in both directions, so the corner is (1 - 0.5, 2 - 0.25) = (0.5, 1.75); 10
    // is top right, giving (1 - 1, 2 - 0.5) = (0, 1.5).
    struct Case {
        const char* name;
        uint8_t anchor;
        double x1, y1;
    };
    // 100 x 50 pixels of 0.01 at (1, 2): 1.0 wide, 0.5 high.
    const Case cases[] = {
        {"bottom left", 0, 1.0, 2.0},
        {"centre", 5, 0.5, 1.75},
        {"top right", 10, 0.0, 1.5},
        {"offset and base count as centred", 15, 0.5, 1.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* item = AddPixelArray(doc, 100, 50, c.anchor, 1.0, 2.0, 0.01);
        PixelArrayData d;
        DecodePixelArray(&d, item);
        EXPECT_EQ(d.kind, kItemPixelArray);
        EXPECT_EQ(d.flags, c.anchor);
        EXPECT_EQ(d.columns, 100);
        EXPECT_EQ(d.rows, 50);
        EXPECT_NEAR(d.x1, c.x1, 1e-12);
        EXPECT_NEAR(d.y1, c.y1, 1e-12);
        // The far corner is the position of the last pixel, not the outer edge: 99 steps of 0.01
        // across and 49 up.
        EXPECT_NEAR(d.x2, c.x1 + 0.99, 1e-12);   // the last pixel's position
        EXPECT_NEAR(d.y2, c.y1 + 0.49, 1e-12);
        EXPECT_EQ(TextOf(d.name), "pic");
        // The image header learns where it is.
        EXPECT_EQ(d.image->x, 1.0);
        // The header receives the anchor point as stored, not the computed corner: for the centred
        // case y stays 2.0 while y1 is 1.75.
        EXPECT_EQ(d.image->y, 2.0);
        EXPECT_EQ(d.image->anchorCode, c.anchor);
        EXPECT_EQ(d.image->resolution, 0.01);
    }
}

TEST_F(DecodeTest, PixelArrayResolutionDefaultsAndAMissingImageIsOnlyRead) {
    // A stored resolution of 0 would give the picture no extent, so the decoder falls back to
    // 0.01.
    Cell* item = AddPixelArray(doc, 10, 10, 0, 0, 0, 0.0);
    PixelArrayData d;
    DecodePixelArray(&d, item);
    EXPECT_EQ(d.resolution, 0.01);

    // No current image: the pending transform stays where it is.
    Cell* bare = AddItem(doc, MakeItemTagWord(kItemPixelArray, 0, 3), {{kPixX, 5}, {kPixResolution, 0.5}});
    // With no pixels to turn, clearing this cell would lose the transform for good. The decoder
    // reports the rotation and leaves both the angle and the mirror bit in place.
    Cell* pending = AddPendingTransform(bare, 0.25, kPixMirrorXPending);
    DecodePixelArray(&d, bare);
    EXPECT_EQ(d.image, nullptr);
    EXPECT_EQ(d.layer, 3);
    EXPECT_EQ(d.rotation, 0.25);
    EXPECT_EQ(CellDouble(pending), 0.25);
    EXPECT_EQ(pending->subType, kPixMirrorXPending);
}

TEST_F(DecodeTest, PendingRotationIsCarriedOutOnceAndCleared) {
    // 3 wide, 2 high, anchored bottom left; a quarter turn counter-clockwise.
    Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    // The pixels are numbered row by row from 1 to 6, so the values found after the turn tell
    // where each one came from.
    Cell* pending = AddPendingTransform(item, 0.25, 0);
    PixelArrayData d;
    DecodePixelArray(&d, item);
    // Clearing the stored angle is what keeps the next decode from turning the picture again.
    EXPECT_EQ(CellDouble(pending), 0.0);
    EXPECT_EQ(d.rotation, 0.0);
    EXPECT_EQ(d.columns, 2);
    EXPECT_EQ(d.rows, 3);
    EXPECT_EQ(d.flags, 2);   // the bottom-left corner is now the bottom right
    // The record must name the item's current image as it is after the turn, since the columns and
    // rows above are read along with it.
    EXPECT_EQ(d.image, GetCurrentImage(item));
    EXPECT_EQ(d.image->columns, 2);
    // The image's top row was its right column, read bottom to top.
    EXPECT_EQ(d.image->rowTable[0][0], 3);
    EXPECT_EQ(d.image->rowTable[0][1], 6);
    // The anchor is now bottom right at x = 0 and the turned picture is 2 pixels of 1.0 wide, so
    // its left edge lies at -2.
    EXPECT_NEAR(d.x1, -2.0, 1e-12);
}

TEST_F(DecodeTest, PendingMirrorsAreCarriedOutAndCleared) {
    Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    // The angle is 0, so only the two mirror bits in the sub-type ask for work.
    Cell* pending = AddPendingTransform(item, 0.0, kPixMirrorXPending | kPixMirrorYPending);
    PixelArrayData d;
    DecodePixelArray(&d, item);
    EXPECT_EQ(pending->subType, 0);
    // Both mirrors: a half turn of the pixels.
    EXPECT_EQ(d.image->rowTable[0][0], 6);
    // The pixels at opposite ends trade places: 6 is now first in row 0 and 1 is last in row 1.
    EXPECT_EQ(d.image->rowTable[1][2], 1);
}

TEST_F(DecodeTest, MarkedPixelArrayKeepsItsTransformsPendingAndTheDecodeEnds) {
    Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    Cell* pending = AddPendingTransform(item, 0.25, kPixMirrorXPending);
    // The mark is set after the transform is added, so the decoder meets a pending rotation and
    // mirror that it may not carry out.
    item->tag |= kItemMarkGrabbed;
    PixelBuffer* before = GetCurrentImage(item);
    PixelArrayData d;
    // A decoder that starts over until nothing is pending would loop forever here, because the
    // mark keeps the transform pending.
    DecodePixelArray(&d, item);   // must return
    EXPECT_EQ(CellDouble(pending), 0.25);
    EXPECT_EQ(pending->subType, kPixMirrorXPending);
    // The rotation not yet applied is reported to the caller, unlike the carried-out case, where
    // it reads 0.
    EXPECT_EQ(d.rotation, 0.25);
    EXPECT_EQ(d.image, before);
    EXPECT_EQ(d.image->rowTable[0][0], 1);   // untouched
    EXPECT_EQ(d.columns, 3);
}

// ---- The dispatcher and the unit-scaled decoders

TEST_F(DecodeTest, DecodeItemMatchesTheKindsDecoder) {
    // Some items need correcting on the way: the arc has a start of -0.25 and a sweep of 0, and
    // the pad a rotation of 0.3. This way the comparison covers the range rules as well as the
    // plain copying.
    Cell* items[] = {
        NewLineItem(doc, 1, 0, 0, 0.1, 1, 2, 3, 4, nullptr),
        NewArcItem(doc, 1, 0, 0, 0.1, 1, 2, 0, 3, -0.25, 0, 0, 0, nullptr),
        AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1), {{kSpiralCenterX, 1}, {kSpiralRadius1, 2}}),
        NewPadItem(doc, 1, 1, 0, 1, 2, 0, 0, 0, 0.3, 0, nullptr, nullptr),
        NewTextItem(doc, 1, 0, 0, 1, 0.1, 0, 0, 0, 0, "T"),
        AddPixelArray(doc, 4, 4, 5, 0, 0, 0.1),
    };
    for (Cell* item : items) {
        SCOPED_TRACE(int(ItemKind(item)));
        DecodedItem viaDispatch, direct;
        // Both records start with the same bytes, so padding and any part no decoder writes
        // compare equal, and a byte written by only one of the two routes is likely to show.
        std::memset(&viaDispatch, 0xAB, sizeof viaDispatch);
        std::memset(&direct, 0xAB, sizeof direct);
        ASSERT_EQ(DecodeItem(&viaDispatch, item, kFindComponent), 1);
        switch (ItemKind(item)) {
        case kItemLine: DecodeLine(&direct.line, item); break;
        case kItemArc: DecodeArc(&direct.arc, item); break;
        case kItemSpiral: DecodeSpiral(&direct.spiral, item); break;
        case kItemPad: DecodePad(&direct.pad, item); break;
        case kItemText: DecodeText(&direct.text, item, kFindComponent); break;
        // The pixel array is the one kind in the list not named above.
        default: DecodePixelArray(&direct.pixelArray, item); break;
        }
        EXPECT_EQ(std::memcmp(&viaDispatch, &direct, sizeof direct), 0);
    }
    DecodedItem any;
    // A missing record or a missing item is refused with 0.
    EXPECT_EQ(DecodeItem(nullptr, items[0], nullptr), 0);
    EXPECT_EQ(DecodeItem(&any, nullptr, nullptr), 0);
}

TEST_F(DecodeTest, InUnitScalesLengthsButNotAngles) {
    // The window supplies the unit table that the names below are looked up in.
    EditingWindow* window = NewEditingWindowRecord(2, 0);   // the inch and "mm" (25.4)
    Cell* arc = NewArcItem(doc, 1, 0, 0, 0.1, 1, 2, 0, 3, 0.25, 0.5, 0, 0, nullptr);
    ArcData d;
    DecodeArcInUnit(window, &d, arc, "mm");
    EXPECT_DOUBLE_EQ(d.centerX, 25.4);
    EXPECT_DOUBLE_EQ(d.radius, 3 * 25.4);
    EXPECT_DOUBLE_EQ(d.width, 0.1 * 25.4);
    // Angles are fractions of a turn and have no unit, so they must not be multiplied by 25.4.
    EXPECT_EQ(d.start, 0.25);
    EXPECT_EQ(d.sweep, 0.5);
    // With an unknown name the lengths stay as stored: the radius reads 3, neither scaled nor left
    // at 76.2 from the decode before.
    DecodeArcInUnit(window, &d, arc, "furlong");   // unknown: the base unit
    EXPECT_EQ(d.radius, 3);

    Cell* pix = AddPixelArray(doc, 10, 10, 0, 1.0, 0, 0.1);
    PixelArrayData p;
    // Only the caller's record is scaled. The image header belongs to the document and is filled
    // in document units; scaled values there would mislead code that reads it later.
    DecodePixelArrayInUnit(window, &p, pix, "mm");
    EXPECT_DOUBLE_EQ(p.x1, 25.4);
    EXPECT_DOUBLE_EQ(p.resolution, 0.1 * 25.4);
    EXPECT_EQ(p.image->x, 1.0);   // the image header stays in document units
    EXPECT_EQ(p.image->resolution, 0.1);

    Cell* text = NewTextItem(doc, 1, 0, 0, 2, 0.5, 0, 1, 1, 0.25, "T");
    TextData t;
    DecodeTextInUnit(window, &t, text, nullptr, "mm");
    EXPECT_DOUBLE_EQ(t.length, 2 * 25.4);
    EXPECT_DOUBLE_EQ(t.height, 0.5 * 25.4);
    EXPECT_EQ(t.rotation, 0.25);
    FreeEditingWindowRecord(window);
}
