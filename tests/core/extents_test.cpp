// Extents: both measures for every kind (with the examples that tell them
// apart), arcs checked against points sampled along them, the walk through
// nested components, layer ranges and marks, a Fill's vertex bounds, a
// Component's bounds in its three modes, and rectangles that follow the
// items as they change.
#include "core/extents.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

class ExtentsTest : public DocumentTest {};

Extents Grown(Cell* item) {
    // GrowExtents widens the rectangle it is given, so an empty start makes the result the item's
    // own box.
    Extents e = EmptyExtents();
    GrowExtents(&e, item);
    return e;
}

Extents Listed(Cell* head) {
    // Not set beforehand: ListExtents writes all four values, zeros when it finds nothing to
    // measure.
    Extents e;
    ListExtents(head, &e.minX, &e.minY, &e.maxX, &e.maxY);
    return e;
}

// `range` holds the first layer in the low 16 bits and the last in the high 16, both included: 2u
// | 3u << 16 is layers 2 to 3.
Extents LineLayers(Cell* head, uint32_t range) {
    Extents e;
    LineLayerExtents(head, &e.minX, &e.minY, &e.maxX, &e.maxY, range);
    return e;
}

void ExpectExtents(const Extents& e, double minX, double minY, double maxX, double maxY) {
    EXPECT_NEAR(e.minX, minX, 1e-9);
    EXPECT_NEAR(e.minY, minY, 1e-9);
    EXPECT_NEAR(e.maxX, maxX, 1e-9);
    EXPECT_NEAR(e.maxY, maxY, 1e-9);
}

// Angles are in turns: a sweep of 0.5 is a half circle and a rotation of 0.25 a quarter turn. The
// width is 0 unless given, which leaves the box of the bare curve.
Cell* NewArc(Cell* ring, double cx, double cy, double r, double start, double sweep, double rotation,
             double eccentricity, double width = 0.0) {
    return NewArcItem(ring, 1, 0, 0, width, cx, cy, 0, r, start, sweep, rotation, eccentricity, nullptr);
}

// A ring of its own holding one item, for ListExtents of a single item.
struct OneItemList {
    Cell* head;
    OneItemList() {
        head = AllocCell();
        MakeRingOfOne(head);
    }
    ~OneItemList() {
        // Releases what hangs from the head but not the head itself, which has to be freed after
        // it.
        ReleaseCellTree(head);
        FreeCell(head);
    }
};

}  // namespace

// ---- The two measures, kind by kind

