// Measurements: the run length of a text with font 15's advances (size and
// control codes, mono-spacing, line breaks, mirrored texts, component label
// references, the added Length cell), the length and width of a line, a
// Fill's perimeter and area, and the arc of a bulged line with its
// degenerate cases.
#include "core/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/fonttable.h"
#include "core/items.h"
#include "core/tables.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

// Sets up a fresh document and four known glyphs for each test. FontTable is global, so whatever a
// test puts there has to be taken out again.
class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = NewDocument();
        AddGlyph('A', 1.0);
        AddGlyph('B', 1.0);
        AddGlyph('W', 1.5);
        AddGlyph('1', 0.5);
    }
    void TearDown() override {
        // The loop takes each slot by reference so that it can also clear it.
        for (Cell*& glyph : FontTable[kLegacyFont].glyphs) {
            if (!glyph) continue;
            while (NextMember(glyph) != glyph) DeleteRecord(NextMember(glyph));
            // The records go first, until the head links to itself; the head alone is then freed.
            FreeCell(glyph);
            // A pointer left here would lead the next test to freed cells.
            glyph = nullptr;
        }
        CloseDocument(doc);
    }
    // A glyph of font 15 whose advance is `width` text heights: its right
    // edge less its origin (code 4). The left edge (code 5) lies elsewhere,
    // so a measure taken from it comes out wrong.
    void AddGlyph(unsigned char c, double width) {
        Cell* ring = AllocCell();
        MakeRingOfOne(ring);
        Cell* header = ListAppendTagged(ring, kTagHeaderRecord);
        // For 'W' the right edge is 1.75 and the origin 0.25, which gives 1.5; measured from the
        // left edge it would be 1.25.
        AppendDoubles(header, {{kGlyphOriginX, 0.25}, {kGlyphLeft, 0.5}, {kGlyphRight, 0.25 + width}});
        FontTable[kLegacyFont].glyphs[c] = ring;
    }
    Cell* doc = nullptr;
};

Cell* LengthCellOf(Cell* text) { return FindSubCell(text, kTextLength); }

}  // namespace

