// Hit tests: each item kind against points just inside and just outside its
// tolerance, the ends and bodies it reports, the distances it stores, and
// the polygon rules for points on vertices, edges and in notches.
#include "graphic/hittest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

// Builds items cell by cell in an empty document, so that each test knows the exact numbers behind
// an expected code. The items belong to doc, which TearDown closes; tests release nothing
// themselves.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override { doc = NewDocument(); }
    void TearDown() override { CloseDocument(doc); }

    // The bulge cell is added only when it is not 0, so a straight line has none. It goes behind
    // the other numbers.
    Cell* Line(double x1, double y1, double x2, double y2, double width, double bulge = 0.0) {
        Cell* item = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1),
                             {{kLineWidth, width}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
        if (bulge != 0.0) AppendDoubles(LastNumberCell(item), {{kLineBulge, bulge}});
        return item;
    }
    // Start, sweep and rotation are in turns, so a sweep of .25 is a quarter circle.
    Cell* Arc(double cx, double cy, double r, double start, double sweep, double width, double e = 0.0,
              double rotation = 0.0) {
        return AddItem(doc, MakeItemTagWord(kItemArc, 0, 1),
                       {{kArcWidth, width}, {kArcCenterX, cx}, {kArcCenterY, cy}, {kArcRadius, r}, {kArcStart, start},
                        {kArcSweep, sweep}, {kArcEccentricity, e}, {kArcRotation, rotation}});
    }
    // The centre is at the origin, so the test points read as offsets from it. In the type, 1 is
    // the round shape, which becomes an oval when the sizes differ, and 2 the rectangular one;
    // kPadSurface is added to it.
    Cell* Pad(uint8_t type, double sx, double sy, double rotation = 0.0) {
        return AddItem(doc, MakeItemTagWord(kItemPad, type, 1),
                       {{kPadCenterX, 0.0}, {kPadCenterY, 0.0}, {kPadSizeX, sx}, {kPadSizeY, sy},
                        {kPadRotation, rotation}});
    }
    // The insertion point is the origin. The anchor code goes into the first word of the format
    // cell, with 0 for BL and 5 for C.
    Cell* Text(double length, double height, uint32_t anchor, double rotation = 0.0, double arc = 0.0) {
        Cell* item = AddItem(doc, MakeItemTagWord(kItemText, 0, 1),
                             {{kTextHeight, height}, {kTextX, 0.0}, {kTextY, 0.0}, {kTextLength, length},
                              {kTextRotation, rotation}, {kTextArc, arc}});
        ChainAppendValue(LastNumberCell(item), kTextFormat, 0, WordOfInt(anchor), WordOfInt(0));
        StoreCellText(LastNumberCell(item), "label");
        return item;
    }
    // A fill is a Line item whose two end points hold the corners of its bounds and whose vertices
    // follow as further cells. The bounds leave the width out.
    Cell* Fill(std::initializer_list<Point> points, double width = 0.0) {
        // Starts from the reversed extremes so that the first point sets all four values. The
        // lower limit has to be -DBL_MAX, because DBL_MIN is the smallest positive normal number.
        double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
        for (const Point& p : points) {
            x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
        }
        Cell* item = Line(x1, y1, x2, y2, width);
        AddVertices(item, points);
        return item;
    }
    Cell* doc = nullptr;
};

// One test point with its tolerance t and the code the hit test must answer: 0 for a miss,
// otherwise the part that was hit.
struct PointCase {
    const char* name;
    double x, y, t;
    int code;
};

// Takes the hit test as a function of the point and tolerance alone, the item being bound in the
// caller's lambda. EXPECT lets the remaining cases run after a failure, and the case name tells
// them apart.
void ExpectCases(const char* what, const std::function<int(double, double, double)>& test,
                 std::initializer_list<PointCase> cases) {
    for (const PointCase& c : cases) EXPECT_EQ(test(c.x, c.y, c.t), c.code) << what << ": " << c.name;
}