TEST_F(ExtentsTest, BothMeasuresByKind) {
    // `grow` is the box expected from GrowExtents and `list` the one from ListExtents, for the
    // same item. They part where ListExtents is coarser or simpler: the ellipse turned a quarter
    // has half axes 2 and 1, so x runs from -1 to 1, but ListExtents takes the circle of radius 2.
    struct Case {
        const char* name;
        Cell* (*build)(Cell* ring);
        Extents grow;
        Extents list;
    };
    // GrowExtents gives a pad the half diagonal of a square on its larger side, 2 / 2 * sqrt(2)
    // for the 1 by 2 pad, which holds it at any rotation. A larger hole takes over: size 4 at (5,
    // 5) reaches from 3 to 7. ListExtents takes half the larger side and leaves the hole out, so
    // that pad ends at 4.5 and 5.5.
    const double r2 = std::sqrt(2.0);
    // Half the width is added on each side: the circle at (2, 3) with radius 1 and width 0.5 spans
    // 2 - 1.25 to 2 + 1.25 in x, and its sweep of 0 stands for the full turn. Text gets a sixth of
    // its height at the sides and the top and half its height below; a negative length makes it
    // run left. The 100 by 50 PixelArray with pixels of 0.01 around (1, 2) runs from 1 - 0.50 to 1
    // + 0.49, as 100 pixels span 99 steps.
    const Case cases[] = {
        {"straight line with width",
         [](Cell* r) { return NewLineItem(r, 1, 0, 0, 0.2, 0, 0, 1, 0, nullptr); },
         {-0.1, -0.1, 1.1, 0.1}, {-0.1, -0.1, 1.1, 0.1}},
        {"bulged line: its arc, or only its ends",
         [](Cell* r) {
             // The bulge makes a half circle of radius 0.5 below the line, and half the width
             // takes the box down to -0.6. ListExtents looks at the two ends alone and stops at
             // -0.1.
             Cell* line = NewLineItem(r, 1, 0, 0, 0.2, 0, 0, 1, 0, nullptr);
             AppendDoubles(LastNumberCell(line), {{kLineBulge, 0.5}});
             return line;
         },
         {-0.1, -0.6, 1.1, 0.1}, {-0.1, -0.1, 1.1, 0.1}},
        {"fill that kept a bulge: its bounds",
         [](Cell* r) {
             // The vertex cells make this a Fill, so the bulge has no say and both measures use
             // the stored corners, widened by 0.1.
             Cell* fill = NewLineItem(r, 1, 0, 0, 0.2, 0, 0, 1, 0, nullptr);
             AppendDoubles(LastNumberCell(fill), {{kLineBulge, 0.5}, {kLineVertexX, 0}, {kLineVertexY, 0}});
             return fill;
         },
         {-0.1, -0.1, 1.1, 0.1}, {-0.1, -0.1, 1.1, 0.1}},
        {"upper half circle", [](Cell* r) { return NewArc(r, 0, 0, 1, 0, 0.5, 0, 0); },
         {-1, 0, 1, 1}, {-1, 0, 1, 1}},
        {"the same turned a quarter", [](Cell* r) { return NewArc(r, 0, 0, 1, 0, 0.5, 0.25, 0); },
         {-1, -1, 0, 1}, {-1, -1, 0, 1}},
        {"full circle with width", [](Cell* r) { return NewArc(r, 2, 3, 1, 0.3, 0, 0, 0, 0.5); },
         {0.75, 1.75, 3.25, 4.25}, {0.75, 1.75, 3.25, 4.25}},
        {"ellipse: exact in one measure, a circle in the other",
         [](Cell* r) { return NewArc(r, 0, 0, 2, 0, 1, 0.25, 0.5); },
         {-1, -2, 1, 2}, {-2, -2, 2, 2}},
        // A sweep stored more than a turn out of range stays out of it once
        // decoded, and is drawn as the whole circle: the box holds it all.
        {"sweep of -1.5 turns", [](Cell* r) { return NewArc(r, 0, 0, 1, 0.1, -1.5, 0, 0); },
         {-1, -1, 1, 1}, {-1, -1, 1, 1}},
        {"sweep of 3 turns", [](Cell* r) { return NewArc(r, 0, 0, 1, 0.1, 3, 0, 0); },
         {-1, -1, 1, 1}, {-1, -1, 1, 1}},
        {"ellipse with a sweep of -1.5 turns", [](Cell* r) { return NewArc(r, 0, 0, 2, 0.1, -1.5, 0.25, 0.5); },
         {-1, -2, 1, 2}, {-2, -2, 2, 2}},
        {"pad at any rotation, or half its larger size",
         [](Cell* r) { return NewPadItem(r, 1, 1, 0, 1, 2, 0, 0, 0, 0, 0, nullptr, nullptr); },
         {-r2, -r2, r2, r2}, {-1, -1, 1, 1}},
        {"a hole larger than the pad",
         [](Cell* r) { return NewPadItem(r, 1, 1, 0, 1, 1, 4, 5, 5, 0, 0, nullptr, nullptr); },
         {3, 3, 7, 7}, {4.5, 4.5, 5.5, 5.5}},
        {"text anchored bottom left",
         [](Cell* r) { return NewTextItem(r, 1, 0, 0, 2, 1, 0, 0, 0, 0, "T"); },
         {-1.0 / 6, -0.5, 2 + 1.0 / 6, 1 + 1.0 / 6}, {-1.0 / 6, -0.5, 2 + 1.0 / 6, 1 + 1.0 / 6}},
        {"mirrored text runs to the left",
         [](Cell* r) { return NewTextItem(r, 1, 0, 0, -2, 1, 0, 0, 0, 0, "T"); },
         {-2 - 1.0 / 6, -0.5, 1.0 / 6, 1 + 1.0 / 6}, {-2 - 1.0 / 6, -0.5, 1.0 / 6, 1 + 1.0 / 6}},
        {"centred text turned a quarter with two line breaks",
         [](Cell* r) {
             Cell* t = NewTextItem(r, 1, 0, 0, 2, 1, 5, 10, 10, 0.25, "T");
             // The value of the length cell is the number of line breaks, and each adds 1.5
             // heights below: the lower edge is -0.5 - 0.5 - 2 * 1.5 = -4. A quarter turn takes
             // (x, y) to (-y, x), so that edge ends up at 10 + 4 in x.
             FindSubCell(t, kTextLength)->value = 2;
             return t;
         },
         // Before the turn: x -1 - 1/6 .. 1 + 1/6, y -0.5 - 1/2 - 3 .. 0.5 + 1/6.
         {10 - (0.5 + 1.0 / 6), 10 - (1 + 1.0 / 6), 10 + 4, 10 + 1 + 1.0 / 6},
         {10 - (0.5 + 1.0 / 6), 10 - (1 + 1.0 / 6), 10 + 4, 10 + 1 + 1.0 / 6}},
        {"text on an arc: its y range, or the whole box",
         [](Cell* r) {
             // Without the arc the box would be y -0.5 to 1 + 1/6. Both measures push y out by 0.5
             // at either end; ListExtents does the same to x, from -1/6 to -0.5 - 1/6.
             Cell* t = NewTextItem(r, 1, 0, 0, 2, 1, 0, 0, 0, 0, "T");
             AppendDoubles(LastNumberCell(t), {{kTextArc, 0.5}});
             return t;
         },
         {-1.0 / 6, -1, 2 + 1.0 / 6, 1.5 + 1.0 / 6}, {-0.5 - 1.0 / 6, -1, 2.5 + 1.0 / 6, 1.5 + 1.0 / 6}},
        {"spiral: the circle, or the quadrants it passes",
         [](Cell* r) {
             // The curve starts at (1, 0) and ends at (0, 2), which gives the box of ListExtents.
             // GrowExtents takes the whole circle of the larger radius.
             return AddItem(r, MakeItemTagWord(kItemSpiral, 0, 1),
                            {{kSpiralCenterX, 0}, {kSpiralCenterY, 0}, {kSpiralRadius1, 1}, {kSpiralRadius2, 2},
                             {kSpiralAngle1, 0}, {kSpiralAngle2, 0.25}});
         },
         {-2, -2, 2, 2}, {0, 0, 1, 2}},
        {"spiral through zero: the quadrants after the first angle count too",
         [](Cell* r) {
             // From 0.375 the curve runs on through 0.5, 0.75 and zero to 0.125. It touches x =
             // -1, y = -1 and x = 1 but not y = 1, so the top is the height of its two ends,
             // sqrt(0.5).
             return AddItem(r, MakeItemTagWord(kItemSpiral, 0, 1),
                            {{kSpiralCenterX, 0}, {kSpiralCenterY, 0}, {kSpiralRadius1, 1}, {kSpiralRadius2, 1},
                             {kSpiralAngle1, 0.375}, {kSpiralAngle2, 0.125}});
         },
         {-1, -1, 1, 1}, {-1, -1, 1, std::sqrt(0.5)}},
        {"PixelArray by its pixels",
         [](Cell* r) { return AddPixelArray(r, 100, 50, 5, 1, 2, 0.01); },
         {0.5, 1.75, 1.49, 2.24}, {0.5, 1.75, 1.49, 2.24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ring for each case, since ListExtents would otherwise add the items of earlier
        // cases.
        OneItemList list;
        Cell* item = c.build(list.head);
        Extents grown = Grown(item);
        ExpectExtents(grown, c.grow.minX, c.grow.minY, c.grow.maxX, c.grow.maxY);
        Extents listed = Listed(list.head);
        ExpectExtents(listed, c.list.minX, c.list.minY, c.list.maxX, c.list.maxY);
    }
}

TEST_F(ExtentsTest, ArcBoxesHoldEveryPointOfTheArcAndNoMore) {
    struct Arc {
        double start, sweep, rotation, eccentricity;
    };
    // The arcs differ in where they meet the axes: 0.9 with a sweep of 0.4 runs past zero to 1.3,
    // while the circle's arc from 0.2 to 0.25, turned by 0.7, lies between 0.9 and 0.95, meets no
    // axis and has its box from its ends alone.
    const Arc arcs[] = {
        {0.1, 0.3, 0, 0},    {0.9, 0.4, 0, 0},     {0.6, 0.9, 0.3, 0},  {0.2, 0.05, 0.7, 0},
        {0.1, 0.3, 0, 0.5},  {0.9, 0.4, 0.1, 0.3}, {0.6, 0.9, 0.3, 1},  {0.2, 0.05, 0.7, 0.01},
        {0.0, 1.0, 0.15, 0.4}, {0.45, 0.6, 0.95, 0.8},
    };
    const double cx = 3, cy = -2, radius = 2, width = 0.1;
    for (const Arc& a : arcs) {
        SCOPED_TRACE(testing::Message() << a.start << " " << a.sweep << " " << a.rotation << " " << a.eccentricity);
        OneItemList list;
        Cell* item = NewArc(list.head, cx, cy, radius, a.start, a.sweep, a.rotation, a.eccentricity, width);
        Extents box = Grown(item);
        Extents sampled = EmptyExtents();
        // Enough for the 1e-6 below: a full turn in 20000 steps leaves an extreme at most 0.000157
        // radians from a sample, and on radius 2 that costs about 2.5e-8.
        const int steps = 20000;
        for (int i = 0; i <= steps; i++) {
            double x, y;
            EllipsePoint(x, y, radius, a.start + a.sweep * i / steps, a.eccentricity, a.rotation);
            GrowExtentsByBox(&sampled, cx + x - width / 2, cy + y - width / 2, cx + x + width / 2, cy + y + width / 2);
        }
        // One-sided, with room just for rounding: the box may not cut off a sampled point.
        EXPECT_LE(box.minX, sampled.minX + 1e-12);
        EXPECT_LE(box.minY, sampled.minY + 1e-12);
        EXPECT_GE(box.maxX, sampled.maxX - 1e-12);
        EXPECT_GE(box.maxY, sampled.maxY - 1e-12);
        // Tight: nothing beyond what the samples reach, but for the gap between two samples.
        EXPECT_NEAR(box.minX, sampled.minX, 1e-6);
        EXPECT_NEAR(box.minY, sampled.minY, 1e-6);
        EXPECT_NEAR(box.maxX, sampled.maxX, 1e-6);
        EXPECT_NEAR(box.maxY, sampled.maxY, 1e-6);
    }
}

// A slight bulge over a long line has its centre far away: the ends taken
// back from there would move with the bulge's last bit, and a line read
// again from a save would measure otherwise.
TEST_F(ExtentsTest, BulgedLinesHoldTheirOwnEnds) {
    // The second bulge differs from the first in its last bit and must still give the same end.
    const double bulges[] = {0.444444444, std::nextafter(0.444444444, 1.0), -0.3};
    for (double bulge : bulges) {
        SCOPED_TRACE(bulge);
        OneItemList list;
        // Near 13456789012 neighbouring doubles lie about 1.9e-6 apart, so an end worked back from
        // a centre that far off could not match 3.5 exactly. The width is 0, which lets the box
        // edge be compared with the end itself.
        Cell* line = NewLineItem(list.head, 1, 0, 0, 0, 1, 13456789012.0, 3.5, 0, nullptr);
        AppendDoubles(LastNumberCell(line), {{kLineBulge, bulge}});
        Extents box = Grown(line);
        // The arc swings out to the left of its ends, or with the bulge
        // turned round to the right.
        if (bulge > 0) EXPECT_EQ(box.maxX, 3.5);
        else EXPECT_EQ(box.minX, 1.0);
    }
}

TEST_F(ExtentsTest, ArcInsideTheRectangleChangesNothing) {
    Cell* arc = NewArc(doc, 0, 0, 1, 0, 0.5, 0, 0);
    Extents e = {-5, -5, 5, 5};
    // The result tells whether the item was measured, not whether the rectangle grew: an arc whose
    // circle lies strictly inside is passed over with 0, while the touching one below gives 1
    // though its box fits as well.
    EXPECT_EQ(GrowExtents(&e, arc), 0);
    ExpectExtents(e, -5, -5, 5, 5);
    Extents touching = {-1, -5, 5, 5};   // the circle reaches the edge: measured
    EXPECT_EQ(GrowExtents(&touching, arc), 1);
    Cell* header = GetHeaderRecord(doc, kHeaderKeyUnits);
    EXPECT_EQ(GrowExtents(&e, header), 0);
    EXPECT_EQ(GrowExtents(nullptr, arc), 0);
    EXPECT_EQ(GrowExtents(&e, nullptr), 0);
}

TEST_F(ExtentsTest, BlockRegionCountsByItsCorners) {
    // Header records are otherwise passed over by GrowExtents, as the units record shows; this one
    // carries its corners in the same cells as a line.
    Cell* block = GetHeaderRecord(doc, kHeaderKeyBlockRegion);
    AppendDoubles(block, {{kLineX1, 1}, {kLineY1, 2}, {kLineX2, 3}, {kLineY2, 4}});
    Extents e = EmptyExtents();
    EXPECT_EQ(GrowExtents(&e, block), 1);
    ExpectExtents(e, 1, 2, 3, 4);
}

// ---- Lists, components and layers

TEST_F(ExtentsTest, ListsWalkNestedComponentsAndSkipHeaderRecords) {
    GetHeaderRecord(doc, kHeaderKeyUnits);
    Extents e = Listed(doc);
    ExpectExtents(e, 0, 0, 0, 0);   // only header records
    ExpectExtents(Listed(nullptr), 0, 0, 0, 0);

    NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    Component outer = AddComponent(doc, "U1", 100, 100);   // its insertion point does not count
    AddPinLabel(outer, 1, "x");
    Component inner = AddComponent(outer.head, "U2", -50, -50);
    // Its y falls from 5 to -3, so the ends have to be sorted into minimum and maximum. It
    // supplies the -3 and the 5 of both lists below.
    NewLineItem(inner.head, 1, 0, 0, 0, 5, 5, 6, -3, nullptr);
    NewLineItem(outer.head, 1, 0, 0, 0, 2, 2, 7, 2, nullptr);   // after the nested one
    Cell* last = NewLineItem(doc, 1, 0, 0, 0, -1, 0, 0, 0, nullptr);   // after the component
    last->tag |= kItemMarkGrabbed;   // marks do not hide an item from the list
    ExpectExtents(Listed(doc), -1, -3, 7, 5);
    ExpectExtents(Listed(outer.head), 2, -3, 7, 5);   // a component's own ring

    double onlyMinX = 99;
    // Outputs that are not wanted may be null.
    ListExtents(doc, &onlyMinX, nullptr, nullptr, nullptr);
    EXPECT_EQ(onlyMinX, -1);

    // GrowExtents of the component: its insertion point, its members and the
    // nested one's insertion point.
    ExpectExtents(Grown(outer.item), -50, -50, 100, 100);
}

TEST_F(ExtentsTest, LineLayerExtentsTakesUnmarkedLinesOfTheRange) {
    NewLineItem(doc, 2, 0, 0, 0.2, 0, 0, 1, 1, nullptr);
    NewLineItem(doc, 9, 0, 0, 0, 50, 50, 60, 60, nullptr);                   // outside the range
    Cell* marked = NewLineItem(doc, 2, 0, 0, 0, -20, -20, -10, -10, nullptr);
    // Here a mark hides the line, unlike in ListExtents, where a grabbed line still counts.
    marked->tag |= kItemMarkGrabbed;
    NewPadItem(doc, 2, 1, 0, 40, 40, 0, 0, 0, 0, 0, nullptr, nullptr);      // not a line
    Component named = AddComponent(doc, "U1");
    NewLineItem(named.head, 3, 0, 0, 0, 2, 2, 3, 5, nullptr);
    Component hidden = AddComponent(doc, "$FRAME");
    NewLineItem(hidden.head, 3, 0, 0, 0, 100, 100, 200, 200, nullptr);
    Component nameless = AddComponent(doc, nullptr);
    NewLineItem(nameless.head, 3, 0, 0, 0, -100, -100, -200, -200, nullptr);

    // The plain line gives -0.1 to 1.1 with half its width, and the line in U1 carries the maximum
    // to (3, 5). The lines in $FRAME and in the nameless component are on layer 3 too but stay
    // out.
    ExpectExtents(LineLayers(doc, 2u | 3u << 16), -0.1, -0.1, 3, 5);
    ExpectExtents(LineLayers(doc, 0u | 0xFFFFu << 16), -0.1, -0.1, 60, 60);
    ExpectExtents(LineLayers(doc, 4u | 8u << 16), 0, 0, 0, 0);
    named.item->tag |= kItemMarkGrabbed;   // a marked component is not entered
    // Layer 3 alone leaves the line in U1 as the one candidate, so zeros show that its component
    // was skipped.
    ExpectExtents(LineLayers(doc, 3u | 3u << 16), 0, 0, 0, 0);
}

TEST_F(ExtentsTest, FillBoundsFollowTheVertices) {
    Cell* fill = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 0, 0, nullptr);
    AddVertices(fill, {{1, 5}, {4, 2}, {3, 7}});
    Extents rect;
    EXPECT_EQ(UpdateVertexBounds(fill, &rect), 1);
    ExpectExtents(rect, 1, 2, 4, 7);
    EXPECT_EQ(CellDouble(FindSubCell(fill, kLineX2)), 0.0);   // the rectangle only

    // With no rectangle to fill, the bounds go into the item's own corner cells, which DecodeLine
    // and GrowExtents then read.
    EXPECT_EQ(UpdateVertexBounds(fill, nullptr), 1);
    LineData d;
    DecodeLine(&d, fill);
    EXPECT_EQ(d.x1, 1);
    EXPECT_EQ(d.y1, 2);
    EXPECT_EQ(d.x2, 4);
    EXPECT_EQ(d.y2, 7);
    ExpectExtents(Grown(fill), 1, 2, 4, 7);

    // A vertex moves: the bounds follow on the next update.
    SetCellDouble(FirstFillVertex(fill), -3);
    UpdateVertexBounds(fill, nullptr);
    ExpectExtents(Grown(fill), -3, 2, 4, 7);

    Cell* line = NewLineItem(doc, 1, 0, 0, 0, 8, 8, 9, 9, nullptr);
    // A line without vertices gives 0 and keeps its ends.
    EXPECT_EQ(UpdateVertexBounds(line, nullptr), 0);
    EXPECT_EQ(CellDouble(FindSubCell(line, kLineX1)), 8.0);

    // Three of the four corner cells are absent, so there is nowhere to store the bounds. The
    // result is then the vertex count, 2 here, and not the 1 of an update.
    Cell* noBounds = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1), {{kLineX1, 0}});
    AddVertices(noBounds, {{1, 1}, {2, 2}});
    EXPECT_EQ(UpdateVertexBounds(noBounds, nullptr), 2);   // the vertex count, nothing written
    EXPECT_EQ(CellDouble(FindSubCell(noBounds, kLineX1)), 0.0);
}