TEST_F(MeasureTest, TextLengthFromTheGlyphAdvances) {
    const double trim = 1.0 / 3.0;   // the space after the last character, at height 1
    struct Case {
        const char* name;
        const char* text;
        double height;
        double aspect;   // 0: no Aspect cell (counts as 1)
        uint16_t style;
        double expected;
        int lines;
    };
    // Expected values are the sum of the advances less one trim, scaled by height and aspect. In
    // "larger from the code on" A counts 1, and B and the trim count 1.25 times, so the length is
    // 2.25 - 0.4167 = 1.8333. Text without any known glyph gives 0, with no trim taken off.
    // `lines` counts the breaks (\xff), so a single line has 0. Literals such as "A\xff" "BB" are
    // split because a hex escape would otherwise swallow the B's as further digits.
    const Case cases[] = {
        {"two glyphs", "AB", 1, 0, 0, 2 - trim, 0},
        {"own widths", "AW", 1, 0, 0, 2.5 - trim, 0},
        {"mono-spaced ignores the widths", "AW", 1, 0, kTextStyleMonoSpaced, 2 - trim, 0},
        {"the widest line counts", "A\xff" "BB", 1, 0, 0, 2 - trim, 1},
        {"an earlier line wider", "AWW\xff" "B", 1, 0, 0, 4 - trim, 1},
        {"height scales", "AB", 0.5, 0, 0, (2 - trim) * 0.5, 0},
        {"aspect scales", "AB", 1, 2, 0, (2 - trim) * 2, 0},
        {"smaller from the code on", "\xc2" "AB", 1, 0, 0, (2 - trim) * 0.8, 0},
        {"larger from the code on", "A\xc3" "B", 1, 0, 0, 1 + 1.25 - 1.25 * trim, 0},
        {"controls take no room", "A\xc0\xc1" "B", 1, 0, 0, 2 - trim, 0},
        {"no glyph, no room", "AZB", 1, 0, 0, 2 - trim, 0},
        {"only unknown characters", "ZZ", 1, 0, 0, 0, 0},
        {"longer than one text cell", "AAAAAAAAAAAAAA", 1, 0, 0, 14 - trim, 0},
        {"empty", "", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item starts with the wrong length 99, so a measure that fails to store its result is
        // noticed.
        Cell* text = NewTextItem(doc, 1, 0, 0, 99.0, c.height, 0, 0, 0, 0, c.text);
        Cell* format = FindSubCell(text, kTextFormat);
        // The style bits share the format cell's second word with other data, hence the shift.
        format->b = WordOfInt(int64_t(c.style) << kTextStyleShift);
        // Without this cell the aspect must count as 1, which the cases with 0 check.
        if (c.aspect != 0) ChainAppendValue(format, kTextAspect, 3, WordOf(c.aspect), WordOfInt(0));
        EXPECT_NEAR(MeasureTextLength(text), c.expected, 1e-12);
        // The result is also stored in the text's Length cell, whose `value` takes the number of
        // line breaks.
        EXPECT_NEAR(CellDouble(LengthCellOf(text)), c.expected, 1e-12);
        EXPECT_EQ(LengthCellOf(text)->value, c.lines);
    }
}

TEST_F(MeasureTest, MirroredTextStaysNegativeAndAMissingLengthCellIsAdded) {
    // A negative length marks a mirrored text. Measuring replaces the size, 5 by 1.6667, but has
    // to keep the sign, or the text would lose its mirroring.
    Cell* mirrored = NewTextItem(doc, 1, 0, 0, -5.0, 1, 0, 0, 0, 0, "AB");
    EXPECT_NEAR(MeasureTextLength(mirrored), -(2 - 1.0 / 3), 1e-12);
    EXPECT_LT(CellDouble(LengthCellOf(mirrored)), 0.0);

    // A text read from a file without a Length: height, x, y, then others.
    Cell* bare = AddItem(doc, MakeItemTagWord(kItemText, 0, 1),
                         {{kTextHeight, 1}, {kTextX, 2}, {kTextY, 3}, {kTextRotation, 0}}, "AB");
    EXPECT_NEAR(MeasureTextLength(bare), 2 - 1.0 / 3, 1e-12);
    // The first three cells are height, x and y. The new Length cell must go between y and the
    // rotation.
    Cell* third = bare->link->link->link;
    ASSERT_EQ(third->link->tag, kTextLength);
    EXPECT_EQ(third->tag, kTextY);
    EXPECT_EQ(third->link->link->tag, kTextRotation);
    // Without the leading cells it goes first.
    Cell* sparse = AddItem(doc, MakeItemTagWord(kItemText, 0, 1), {{kTextRotation, 0}}, "A");
    MeasureTextLength(sparse);
    EXPECT_EQ(sparse->link->tag, kTextLength);
}

TEST_F(MeasureTest, ComponentReferencesMeasureWhatTheyShow) {
    Component comp = AddComponent(doc, "WW");
    AddPinLabel(comp, 1, "1111");
    char name[] = "AAA";
    Cell* signal = GetSignalName(doc, name);
    NewPadItem(comp.head, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, nullptr, signal);
    // The references resolve to "1111" (4 * 0.5), "WW" (2 * 1.5) and "AAA" (3 * 1).
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"&1", 2 - 1.0 / 3},   // "1111"
        {"&0", 3 - 1.0 / 3},   // the name, as drawn
        {"&@", 3 - 1.0 / 3},   // the signal's name
        {"&7", 0.0},           // no such label: "&7" itself has no glyphs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is added to the component's own ring, which is what lets its references find
        // the labels, the name and the pad's signal.
        Cell* text = NewTextItem(comp.head, 1, 0, 0, 0, 1, 0, 0, 0, 0, c.text);
        EXPECT_NEAR(MeasureTextLength(text), c.expected, 1e-12);
    }
    // In the document's ring there is no component to refer to, so "&1" is measured as it stands,
    // and '&' has no glyph.
    Cell* outside = NewTextItem(doc, 1, 0, 0, 0, 1, 0, 0, 0, 0, "&1");
    EXPECT_NEAR(MeasureTextLength(outside), 0.5 - 1.0 / 3, 1e-12);   // only the "1"
}