TEST_F(HitTest, StraightLineEndsBodyAndWidth) {
    Cell* line = Line(0, 0, 1, 0, 0.1);
    ExpectCases("line", [&](double x, double y, double t) { return HitLine(line, x, y, t, nullptr); },
                {{"body inside half width + t", 0.5, 0.059, 0.01, 3},
                 {"body just outside", 0.5, 0.0601, 0.01, 0},
                 {"first end", 0.0, 0.02, 0.01, 1},
                 {"beyond the first end", -0.05, 0.0, 0.01, 1},
                 {"second end", 1.0, 0.0, 0.01, 2},
                 {"beyond the second end, outside", 1.07, 0.0, 0.01, 0}});
    double d = 0;
    EXPECT_EQ(HitLine(line, 0.5, 1.0, 0.01, &d), 0);
    EXPECT_DOUBLE_EQ(d, 1.0);   // the distance is stored on a miss too
    // The stored value is the square of the distance: .03 off the line gives .0009. Callers that
    // compare distances must compare squares.
    EXPECT_EQ(HitLine(line, 0.5, 0.03, 0.01, &d), 3);
    EXPECT_NEAR(d, 0.0009, 1e-12);
}

// An end is part of the segment, so on an end both distances are equal; the end must win, or code
// 3 would hide it. When the two ends coincide, the first is reported.
TEST_F(HitTest, LineEqualDistancesPreferTheEndsAndTheFirst) {
    Cell* dot = Line(2, 2, 2, 2, 0.1);   // both ends on one point
    EXPECT_EQ(HitLine(dot, 2.0, 2.01, 0.01, nullptr), 1);
    Cell* line = Line(0, 0, 1, 0, 0.1);
    EXPECT_EQ(HitLine(line, 1.0, 0.0, 0.0, nullptr), 2);   // on the end: the segment distance equals it
}

TEST_F(HitTest, BulgedLineIsItsArcWithEndsTheRightWayRound) {
    // Bulge 0.5 from (-1, 0) to (1, 0): the lower half circle about (0, 0).
    for (double bulge : {0.5, 1.5}) {
        // The arc runs from (-1,0), at half a turn, through (0,-1) at three quarters to (1,0). A
        // bulge of 1.5 must give the same answers as .5.
        Cell* line = Line(-1, 0, 1, 0, 0.0, bulge);
        ExpectCases("bulge", [&](double x, double y, double t) { return HitLine(line, x, y, t, nullptr); },
                    {{"bottom of the arc", 0.0, -1.0, 0.01, 3},
                     {"top: not on it", 0.0, 1.0, 0.01, 0},
                     {"first end", -1.0, 0.001, 0.01, 1},
                     {"second end", 1.0, 0.001, 0.01, 2}});
    }
    // A negative bulge runs the other way: the upper half; ends still named
    // from the line's own first and second points.
    Cell* line = Line(-1, 0, 1, 0, 0.0, -0.5);
    ExpectCases("negative bulge", [&](double x, double y, double t) { return HitLine(line, x, y, t, nullptr); },
                {{"top", 0.0, 1.0, 0.01, 3},
                 {"bottom", 0.0, -1.0, 0.01, 0},
                 {"first end", -1.0, 0.001, 0.01, 1},
                 {"second end", 1.0, 0.001, 0.01, 2}});
}