TEST_F(ExtentsTest, ComponentBoundsByMode) {
    struct Case {
        const char* name;
        bool withLine;
        bool withText;
        int mode;
        // Members found, texts included even in mode 0, where they add nothing to the bounds. The
        // pin label is not among them.
        int count;
        Extents answer;
        Extents stored;
    };
    // The line covers (0,0)-(1,1); the text (length 2, height 6 at (10,10))
    // covers x 9 .. 13, y 7 .. 17.
    const Extents line = {0, 0, 1, 1}, text = {9, 7, 13, 17}, both = {0, 0, 13, 17}, zero = {0, 0, 0, 0};
    // Mode 0 measures graphics alone. Mode 1 adds texts to the answer but stores them just when
    // there are no graphics, and mode 2 adds them to both.
    const Case cases[] = {
        {"graphics only, mode 0", true, true, 0, 2, line, line},
        {"texts in the answer, mode 1", true, true, 1, 2, both, line},
        {"texts in both, mode 2", true, true, 2, 2, both, both},
        {"only a text, mode 0: zeros", false, true, 0, 1, zero, zero},
        {"only a text, mode 1: the bounds take the text", false, true, 1, 1, text, text},
        {"empty component", false, false, 1, 0, zero, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The insertion point takes no part in these bounds: the empty component gives zeros, not
        // 0.5.
        Component comp = AddComponent(doc, "U1", 0.5, 0.5);
        AddPinLabel(comp, 1, "10k");
        if (c.withLine) NewLineItem(comp.head, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
        // Margin 6 / 6 = 1 at the sides and the top, 6 / 2 = 3 below: x 10 - 1 to 12 + 1, y 10 - 3
        // to 16 + 1.
        if (c.withText) NewTextItem(comp.head, 1, 0, 0, 2, 6, 0, 10, 10, 0, "T");
        // Preset to -1, so the zeros expected in some cases must have been written.
        Extents answer = {-1, -1, -1, -1};
        EXPECT_EQ(ComponentExtents(comp.item, &answer, c.mode), c.count);
        ExpectExtents(answer, c.answer.minX, c.answer.minY, c.answer.maxX, c.answer.maxY);
        ComponentData d;
        DecodeComponent(&d, comp.item);
        ExpectExtents(Extents{d.x1, d.y1, d.x2, d.y2}, c.stored.minX, c.stored.minY, c.stored.maxX, c.stored.maxY);
    }
}

TEST_F(ExtentsTest, ComponentBoundsNestAndSkipMarkedMembers) {
    Component outer = AddComponent(doc, "U1");
    NewLineItem(outer.head, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    Cell* marked = NewLineItem(outer.head, 1, 0, 0, 0, 50, 50, 60, 60, nullptr);
    marked->tag |= kItemMarkGrabbed;
    Component inner = AddComponent(outer.head, "U2");
    NewPadItem(inner.head, 1, 1, 0, 2, 2, 0, -5, -5, 0, 0, nullptr, nullptr);
    Component empty = AddComponent(outer.head, "U3");   // nothing in it: adds no zeros
    (void)empty;

    Extents e;
    // A nested component counts as one member whatever it holds, and the marked line is left out
    // of both count and bounds.
    EXPECT_EQ(ComponentExtents(outer.item, &e, 0), 3);   // the line and two components
    const double r = std::sqrt(2.0);
    ExpectExtents(e, -5 - r, -5 - r, 1, 1);
    ComponentData d;
    DecodeComponent(&d, inner.item);   // the nested bounds are stored too
    ExpectExtents(Extents{d.x1, d.y1, d.x2, d.y2}, -5 - r, -5 - r, -5 + r, -5 + r);
    // The rectangle is optional; the count is the same without it.
    EXPECT_EQ(ComponentExtents(outer.item, nullptr, 0), 3);

    Cell* line = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(ComponentExtents(line, &e, 0), 0);
    EXPECT_EQ(ComponentExtents(nullptr, &e, 0), 0);
}

TEST_F(ExtentsTest, ComponentBoundsCellsAreAddedBeforeTheName) {
    Component comp = AddComponent(doc, "U9");
    // A header as some readers leave it: only the insertion point.
    FreeChain(comp.header);
    comp.header->link = nullptr;
    Cell* last = AppendDoubles(comp.header, {{kCompX, 1}, {kCompY, 2}});
    StoreCellText(last, "U9");
    NewLineItem(comp.head, 1, 0, 0, 0, 3, 4, 5, 6, nullptr);
    // The header has no cells for the bounds yet, so the call must add them to store its result.
    // They go in ahead of the text cells, which is why the name still reads whole below.
    EXPECT_EQ(ComponentExtents(comp.item, nullptr, 0), 1);
    ComponentData d;
    DecodeComponent(&d, comp.item);
    ExpectExtents(Extents{d.x1, d.y1, d.x2, d.y2}, 3, 4, 5, 6);
    char name[16];
    CopyCellTextRaw(name, sizeof name, d.name);
    EXPECT_STREQ(name, "U9");
}

TEST_F(ExtentsTest, RectanglesFollowItemsAsTheyChange) {
    Component comp = AddComponent(doc, "U1");
    Cell* line = NewLineItem(comp.head, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    Extents e;
    ComponentExtents(comp.item, &e, 0);
    ExpectExtents(e, 0, 0, 1, 1);

    LineCells cells;
    // Gives direct access to the line's cells, so x2 can be changed in place without building the
    // item again.
    IndexLineCells(&cells, line);
    SetCellDouble(cells.x2, 4);   // the line grows
    Cell* text = NewTextItem(comp.head, 1, 0, 0, 0, 1, 0, 0, 10, 0, "AB");
    MeasureTextLength(text);      // no glyphs loaded: length 0
    // Mode 2 takes the text in. With length 0 it still has its margins: x from -1/6, y up to 10 +
    // 1 + 1/6; the longer line supplies the 4.
    ComponentExtents(comp.item, &e, 2);
    ExpectExtents(e, -1.0 / 6, 0, 4, 10 + 1 + 1.0 / 6);
    ExpectExtents(Listed(doc), -1.0 / 6, 0, 4, 10 + 1 + 1.0 / 6);

    // A pad turned a quarter: its decoded sizes swap, its box does not care.
    Cell* pad = NewPadItem(doc, 1, 1, 0, 4, 2, 0, 0, 0, 0.25, 0, nullptr, nullptr);
    // The larger side is 4 before and after the turn, so the half diagonal is 4 / 2 * sqrt(2)
    // either way.
    ExpectExtents(Grown(pad), -2 * std::sqrt(2.0), -2 * std::sqrt(2.0), 2 * std::sqrt(2.0), 2 * std::sqrt(2.0));
}