TEST_F(MeasureTest, LineLengthAndWidth) {
    Cell* line = NewLineItem(doc, 1, 0, 0, 0.25, 1, 1, 4, 5, nullptr);
    // The ends (1,1) and (4,5) lie 3 and 4 apart, which gives exactly 5.
    EXPECT_EQ(LineLength(line), 5.0);
    EXPECT_EQ(LineWidth(line), 0.25);
    Cell* ratio = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1), {{kLineX2, 3}});
    // A width may also be stored as a ratio, here 1/64. That is exact in binary, so the test can
    // compare for equality.
    AppendRatio(ratio, kLineWidth, 1.0f, 64.0f);
    EXPECT_EQ(LineWidth(ratio), 0.015625);
    EXPECT_EQ(LineLength(ratio), 3.0);   // missing coordinates are 0
    Cell* bare = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1), {});
    EXPECT_EQ(LineWidth(bare), 0.0);
    EXPECT_EQ(LineLength(bare), 0.0);
}

TEST_F(MeasureTest, PolygonPerimeterAndArea) {
    struct Case {
        const char* name;
        std::initializer_list<Point> vertices;
        int count;
        double perimeter;
        double area;
    };
    // The area is positive for either direction, and the perimeter includes the side back to the
    // first vertex. In the far triangle products of coordinates reach 1e16, where doubles are 2
    // apart, so an area summed from raw coordinates could not be trusted to 1e-9.
    const Case cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, 4, 1},
        {"the other way round", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 4, 4, 1},
        {"far from the origin", {{1e8, 1e8}, {1e8 + 2, 1e8}, {1e8 + 2, 1e8 + 3}}, 3, 5 + std::sqrt(13.0), 3},
        {"one vertex", {{5, 5}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* fill = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 0, 0, nullptr);
        AddVertices(fill, c.vertices);
        // The values -1 show that both results are written, even when they are 0.
        double perimeter = -1, area = -1;
        EXPECT_EQ(PolygonPerimeterArea(fill, &perimeter, &area), c.count);
        EXPECT_NEAR(perimeter, c.perimeter, 1e-9);
        EXPECT_NEAR(area, c.area, 1e-9);
        // Either result may be left out by passing null; the count is still returned.
        EXPECT_EQ(PolygonPerimeterArea(fill, nullptr, nullptr), c.count);
    }
    Cell* line = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    double perimeter = -1, area = -1;
    EXPECT_EQ(PolygonPerimeterArea(line, &perimeter, &area), 0);
    EXPECT_EQ(perimeter, 0.0);
    EXPECT_EQ(area, 0.0);

    // An x cell without its y ends the outline there.
    Cell* broken = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 0, 0, nullptr);
    AddVertices(broken, {{0, 0}, {2, 0}});
    // The lone x stops the walk, so the complete vertex (2,2) after it is not used. What remains
    // is the segment of length 2, counted there and back: perimeter 4, area 0.
    AppendDoubles(LastNumberCell(broken), {{kLineVertexX, 9}, {kLineColor, 0}, {kLineVertexX, 2}, {kLineVertexY, 2}});
    EXPECT_EQ(PolygonPerimeterArea(broken, &perimeter, &area), 2);
    EXPECT_EQ(perimeter, 4.0);
    EXPECT_EQ(area, 0.0);
}