// An item with vertices is an outline, not a track. The point lies exactly on a stored end and on
// a vertex, and both line tests still answer 0.
TEST_F(HitTest, LineTestsRefuseOutlines) {
    Cell* fill = Fill({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(HitLine(fill, 0.0, 0.0, 0.1, nullptr), 0);
    EXPECT_EQ(LineEndNearPoint(fill, 0.0, 0.0, 0.1, nullptr, nullptr), 0);
}

// The quarter circle goes from (1,0) to (0,1). The last case lies exactly t from the start: the
// end test needs less than t, and the point's angle is just below 0, outside the sweep, so neither
// end nor curve is hit.
TEST_F(HitTest, ArcEndsCurveAndFullCircle) {
    Cell* arc = Arc(0, 0, 1, 0, 0.25, 0.0);
    ExpectCases("arc", [&](double x, double y, double t) { return HitArc(arc, x, y, t, nullptr); },
                {{"start", 1.0, 0.005, 0.01, 1},
                 {"end", 0.0, 1.0, 0.01, 2},
                 {"middle", std::sqrt(0.5), std::sqrt(0.5), 0.01, 3},
                 {"outside the sweep", -1.0, 0.0, 0.01, 0},
                 {"outside radially", std::sqrt(0.5) * 1.02, std::sqrt(0.5) * 1.02, 0.01, 0},
                 {"exactly h from the start: angular test", 1.0, -0.01, 0.01, 0}});
    // HitLine passes an Arc on.
    EXPECT_EQ(HitLine(arc, 0.0, 1.0, 0.01, nullptr), 2);

    // The same circle and the same point give 3 through HitArc but 1 through HitArcData, so the
    // rule that a full circle has no ends applies to the item and not to its decoded data.
    Cell* circle = Arc(0, 0, 1, 0, 1.0, 0.0);
    EXPECT_EQ(HitArc(circle, 1.0, 0.0, 0.01, nullptr), 3);   // no ends on a full circle
    ArcData decoded;
    DecodeArc(&decoded, circle);
    EXPECT_EQ(HitArcData(&decoded, 1.0, 0.0, 0.01, nullptr), 1);   // a decoded sweep of 1 has its ends
    // A sweep of 0 is treated like the full circle: the point at .3 turn, where the arc starts, is
    // reported as the curve and not as an end.
    Cell* zero = Arc(0, 0, 1, 0.3, 0.0, 0.0);
    EXPECT_EQ(HitArc(zero, std::cos(kTwoPi * 0.3), std::sin(kTwoPi * 0.3), 0.01, nullptr), 3);
}

TEST_F(HitTest, EllipseArcIsTestedInItsOwnFrame) {
    // Radius 1, half as high, turned a quarter: it reaches y = 1 and x = 0.5.
    Cell* arc = Arc(0, 0, 1, 0, 1.0, 0.0, 0.5, 0.25);
    // The quarter turn lays the long axis along y. Tested without turning the point into the
    // ellipse's frame, (0,1) would miss and (1,0) would hit, the reverse of what is expected.
    EXPECT_EQ(HitArc(arc, 0.0, 1.0, 0.01, nullptr), 3);
    EXPECT_EQ(HitArc(arc, 0.5, 0.0, 0.01, nullptr), 3);
    EXPECT_EQ(HitArc(arc, 1.0, 0.0, 0.01, nullptr), 0);
}

// The radius grows evenly from 1 to 2 over half a turn, so at a quarter turn it is 1 + .25/.5 =
// 1.5. The end lies at (-2,0), and (0,-1.5) is at three quarters of a turn, past the end angle.
TEST_F(HitTest, SpiralEndsAndRadius) {
    Cell* spiral = AddItem(doc, MakeItemTagWord(kItemSpiral, 0, 1),
                           {{kSpiralWidth, 0.0}, {kSpiralCenterX, 0.0}, {kSpiralCenterY, 0.0}, {kSpiralRadius1, 1.0},
                            {kSpiralRadius2, 2.0}, {kSpiralAngle1, 0.0}, {kSpiralAngle2, 0.5}});
    ExpectCases("spiral", [&](double x, double y, double t) { return HitSpiral(spiral, x, y, t, nullptr); },
                {{"start", 1.0, 0.005, 0.01, 1},
                 {"end", -2.0, 0.005, 0.01, 2},
                 {"radius 1.5 at a quarter turn", 0.0, 1.5, 0.01, 3},
                 {"off the radius", 0.0, 1.52, 0.01, 0},
                 {"beyond the end angle", 0.0, -1.5, 0.01, 0}});
}

// The point (.04,.04) is .0566 from the centre: outside the round pad's radius of .05, but inside
// the square's half size of .05. It tells the two shapes apart.
TEST_F(HitTest, PadShapes) {
    Cell* round = Pad(1, 0.1, 0.1);
    Cell* square = Pad(kPadSurface | 2, 0.1, 0.1);
    Cell* turned = Pad(kPadSurface | 2, 0.2, 0.1, 0.25);
    Cell* turned3 = Pad(kPadSurface | 2, 0.2, 0.1, 0.75);
    // The oval has end circles of radius .05 about (-.05,0) and (.05,0). The point (.09,.04) is
    // .0566 from the right one and misses, while (.05,.045) is within the radius and hits.
    Cell* oval = Pad(1, 0.2, 0.1);
    struct {
        const char* name;
        Cell* pad;
        double x, y, t;
        int code;
    } cases[] = {
        {"round edge inside", round, 0.049, 0, 0.0005, 1},
        {"round corner region", round, 0.04, 0.04, 0.001, 0},
        {"square corner region", square, 0.04, 0.04, 0.001, 1},
        {"square just outside", square, 0.051, 0, 0.0005, 0},
        {"quarter turn: long side vertical", turned, 0, 0.09, 0.001, 1},
        {"quarter turn: short side horizontal", turned, 0.09, 0, 0.001, 0},
        {"0.75 turn as a quarter", turned3, 0, 0.09, 0.001, 1},
        {"0.75 turn short side", turned3, 0.09, 0, 0.001, 0},
        {"oval along its axis", oval, 0.09, 0, 0.001, 1},
        {"oval round end corner", oval, 0.09, 0.04, 0.001, 0},
        {"oval side", oval, 0.05, 0.045, 0.001, 1},
        {"centre only: inside |t|", oval, 0.009, 0, -0.01, 1},
        {"centre only: shape ignored", oval, 0.011, 0, -0.01, 0},
    };
    // A negative t asks for the centre alone: the point must lie within |t| of it. With -.01, .009
    // hits and .011 misses, although both are well inside the oval.
    for (const auto& c : cases) EXPECT_EQ(HitPad(c.pad, c.x, c.y, c.t, nullptr), c.code) << c.name;
    double d = 0;
    EXPECT_EQ(HitPad(round, 0.03, 0.04, 0.001, &d), 1);
    // Again a square, measured to the centre and not to the edge: .03 and .04 give .0009 + .0016 =
    // .0025.
    EXPECT_NEAR(d, 0.0025, 1e-12);
    EXPECT_EQ(HitPad(round, 0.003, 0.004, -0.01, &d), 1);
    EXPECT_EQ(d, DBL_MAX);   // centre tests store no distance
}

// The box is .5 long and .1 high, placed by the anchor and widened by the tolerance of .005.
// Centred, it reaches .25 to the right, so .26 misses; turned a quarter, its height extends
// towards negative x.
TEST_F(HitTest, TextBoxesByAnchorRotationAndArc) {
    Cell* plain = Text(0.5, 0.1, 0);          // BL
    Cell* centred = Text(0.5, 0.1, 5);        // C
    Cell* turned = Text(0.5, 0.1, 0, 0.25);
    // A circle of radius 1 is about 6.28 round, less than the length of 10, so the text goes all
    // the way round. The hit at 1.05 from the centre lies within its height of .1, and .5 is far
    // inside the ring.
    Cell* ring = Text(10.0, 0.1, 0, 0.0, 1.0);
    Cell* twoLines = Text(0.5, 0.1, 0);
    // The value of the length cell makes the text two lines long here; the added line hangs below
    // the first, so the box grows downwards only.
    FindSubCell(twoLines, kTextLength)->value = 1;
    struct {
        const char* name;
        Cell* text;
        double x, y;
        int code;
    } cases[] = {
        {"inside", plain, 0.25, 0.05, 1},
        {"above the height", plain, 0.25, 0.11, 0},
        {"left of the start", plain, -0.01, 0.05, 0},
        {"below the line", plain, 0.25, -0.02, 0},
        {"centred: left half", centred, -0.2, -0.04, 1},
        {"centred: past the right", centred, 0.26, 0, 0},
        {"turned: along y", turned, -0.05, 0.25, 1},
        {"turned: along x", turned, 0.25, 0.05, 0},
        {"second line below", twoLines, 0.25, -0.12, 1},
        {"below the second line", twoLines, 0.25, -0.16, 0},
        {"ring of a text longer than its circle", ring, 0.0, -1.05, 1},
        {"inside the ring", ring, 0.0, -0.5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HitText(c.text, c.x, c.y, 0.005, nullptr), c.code) << c.name;
    double d = 0;
    EXPECT_EQ(HitText(plain, 0.3, 0.04, 0.005, &d), 1);
    // The squared distance goes to the insertion point, not to the edge of the box: .3 squared
    // plus .04 squared.
    EXPECT_NEAR(d, 0.09 + 0.0016, 1e-12);
}

TEST_F(HitTest, PixelArrayByPixelCentresAndAnchor) {
    // Eleven columns and six rows at .1 put the pixel centres from (1,1) to (2,1.5). Half a pixel
    // is added on each side, so x runs from .95 to 2.05: .951 hits, .949 only with t = .002.
    Cell* bl = AddPixelArray(doc, 11, 6, 0, 1.0, 1.0, 0.1);   // centres span 1 by 0.5
    Cell* tr = AddPixelArray(doc, 11, 6, 2 | 8, 1.0, 1.0, 0.1);
    ExpectCases("BL", [&](double x, double y, double t) { return HitPixelArray(bl, x, y, t, nullptr); },
                {{"left pixel edge", 0.951, 1.0, 0.0, 1},
                 {"beyond half a pixel", 0.949, 1.0, 0.0, 0},
                 {"beyond, within t", 0.949, 1.0, 0.002, 1},
                 {"top right", 2.04, 1.54, 0.0, 1},
                 {"past the right", 2.06, 1.0, 0.0, 0}});
    // Anchored at the top right, the same array lies to the left of and below its position, with
    // centres from (0,.5) to (1,1). So (.5,.8) hits and (1.5,1.2), which the other array would
    // cover, does not.
    EXPECT_EQ(HitPixelArray(tr, 0.5, 0.8, 0.0, nullptr), 1);
    EXPECT_EQ(HitPixelArray(tr, 1.5, 1.2, 0.0, nullptr), 0);
    double d = 0;
    EXPECT_EQ(HitPixelArray(tr, 0.5, 1.0, 0.0, &d), 1);
    EXPECT_NEAR(d, 0.25, 1e-12);   // to the stored position, not the anchored corner
    EXPECT_EQ(HitPixelArray(nullptr, 0, 0, 1, nullptr), 0);
}

// The bounds are shrunk by t, not widened: with the right edge at 1 and t = .01, x = .995 misses.
// The stored distance is the square of that to (.5,.5), for example .1 squared = .01.
TEST_F(HitTest, ComponentInsideItsBoundsOnly) {
    Component c = AddComponent(doc, "U1", 0.5, 0.5);
    FindSubCell(c.header, kCompX2)->a.d = 1.0;
    FindSubCell(c.header, kCompY2)->a.d = 1.0;
    double d = 0;
    EXPECT_EQ(HitComponent(c.item, 0.5, 0.6, 0.01, &d), 3);
    EXPECT_NEAR(d, 0.01, 1e-12);
    EXPECT_EQ(HitComponent(c.item, 0.995, 0.5, 0.01, &d), 0);   // within t of its edge
    EXPECT_NEAR(d, 0.245025, 1e-12);                             // stored on a miss too
    c.item->tag |= 0x10;
    EXPECT_EQ(HitComponent(c.item, 0.5, 0.5, 0.01, nullptr), 0);   // highlighted: never hit
}

// Each point's answer depends on t. With 0 it is only inside or outside; with a reach, the outline
// is tested as well and the code names the vertex or side that was hit.
TEST_F(HitTest, PolygonOnVerticesEdgesAndInside) {
    Cell* square = Fill({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Seen along a row to the right, a point on the left edge still has the right edge ahead of it
    // and counts as inside. A point on the right edge has nothing strictly to its right and counts
    // as outside, so the two edges differ.
    ExpectCases("square t=0", [&](double x, double y, double t) { return HitFill(square, x, y, t); },
                {{"inside", 0.5, 0.5, 0, 3},
                 {"on a vertex", 1.0, 1.0, 0, 3},
                 {"on the bottom edge", 0.5, 0.0, 0, 3},
                 {"on the left edge", 0.0, 0.5, 0, 3},
                 {"on the right edge", 1.0, 0.5, 0, 0},
                 {"outside", 1.5, 0.5, 0, 0}});
    // The upper 16 bits hold the index and the lower ones the part: 1 a vertex, 2 a side. A side
    // is numbered by the vertex it ends at, so side 1 runs from vertex 0 to vertex 1, and the
    // closing side of four vertices is 4.
    ExpectCases("square t", [&](double x, double y, double t) { return HitFill(square, x, y, t); },
                {{"vertex 0", 0.005, 0.0, 0.01, 1},
                 {"vertex 1", 1.005, 0.0, 0.01, (1 << 16) + 1},
                 {"edge 1", 0.5, 0.005, 0.01, (1 << 16) + 2},
                 {"closing edge 4", 0.005, 0.5, 0.01, (4 << 16) + 2},
                 {"inside, far from the outline", 0.5, 0.5, 0.01, 3},
                 {"outside the bounds by more than t", 1.02, 0.5, 0.01, 0}});
    // A U: the notch between the arms is outside.
    Cell* u = Fill({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_EQ(HitFill(u, 1.5, 1.5, 0), 0);
    EXPECT_EQ(HitFill(u, 0.5, 1.5, 0), 3);
    EXPECT_EQ(HitFill(u, 1.5, 0.5, 0), 3);
    // A diamond: the row of its lowest vertex beside it is outside.
    Cell* diamond = Fill({{1, 0}, {2, 1}, {1, 2}, {0, 1}});
    EXPECT_EQ(HitFill(diamond, 0.5, 1.0, 0), 3);
    // Both sides that meet at (1,0) have their lower end there. Each counts as crossed, which
    // makes two, an even number, so the point beside the vertex is outside.
    EXPECT_EQ(HitPolygon(FirstFillVertex(diamond), 0.2, 0.0, 0), 0);
    EXPECT_EQ(HitFill(Line(0, 0, 1, 1, 0), 0.5, 0.5, 0), 0);   // a Line has no outline
}

// A fill's outline read once answers every test as the fill's cells do:
// on vertices, on edges, on the lowest row, inside and out, with and
// without a reach, and a wide fill's bounds grown by half its width.
TEST_F(HitTest, AFillOutlineReadOnceAnswersAsTheFill) {
    // The shapes differ in what they exercise: upright sides, a notch, a width that enlarges the
    // bounds, slanted sides, and an item with no vertices at all.
    Cell* shapes[] = {
        Fill({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
        Fill({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}),
        Fill({{1, 0}, {2, 1}, {1, 2}, {0, 1}}, 0.1),
        Fill({{0, 0}, {3, 0.5}, {0.5, 0.75}, {2.5, 2.75}, {0.25, 3}}),
        Line(0, 0, 1, 1, 0),   // no outline: a miss both ways
    };
    int tested = 0, hits = 0;
    for (Cell* item : shapes) {
        FillOutline outline;
        ReadFillOutline(item, &outline);
        for (double t : {0.0, 0.01, 0.3})
            for (double x = -0.5; x <= 3.5; x += 0.125)
                for (double y = -0.5; y <= 3.5; y += 0.125)
                    for (double nudge : {0.0, 1e-9, 0.0371}) {
                        // The cell based test supplies the expected code. Steps of .125 are exact
                        // in binary, so many points fall exactly on vertices and sides; the nudge
                        // of 1e-9 puts them just beside, and .0371 well off the lattice.
                        int expected = HitFill(item, x + nudge, y - nudge, t);
                        ASSERT_EQ(HitFillOutline(outline, x + nudge, y - nudge, t), expected)
                            << x + nudge << "," << y - nudge << " t " << t;
                        tested++;
                        hits += expected != 0;
                    }
    }
    // Two tests that both answered 0 everywhere would agree as well. At least a tenth of the
    // points must hit for the comparison to mean something.
    EXPECT_GT(hits, tested / 10);
}

// A large outline is read with a grid of its sides; through it, every test
// still answers exactly what the cells answer, the code of the first vertex
// or side within reach included: on a wavy ring with a deep notch and a
// spike whose long sides cross many cells, a side along the lowest row, a repeated vertex,
// and points on vertices, on sides, on cell borders and far outside.
TEST_F(HitTest, ALargeOutlineReadOnceAnswersAsTheFill) {
    // The ring has 400 points at a radius between .9 and 1.1 about (2,2). The extra points are put
    // in at chosen steps, so they become part of the one outline and do not form outlines of their
    // own.
    std::vector<Point> points;
    for (int i = 0; i < 400; i++) {
        double a = 2 * M_PI * i / 400, r = 1.0 + 0.1 * std::sin(7 * a);
        points.push_back({2.0 + r * std::cos(a), 2.0 + r * std::sin(a)});
        // Two equal vertices in a row make a side of length zero, which must neither upset the
        // crossing count nor shift the numbers of the vertices after it.
        if (i == 100) points.push_back(points.back());                             // a vertex twice
        if (i == 200) points.insert(points.end(), {{1.9, 1.5}, {3.9, 1.5}, {3.9, 1.45}, {0.5, 1.45}});   // a notch
        if (i == 300) points.insert(points.end(), {{3.9, 3.1}, {0.5, 0.5}});   // sides across the whole box
    }
    points.insert(points.end(), {{2.5, 0.5}, {1.5, 0.5}});   // along the lowest row
    // The line's ends must hold the extremes of all the points, spike included: x from .5 to 3.9
    // and y from .5 to 3.1. Points added above need these numbers adjusted if they reach further.
    Cell* fill = Line(0.5, 0.5, 3.9, 3.1, 0.02);
    Cell* last = LastNumberCell(fill);
    // Each call continues from the cell the previous one returned, so the vertices stay in order
    // and x comes before y in each pair.
    for (const Point& p : points) last = AppendDoubles(last, {{kLineVertexX, p.x}, {kLineVertexY, p.y}});
    FillOutline outline;
    ReadFillOutline(fill, &outline);
    ASSERT_GT(outline.grid.columns, 1);   // the sides are read through a grid
    // Sides that cross much of the box are kept in a list of their own. Without one in the shape,
    // the loop below would not exercise that list.
    ASSERT_FALSE(outline.grid.longSides.empty());
    // The probes start with every vertex and the middle of every seventh side, where the vertex
    // and side codes are most easily confused. Regular lattices over and around the box follow.
    std::vector<Point> probes(points.begin(), points.end());
    for (size_t i = 0; i + 1 < points.size(); i += 7)
        probes.push_back({(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2});
    for (double x = 0.0; x <= 4.5; x += 0.0625)
        for (double y = 0.0; y <= 4.0; y += 0.0625) probes.push_back({x, y});
    for (double x = 0.0; x <= 4.5; x += 0.1) probes.push_back({x, 0.5});
    // The first x is the border between two grid columns, three cells from the origin. A point
    // there could be looked up on either side, so it is probed closely along the whole height.
    for (double x : {outline.grid.originX + 3 * outline.grid.cellSize, outline.grid.originX + 0.5})
        for (double y = 0.0; y <= 4.0; y += 0.01) probes.push_back({x, y});
    // Coordinates this large do not fit an integer cell index, so they have to be ruled out before
    // any index is computed from them.
    probes.push_back({1e300, 2.0});
    probes.push_back({2.0, -1e300});
    int hits = 0, codes = 0;
    for (double t : {0.0, 0.001, 0.05, 0.4})
        for (const Point& p : probes)
            for (double nudge : {0.0, 1e-12}) {
                int expected = HitFill(fill, p.x + nudge, p.y, t);
                ASSERT_EQ(HitFillOutline(outline, p.x + nudge, p.y, t), expected) << p.x + nudge << "," << p.y << " t " << t;
                hits += expected != 0;
                // Counts the answers that name a vertex or side, apart from plain body hits. The
                // two limits below make sure that both sorts of answer occurred often.
                codes += expected != 0 && expected != kHitBody;
            }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(codes, 500);
}

// The answers are 0 for no crossing, 1 for an edge crossed to the right of the point, and 2 for a
// point on the edge. The lower end belongs to an edge and the upper end does not, so a vertex
// where an outline passes upwards is counted once, not twice.
TEST_F(HitTest, EdgeCrossingRules) {
    struct {
        const char* name;
        double x1, y1, x2, y2, x, y;
        int code;
    } cases[] = {
        {"below the edge", 0, 0, 0, 1, -1, -0.5, 0},
        {"through the lower end, on it", 0, 0, 1, 1, 0, 0, 2},
        {"through the lower end, beside it", 0, 0, 1, 1, -1, 0, 1},
        {"horizontal, between its ends", 0, 0, 2, 0, 1, 0, 2},
        {"horizontal, beside it", 0, 0, 2, 0, 3, 0, 0},
        {"through the upper end, on it", 0, 0, 1, 1, 1, 1, 2},
        {"through the upper end, beside it", 0, 0, 1, 1, 0, 1, 0},
        {"strictly between", 0, 0, 1, 1, 5, 0.5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolygonEdgeCrossing(c.x1, c.y1, c.x2, c.y2, c.x, c.y), c.code) << c.name;
    double cx = 0;
    // The edge from (0,0) to (2,2) meets the row y = 1 at x = 1, which is stored. From x = .5 that
    // lies to the right; from x = 1 it does not.
    EXPECT_EQ(EdgeCrossingX(0, 0, 2, 2, 0.5, 1, &cx), 1);
    EXPECT_DOUBLE_EQ(cx, 1.0);
    EXPECT_EQ(EdgeCrossingX(0, 0, 2, 2, 1.0, 1, &cx), 0);   // strictly right only
}

// The two outputs receive the other end, not the one that was found: near the first end they get x
// = 1, near the second x = 0. The reach is .01 plus half the width of .2, so .1 away is still
// near.
TEST_F(HitTest, LineEndNearPointByRadius) {
    Cell* line = Line(0, 0, 1, 0, 0.2);
    double ox = -9, oy = -9;
    EXPECT_EQ(LineEndNearPoint(line, 0.1, 0, 0.01, &ox, &oy), 1);   // the width widens the radius
    EXPECT_DOUBLE_EQ(ox, 1.0);
    EXPECT_EQ(LineEndNearPoint(line, 0.1, 0, -0.01, &ox, &oy), 0);   // a negative radius ignores it
    // Reset so that the check below cannot be met by a value left from an earlier call.
    ox = -9;
    EXPECT_EQ(LineEndNearPoint(line, 0.995, 0, -0.01, &ox, &oy), 2);
    EXPECT_DOUBLE_EQ(ox, 0.0);
    Cell* dot = Line(3, 3, 3, 3, 0);
    // With both ends on one point this answers the second, where HitLine answers the first.
    EXPECT_EQ(LineEndNearPoint(dot, 3, 3, -0.01, &ox, &oy), 2);   // equal distances: the second
}

// Whatever the item, point and tolerance, the hit box may call a point a
// miss only where the item's own test misses too: the pickers trust it to
// pass items by without testing them.
TEST_F(HitTest, HitBoxNeverMissesAHit) {
    // The items cover slanted, level and upright tracks and turned pads, whose boxes must hold the
    // turned corners. One pad has a negative size, for which the box must still not rule out a
    // hit.
    struct {
        const char* name;
        Cell* item;
    } items[] = {
        {"thin track", Line(-0.1, -0.05, 0.1, 0.05, 0.0)},
        {"wide track", Line(-0.1, 0.0, 0.1, 0.0, 0.06)},
        {"vertical track", Line(0.0, -0.1, 0.0, 0.1, 0.02)},
        {"round pad", Pad(1, 0.1, 0.1)},
        {"turned rectangle", Pad(kPadSurface | 2, 0.2, 0.1, 0.125)},
        {"turned oval", Pad(1, 0.2, 0.06, 0.3)},
        {"negative size", Pad(kPadSurface | 2, -0.2, 0.1, 0.1)},
    };
    // The negative values exercise the pads' centre test, in which the reach is |t| and the shape
    // plays no part.
    const double tolerances[] = {0.0, 0.001, 0.02, -0.01, -0.05};
    for (const auto& c : items) {
        HitBox box;
        ASSERT_EQ(ItemHitBox(c.item, &box), 1) << c.name;
        bool pad = ItemKind(c.item) == kItemPad;
        int misses = 0;
        for (double t : tolerances)
            for (int i = -40; i <= 40; i++)
                for (int j = -40; j <= 40; j++) {
                    double x = i * 0.005, y = j * 0.005;
                    // Only one direction is promised. Where the box does not report a miss, the
                    // item may still be missed, so those points are skipped.
                    if (!HitBoxMisses(&box, x, y, t)) continue;
                    misses++;
                    int code = pad ? HitPad(c.item, x, y, t, nullptr) : HitLine(c.item, x, y, t, nullptr);
                    ASSERT_EQ(code, kHitMiss) << c.name << " at " << x << ", " << y << " t " << t;
                }
        // A box that never reported a miss would pass the loop without a single comparison, so
        // each item must have had some points ruled out.
        EXPECT_GT(misses, 0) << c.name << ": the box should rule some points out";
    }
}

// An answer of 0 means that there is no box to go by, not that the item is missed; such items need
// their own hit test.
TEST_F(HitTest, HitBoxOnlyForWhatItCanBound) {
    HitBox box;
    EXPECT_EQ(ItemHitBox(Line(-1, 0, 1, 0, 0.01, 0.25), &box), 0);   // bulged: its arc leaves the ends' box
    EXPECT_EQ(ItemHitBox(Fill({{0, 0}, {1, 0}, {0, 1}}), &box), 0);
    EXPECT_EQ(ItemHitBox(Arc(0, 0, 1, 0, 0.5, 0.01), &box), 0);
    EXPECT_EQ(ItemHitBox(Text(1, 0.1, 0), &box), 0);
    EXPECT_EQ(ItemHitBox(nullptr, &box), 0);
}

}  // namespace