TEST(BulgeToArc, HalfCirclesBothWays) {
    // Only the address of this cell matters: it shows that the signal is passed on to the arc and
    // the text is not.
    Cell colourless = {};
    LineData line = {};
    line.kind = kItemLine;
    line.flags = 0x12;
    line.layer = 9;
    line.colour = 0xFF00;
    line.signal = &colourless;
    line.text = &colourless;
    line.x2 = 1.0;
    line.width = 0.1;

    // The bulge is the sweep in whole turns, its sign the direction, and angles are in turns as
    // well. Seen from the centre (0.5, 0), the first end (0,0) lies at half a turn, hence start
    // 0.5.
    line.bulge = 0.5;   // counter-clockwise from (0,0) to (1,0): the lower half
    ArcData arc;
    ASSERT_EQ(BulgeToArc(&line, &arc), 1);
    EXPECT_EQ(arc.kind, kItemArc);
    EXPECT_EQ(arc.flags, 0x12);
    EXPECT_EQ(arc.layer, 9);
    EXPECT_EQ(arc.colour, 0xFF00);
    EXPECT_EQ(arc.signal, &colourless);
    EXPECT_EQ(arc.text, nullptr);
    EXPECT_EQ(arc.width, 0.1);
    EXPECT_NEAR(arc.centerX, 0.5, 1e-12);
    EXPECT_NEAR(arc.centerY, 0.0, 1e-12);
    EXPECT_NEAR(arc.radius, 0.5, 1e-12);
    EXPECT_NEAR(arc.start, 0.5, 1e-12);
    EXPECT_EQ(arc.sweep, 0.5);
    EXPECT_EQ(arc.eccentricity, 0.0);
    EXPECT_EQ(arc.rotation, 0.0);

    // An arc's sweep is stored as positive, so a clockwise line becomes the same circle run from
    // its other end.
    line.bulge = -0.5;   // clockwise: from (1,0) over the top to (0,0)
    ASSERT_EQ(BulgeToArc(&line, &arc), 1);
    EXPECT_NEAR(arc.centerX, 0.5, 1e-12);
    EXPECT_NEAR(arc.centerY, 0.0, 1e-12);
    EXPECT_NEAR(arc.radius, 0.5, 1e-12);
    EXPECT_NEAR(arc.start, 1.0, 1e-12);   // the same direction as 0
    EXPECT_EQ(arc.sweep, 0.5);

    // In place: the inputs are read before the record is written.
    DecodedItem both = {};
    both.line = line;
    // A quarter turn over a chord of 1 has the radius 1 / (2 sin 45°) = 0.7071, and its centre
    // lies 0.5 above the middle of the chord.
    both.line.bulge = 0.25;
    ASSERT_EQ(BulgeToArc(&both.line, &both.arc), 1);
    EXPECT_EQ(both.arc.kind, kItemArc);
    EXPECT_NEAR(both.arc.radius, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(both.arc.centerX, 0.5, 1e-12);
    EXPECT_NEAR(both.arc.centerY, 0.5, 1e-12);
}

TEST(BulgeToArc, DegenerateBulgesHaveADefinedAnswer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double x2;
        double bulge;
        int answer;
        double radius;
    };
    // Whole turns leave no circle through two different ends, and 1e300 with 1e-320 would need a
    // radius beyond the range of double; both answer 0. Beyond one turn only the fraction counts,
    // so 1.5 acts as 0.5. Coinciding ends are accepted with radius 0.
    const Case cases[] = {
        {"straight", 1, 0.0, 0, 0},
        {"a whole turn", 1, 1.0, 0, 0},
        {"two whole turns", 1, 2.0, 0, 0},
        {"a whole turn back", 1, -1.0, 0, 0},
        {"NaN", 1, nan, 0, 0},
        {"infinite", 1, std::numeric_limits<double>::infinity(), 0, 0},
        {"so small the radius overflows", 1e300, 1e-320, 0, 0},
        {"a turn and a half is a half", 1, 1.5, 1, 0.5},
        {"zero length: radius 0 at the point", 0, 0.25, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineData line = {};
        line.x2 = c.x2;
        line.bulge = c.bulge;
        ArcData arc = {};
        arc.radius = -7;   // must stay when nothing is written
        EXPECT_EQ(BulgeToArc(&line, &arc), c.answer);
        if (c.answer) {
            EXPECT_NEAR(arc.radius, c.radius, 1e-12);
            // With zero length the chord has no direction, yet the centre and the start angle must
            // still be finite numbers.
            EXPECT_TRUE(std::isfinite(arc.centerX) && std::isfinite(arc.centerY) && std::isfinite(arc.start));
            EXPECT_TRUE(arc.sweep > 0 && arc.sweep < 1);
        } else {
            EXPECT_EQ(arc.radius, -7);
        }
    }
}
