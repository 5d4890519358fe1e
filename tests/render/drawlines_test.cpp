// The painters of lines, tracks, arcs and spirals: point marks, the width
// modes of a track as exact pixel rows, styled lines as pieces, arcs on the
// integer and polyline paths, spirals, items far off and huge (nothing
// drawn outside the client area; under the sanitizers also nothing read or
// written out of bounds), and golden pictures of every kind with its styles
// and modes.
#include "render/drawlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/fonttable.h"
#include "core/textchain.h"
#include "render/strokefont.h"
#include "tests/render/painter_fixture.h"

namespace {

using DrawLinesTest = PainterTest;

}  // namespace

// ---- The part of a segment inside a box

TEST(SegmentSpanInBox, CutsTheSegmentAtTheSidesItCrosses) {
    const PixelBox box = {0, 0, 100, 50};
    struct Case { const char* name; double x1, y1, x2, y2; bool inside; double t0, t1; };
    const Case cases[] = {
        {"wholly inside", 10, 10, 90, 40, true, 0, 1},
        {"across from left to right", -100, 25, 200, 25, true, 1.0 / 3, 2.0 / 3},
        {"backwards across", 200, 25, -100, 25, true, 1.0 / 3, 2.0 / 3},
        {"down through the top only", 50, -50, 50, 25, true, 2.0 / 3, 1},
        {"on the edge", 0, 0, 100, 0, true, 0, 1},
        {"a point inside", 5, 5, 5, 5, true, 0, 1},
        {"beside, parallel to a side", -10, 0, -10, 50, false, 0, 0},
        {"a point outside", 105, 5, 105, 5, false, 0, 0},
        {"passing the corner", -20, 5, 5, -20, false, 0, 0},
        {"short of the box", -50, 25, -1, 25, false, 0, 0},
    };
    for (const Case& c : cases) {
        double t0 = -1, t1 = -1;
        ASSERT_EQ(SegmentSpanInBox(c.x1, c.y1, c.x2, c.y2, box, &t0, &t1), c.inside) << c.name;
        if (!c.inside) continue;
        EXPECT_NEAR(t0, c.t0, 1e-12) << c.name;
        EXPECT_NEAR(t1, c.t1, 1e-12) << c.name;
    }
}

// ---- Point marks

TEST_F(DrawLinesTest, PointMarkIsAnXOfTheAttentionColour) {
    window->Zoom = 200.0;   // pen 2 (drawn 3 wide), half size 5
    ASSERT_EQ(DrawPointMark(window, WX(50), WY(40)), 1);
    // Both strokes run corner to corner through the centre.
    for (int k = -5; k <= 5; k++) {
        EXPECT_EQ(At(50 + k, 40 + k), kMark) << k;
        EXPECT_EQ(At(50 + k, 40 - k), kMark) << k;
    }
    PixelRect box = InkBox();
    EXPECT_GE(box.left, 50 - 7);
    EXPECT_LE(box.right, 50 + 7);
    EXPECT_GE(box.top, 40 - 7);
    EXPECT_LE(box.bottom, 40 + 7);
    EXPECT_FALSE(Set(50, 40 - 4 + 0) && Set(50 + 3, 40) && Set(50, 40 + 3)) << "an X, not a blob";
    // Mirror symmetric both ways.
    for (int dy = -7; dy <= 7; dy++)
        for (int dx = -7; dx <= 7; dx++) ASSERT_EQ(Set(50 + dx, 40 + dy), Set(50 - dx, 40 + dy)) << dx << "," << dy;
}

TEST_F(DrawLinesTest, PointMarkSizesFollowTheZoom) {
    const struct {
        double zoom;
        int half;   // the reach of the strokes from the centre
    } cases[] = {{10.0, 0}, {40.0, 1}, {100.0, 2}, {400.0, 10}};
    for (const auto& c : cases) {
        Clear();
        window->Zoom = c.zoom;
        ASSERT_EQ(DrawPointMark(window, WX(80), WY(60)), 1) << c.zoom;
        EXPECT_TRUE(Set(80, 60)) << c.zoom;
        EXPECT_TRUE(Set(80 - c.half, 60 - c.half)) << c.zoom;
        EXPECT_TRUE(Set(80 + c.half, 60 + c.half)) << c.zoom;
        EXPECT_FALSE(Set(80 + c.half + 1 + int(c.zoom * 0.01), 60 + c.half + 1 + int(c.zoom * 0.01))) << c.zoom;
    }
}

TEST_F(DrawLinesTest, PointMarkOutsideOrAbsurdIsRejectedSafely) {
    window->Zoom = 100.0;
    EXPECT_EQ(DrawPointMark(window, WX(-20), WY(60)), 0);
    EXPECT_EQ(DrawPointMark(window, WX(60), WY(200)), 0);
    EXPECT_EQ(DrawPointMark(window, 1e300, 5), 0);
    EXPECT_EQ(DrawPointMark(window, std::numeric_limits<double>::quiet_NaN(), 5), 0);
    EXPECT_EQ(CountSet(), 0);
    // Partly visible: drawn, clipped.
    EXPECT_EQ(DrawPointMark(window, WX(-1), WY(0)), 1);
    EXPECT_TRUE(Set(0, 0));
    // A zoom so large that the mark covers everything many times over.
    Clear();
    window->Zoom = 1e12;
    EXPECT_EQ(DrawPointMark(window, 0.5e-10, 0.5e-10), 1);
}

// ---- Tracks and lines

namespace {

class TrackTest : public PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        window->Zoom = 8.0;   // world = pixels / 8, exact
    }
    // A line between two pixel places with a pen of `pen` pixels.
    LineData Line(double c1, double r1, double c2, double r2, double pen, int style = 0) const {
        LineData l{};
        l.kind = 1;
        l.flags = uint8_t(style);
        l.colour = int32_t(kInk);
        l.x1 = WX(c1);
        l.y1 = WY(r1);
        l.x2 = WX(c2);
        l.y2 = WY(r2);
        l.width = pen / window->Zoom;
        return l;
    }
    // The set rows of column c, as a text of '#' and '.' from row a to b.
    std::string Column(int c, int a, int b) const {
        std::string s;
        for (int y = a; y <= b; y++) s += Set(c, y) ? '#' : '.';
        return s;
    }
    // Number of separate runs of set pixels on a row.
    int Runs(int y) const {
        int runs = 0;
        for (int x = 0; x < kWidth; x++)
            if (Set(x, y) && (x == 0 || !Set(x - 1, y))) runs++;
        return runs;
    }
};

}  // namespace

TEST_F(TrackTest, WidthModesAcrossAHorizontalTrack) {
    // A track along row 10 from column 20 to 60; column 40 read from row 2
    // to row 18.
    const struct {
        const char* name;
        uint8_t flags;
        double pen;
        const char* column;
    } cases[] = {
        {"centre line", 0, 9, "........#........"},
        {"solid width 5 fills rows 8 to 12", 3, 5, "......#####......"},
        {"solid width 5.7 is still 5", 3, 5.7, "......#####......"},
        {"solid width 5.75 rounds up to 6, drawn 7", 3, 5.75, ".....#######....."},
        {"outline of 9: edges at 4", 1, 9, "....#.......#...."},
        {"outline of 1 is the centre line", 1, 1, "........#........"},
        {"outline of 0 is the centre line", 1, 0, "........#........"},
        {"concentric 9: 4, 2 and the centre", 2, 9, "....#.#.#.#.#...."},
        {"concentric 12: 6, 4, 2 and the centre", 2, 12, "..#.#.#.#.#.#.#.."},
        {"solid width 0 is one pixel", 3, 0, "........#........"},
        {"negative width is one pixel", 3, -7, "........#........"},
    };
    for (const auto& c : cases) {
        Clear();
        LineData l = Line(20, 10, 60, 10, c.pen);
        ASSERT_EQ(DrawTrackSegment(window, &l, c.flags), 1) << c.name;
        EXPECT_EQ(Column(40, 2, 18), c.column) << c.name;
    }
}

namespace {

// Outline flags with the end-cap bits, and the caps they leave: 0x40 takes
// the start's cap away, 0x80 the end's. Tracks and arcs keep the same rule.
struct CapCase {
    uint8_t flags;
    bool startCap, endCap;
};
const CapCase kCapCases[] = {{1, true, true}, {0x41, false, true}, {0x81, true, false}, {0xC1, false, false}};

}  // namespace

TEST_F(TrackTest, OutlineCapsFollowTheirFlags) {
    for (const CapCase& c : kCapCases) {
        Clear();
        LineData l = Line(20, 30, 60, 30, 9);
        DrawTrackSegment(window, &l, c.flags);
        // A cap reaches 4 pixels beyond its end on the centre row.
        EXPECT_EQ(Set(16, 30), c.startCap) << int(c.flags);
        EXPECT_EQ(Set(64, 30), c.endCap) << int(c.flags);
        EXPECT_FALSE(Set(40, 30)) << "hollow";
    }
}

TEST_F(TrackTest, VerticalAndDiagonalOutlinesAreParallel) {
    LineData l = Line(40, 20, 40, 80, 9);
    DrawTrackSegment(window, &l, 1);
    EXPECT_EQ(Row(50, 30, 50), "......#.......#......");
    Clear();
    l = Line(20, 20, 80, 80, 9);
    DrawTrackSegment(window, &l, 1);
    // The edges sit 4 pixels from the centre line at right angles to it:
    // 3 columns either side along a row, rounded from 4 x sqrt 2 = 5.66.
    EXPECT_FALSE(Set(50, 50));
    int left = 0, right = 0;
    for (int d = 1; d <= 8; d++) {
        if (Set(50 - d, 50)) left = d;
        if (Set(50 + d, 50)) right = d;
    }
    EXPECT_EQ(left, right);
    EXPECT_GE(left, 5);
    EXPECT_LE(left, 6);
}

TEST_F(TrackTest, StyledLinesCutIntoPieces) {
    // Centre-line mode: dots are single pixels, so counting runs along
    // row 10 counts the pieces.
    const struct {
        const char* name;
        int style;
        double length, pen;   // pixels
        int runs;
    } cases[] = {
        {"dotted under 2.83 widths: a dot on each end", 1, 10, 4, 2},
        {"dotted at 3.5 widths: trunc(3.5) + 1 dots", 1, 14, 4, 4},
        {"dotted at 12 widths: n = trunc(12 / 2.83) = 4", 1, 48, 4, 5},
        {"dashed under 8 widths: one dash", 2, 30, 4, 1},
        {"dashed at 24 widths: n = 3, two dashes", 2, 96, 4, 2},
        {"dashed at 40 widths: n = 5, three dashes", 2, 80, 2, 3},
        {"dashed at 56 widths: n = 7, four dashes", 2, 112, 2, 4},
        {"centre line at 30 widths: n = 3, one long dash", 3, 120, 4, 1},
        {"centre line at 60 widths: n = 6, long and short", 3, 120, 2, 2},
        {"centre line at 100 widths: n = 14, two of each", 3, 100, 1, 4},
        {"style 4 draws nothing", 4, 40, 4, 0},
        {"style 15 draws nothing", 15, 40, 4, 0},
    };
    for (const auto& c : cases) {
        Clear();
        LineData l = Line(10, 10, 10 + c.length, 10, c.pen, c.style);
        EXPECT_EQ(DrawLineItem(window, &l, 0), 1) << c.name;
        EXPECT_EQ(Runs(10), c.runs) << c.name << ": " << Row(10, 0, 135);
    }
}

TEST_F(TrackTest, StyledLinePiecesKeepToTheirSteps) {
    // Dashed, n = trunc(100 / 32) | 1 = 3: dash from 0 to 33.3, gap, dash
    // from 66.7 to 100 (ends rounded).
    LineData l = Line(10, 10, 110, 10, 4, 2);
    DrawLineItem(window, &l, 0);
    EXPECT_TRUE(Set(10, 10) && Set(43, 10) && !Set(44, 10) && !Set(76, 10) && Set(77, 10) && Set(110, 10))
        << Row(10, 0, 120);
    // Centre line of 60 widths, n = 6 steps of 20 pixels: a long dash of 3
    // steps, a gap of 2, a short dash of 1.
    Clear();
    l = Line(10, 20, 130, 20, 2, 3);
    DrawLineItem(window, &l, 0);
    EXPECT_EQ(Row(20, 9, 131), "." + std::string(61, '#') + std::string(39, '.') + std::string(21, '#') + ".");
}

TEST_F(TrackTest, StyledLinesOfNoWidthAreDrawnContinuous) {
    for (int style : {1, 2, 3}) {
        for (double pen : {0.0, 1e-9, -3.0}) {
            Clear();
            LineData l = Line(10, 10, 110, 10, pen, style);
            l.width = pen / window->Zoom;
            DrawLineItem(window, &l, 3);
            EXPECT_EQ(Runs(10), 1) << style << " " << pen;
            EXPECT_TRUE(Set(10, 10) && Set(110, 10)) << style << " " << pen;
        }
    }
}

TEST_F(TrackTest, EndMarksOnEveryShape) {
    window->Zoom = 100.0;   // marks of half size 2
    const struct {
        const char* name;
        int style;
        double bulge;
    } cases[] = {{"straight", 0, 0}, {"dashed", 2, 0}, {"bulged", 0, 0.25}, {"unknown style", 9, 0}};
    for (const auto& c : cases) {
        Clear();
        LineData l = Line(30, 60, 90, 60, 2, c.style);
        l.bulge = c.bulge;
        DrawLineItem(window, &l, kDrawEndMarks);
        EXPECT_EQ(At(28, 58), kMark) << c.name;
        EXPECT_EQ(At(92, 62), kMark) << c.name;
        EXPECT_EQ(At(88, 58), kMark) << c.name;
    }
}

TEST_F(TrackTest, BulgedLineIsDrawnAsItsArc) {
    // A half turn from (40, 60) to (80, 60): a half circle of radius 20
    // about (60, 60), counter-clockwise in the world: below the chord on
    // the screen.
    LineData l = Line(40, 60, 80, 60, 0);
    l.bulge = 0.5;
    DrawLineItem(window, &l, 0);
    EXPECT_TRUE(Set(60, 80));
    EXPECT_FALSE(Set(60, 40));
    EXPECT_FALSE(Set(60, 60));
}

TEST_F(TrackTest, HugeAndDistantTracksKeepTheirDirection) {
    // A horizontal line across the whole world draws its row across the
    // screen; a diagonal one from -1e9 to 1e9 pixels still runs corner to
    // corner.
    LineData l = Line(-1e12, 50, 1e12, 50, 1);
    EXPECT_EQ(DrawTrackSegment(window, &l, 3), 1);
    EXPECT_EQ(Runs(50), 1);
    EXPECT_TRUE(Set(0, 50) && Set(kWidth - 1, 50));
    Clear();
    l = Line(-1e9, -1e9, 1e9, 1e9, 0);
    EXPECT_EQ(DrawTrackSegment(window, &l, 0), 1);
    for (int k = 0; k < kHeight; k++) ASSERT_TRUE(Set(k, k)) << k;
    EXPECT_EQ(CountSet(), kHeight + 0) << "one pixel per row";
}

TEST_F(TrackTest, RejectionByThePixelBox) {
    const struct {
        const char* name;
        LineData line;
        int result;
    } cases[] = {
        {"left of the client", Line(-30, 10, -5, 40, 8), 0},
        {"left but its pen reaches in", Line(-30, 10, -3, 40, 8), 1},
        {"below", Line(10, 130, 50, 125, 4), 0},
        {"NaN", Line(std::nan(""), 10, 50, 10, 4), 0},
        {"infinite", Line(10, 10, 1e308 * 10, 10, 4), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawTrackSegment(window, &c.line, 3), c.result) << c.name;
    }
    // Only the round end of the pen reached in, at the left edge.
    EXPECT_GT(CountSet(), 0);
    EXPECT_LE(InkBox().right, 2) << "the end rounds toward zero to column -2";
}

TEST_F(TrackTest, MeasureCentredTextCentresOnThePosition) {
    ASSERT_EQ(BuildLegacyStrokeFont(), 1);
    ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    TextDrawRecord r{};
    r.height = 1.0;
    r.colour = kInk;
    r.cosine = 1.0;
    double advance = MeasureCentredText(window, &r, "ABC");
    EXPECT_GT(advance, 0);
    EXPECT_DOUBLE_EQ(r.length, advance);
    EXPECT_DOUBLE_EQ(r.penX, -advance / 2);
    EXPECT_DOUBLE_EQ(r.lineStartX, -advance / 2);
    EXPECT_DOUBLE_EQ(r.penY, -0.5);
    EXPECT_EQ(r.colour, kInk) << "restored";
    EXPECT_EQ(CountSet(), 0) << "measuring draws nothing";
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
}

// ---- Arcs

namespace {

class ArcTest : public TrackTest {
protected:
    // An arc about a pixel place with a radius and pen in pixels.
    ArcData Arc(double column, double row, double radius, double pen, double start = 0, double sweep = 1,
                double eccentricity = 0, double rotation = 0) const {
        ArcData a{};
        a.kind = 3;
        a.colour = int32_t(kInk);
        a.centerX = WX(column);
        a.centerY = WY(row);
        a.radius = radius / window->Zoom;
        a.width = pen / window->Zoom;
        a.start = start;
        a.sweep = sweep;
        a.eccentricity = eccentricity;
        a.rotation = rotation;
        return a;
    }
};

}  // namespace

TEST_F(ArcTest, WidthModesOfACircle) {
    // Radius 20 about (80, 60), pen 9; row 60 read from column 50 to 110.
    const struct {
        const char* name;
        uint8_t flags;
        const char* right;   // columns 96 to 106
    } cases[] = {
        {"centre line", 0, "....#......"},
        {"outline at r +- 4", 1, "#.......#.."},
        {"concentric at 4, 2 and the centre", 2, "#.#.#.#.#.."},
        {"solid", 3, "#########.."},
    };
    for (const auto& c : cases) {
        Clear();
        ArcData a = Arc(80, 60, 20, 9);
        ASSERT_EQ(DrawArcItem(window, &a, c.flags), 1) << c.name;
        EXPECT_EQ(Row(60, 96, 106), c.right) << c.name;
        EXPECT_FALSE(Set(80, 60)) << c.name;
    }
}

TEST_F(ArcTest, CapsAndMarksBelongToPartialArcs) {
    window->AttentionColor = kMark;
    // A full circle in outline mode with end marks: no caps, no marks.
    ArcData full = Arc(80, 60, 20, 9, 0.1, 1);
    DrawArcItem(window, &full, kDrawEndMarks | 1);
    for (int i = 0; i < kWidth * kHeight; i++) ASSERT_NE(BackBufferPixels[i], kMark);
    // A quarter arc from 0: caps of radius 4 at (100, 60) and (80, 40).
    for (const CapCase& c : kCapCases) {
        Clear();
        ArcData a = Arc(80, 60, 20, 9, 0, 0.25);
        DrawArcItem(window, &a, c.flags);
        EXPECT_EQ(Set(100, 64), c.startCap) << int(c.flags);   // below the start, beyond the arc
        EXPECT_EQ(Set(76, 40), c.endCap) << int(c.flags);      // left of the end
    }
    Clear();
    window->Zoom = 100.0;
    ArcData a = Arc(80, 60, 20, 2, 0, 0.25);
    DrawArcItem(window, &a, kDrawEndMarks | kDrawCentreMark);
    EXPECT_EQ(At(100, 60), kMark);
    EXPECT_EQ(At(80, 40), kMark);
    EXPECT_EQ(At(80, 60), kMark);
}

TEST_F(ArcTest, CircleRotationMovesItsStart) {
    // A circle's rotation is added to its start: a quarter arc from 0
    // rotated by a quarter runs from the top to the left.
    ArcData a = Arc(80, 60, 20, 0, 0, 0.25, 0, 0.25);
    DrawArcItem(window, &a, 0);
    EXPECT_TRUE(Set(80, 40) && Set(60, 60));
    EXPECT_FALSE(Set(100, 60));
    // The same on the polyline path: a radius of 5000 pixels, centre far to
    // the left, a sliver of sweep about the start.
    Clear();
    a = Arc(80 - 5000, 60, 5000, 0, 0.99, 0.02, 0, 0);
    DrawArcItem(window, &a, 0);
    EXPECT_TRUE(Set(80, 60)) << "the arc crosses (80, 60) going up";
    Clear();
    a = Arc(80, 60 + 5000, 5000, 0, 0.99, 0.02, 0, 0.25);
    ASSERT_EQ(DrawArcItem(window, &a, 0), 1);
    EXPECT_TRUE(Set(80, 60)) << "turned a quarter: the arc crosses at the top of its circle";
    EXPECT_EQ(InkBox().top, 60);
}

TEST_F(ArcTest, EllipsesAreScaledOnY) {
    // Eccentricity 0.5: radius 40 across, 20 up and down.
    ArcData a = Arc(80, 60, 40, 0, 0, 1, 0.5);
    DrawArcItem(window, &a, 0);
    EXPECT_TRUE(Set(120, 60) && Set(40, 60));
    EXPECT_TRUE(Set(80, 40) && Set(80, 80));
    EXPECT_FALSE(Set(80, 30));
    PixelRect box = InkBox();
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.bottom, 80);
    // Turned by a quarter it stands upright.
    Clear();
    a = Arc(80, 60, 40, 0, 0, 1, 0.5, 0.25);
    DrawArcItem(window, &a, 0);
    box = InkBox();
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.bottom, 100);
    EXPECT_EQ(box.left, 60);
    EXPECT_EQ(box.right, 100);
}

TEST_F(ArcTest, RejectedOutsideAndRadiusZeroIsADot) {
    ArcData a = Arc(-40, 60, 20, 4);
    EXPECT_EQ(DrawArcItem(window, &a, 3), 0);
    a = Arc(80, 60, 0, 5);
    EXPECT_EQ(DrawArcItem(window, &a, 3), 1);
    EXPECT_EQ(Row(60, 76, 84), "..#####..");
}

// ---- Spirals

namespace {

class SpiralTest : public TrackTest {
protected:
    // A spiral about (80, 60) from radius r1 at angle a1 to r2 at a2
    // (pixels, turns), with its points as the decoder makes them.
    SpiralData Spiral(double r1, double r2, double a1, double a2, double pen) const {
        SpiralData s{};
        s.kind = 4;
        s.colour = int32_t(kInk);
        s.centerX = WX(80);
        s.centerY = WY(60);
        s.radius1 = r1 / window->Zoom;
        s.radius2 = r2 / window->Zoom;
        s.angle1 = a1;
        s.angle2 = a2;
        s.width = pen / window->Zoom;
        s.x1 = s.centerX + s.radius1 * std::cos(2 * M_PI * a1);
        s.y1 = s.centerY + s.radius1 * std::sin(2 * M_PI * a1);
        s.x2 = s.centerX + s.radius2 * std::cos(2 * M_PI * a2);
        s.y2 = s.centerY + s.radius2 * std::sin(2 * M_PI * a2);
        return s;
    }
    static int RingSize(Cell* ring) {
        int n = 0;
        for (Cell* c = NextMember(ring); c != ring; c = NextMember(c)) n++;
        return n;
    }
    static void Release(Cell* ring) {
        while (NextMember(ring) != ring) DeleteRecord(NextMember(ring));
    }
};

}  // namespace

TEST_F(SpiralTest, NoRadiusNoSpiral) {
    SpiralData s = Spiral(0, 0, 0, 0.5, 2);
    EXPECT_EQ(DrawSpiralItem(window, &s, 3), 0);
    EXPECT_EQ(CountSet(), 0);
}

TEST_F(SpiralTest, OutlineRingHasCapsAndTwoSides) {
    const struct {
        const char* name;
        double a1, a2;
        int pieces;
    } cases[] = {
        {"equal angles sweep one full turn", 0.25, 0.25, 32},
        {"half a turn", 0.0, 0.5, 16},
        {"end below start wraps", 0.75, 0.25, 16},
        {"two and a half turns", 0.0, 2.5, 80},
        {"a sliver", 0.0, 0.01, 1},
    };
    for (const auto& c : cases) {
        SpiralData s = Spiral(10, 40, c.a1, c.a2, 4);
        Cell ring{};
        MakeRingOfOne(&ring);
        ASSERT_EQ(BuildSpiralOutline(window, &s, &ring), 1) << c.name;
        EXPECT_EQ(RingSize(&ring), 2 * c.pieces + 2) << c.name;
        // First and the middle item are the caps.
        EXPECT_EQ(NextMember(&ring)->tag & 0x0F, 3) << c.name;
        Release(&ring);
    }
}

TEST_F(SpiralTest, PiecesJoinStartToEnd) {
    // Half a turn from radius 20 at angle 0 to radius 40 at angle 0.5.
    SpiralData s = Spiral(20, 40, 0, 0.5, 0);
    ASSERT_EQ(DrawSpiralItem(window, &s, 0), 1);
    EXPECT_TRUE(Set(100, 60)) << "starts at the start point";
    EXPECT_TRUE(Set(40, 60)) << "ends at the end point";
    EXPECT_TRUE(Set(80, 30)) << "a quarter turn on, radius 30";
    EXPECT_FALSE(Set(80, 60));
    // Outline mode with a pen of 6: no pixel on the centre line half way.
    Clear();
    s = Spiral(20, 40, 0, 0.5, 6);
    ASSERT_EQ(DrawSpiralItem(window, &s, 1), 1);
    EXPECT_FALSE(Set(80, 30));
    EXPECT_TRUE(Set(80, 27) && Set(80, 33));
}

// ---- Far off and huge: nothing outside the client area, no endless loop.

TEST_F(ArcTest, AbsurdItemsDrawWithinBounds) {
    // A client area inside the buffer, so that a stray pixel shows.
    constexpr ScreenRect kClient = {20, 15, 140, 105};
    const WindowHandle target = ShrinkTestDesk(&desk, {0, 0, kWidth, kHeight}, kClient);
    const double big = 1e300, nan = std::nan(""), inf = INFINITY;
    const LineData lines[] = {
        Line(-1e15, 60, 1e15, 60, 1e12),        Line(-1e15, -1e15, 1e15, 1e15, 3),
        Line(10, 10, 150, 110, 1e-300, 1),      Line(-1e9, 10, 1e9, 10, 1e-6, 2),
        Line(-1e9, 10, 1e9, 100, 1e-6, 3),      Line(10, 10, 150, 110, 1e9, 1),
        Line(nan, 10, 20, 20, 3),               Line(10, 10, 20, inf, 3),
        Line(-big, -big, big, big, big, 2),      Line(80, 60, 80, 60, 3e9),
    };
    const ArcData arcs[] = {
        Arc(80, 60, 1e9, 1e9),        Arc(80, 60, 1e12, 3, 0.2, 0.3),  Arc(80, 60, 30, 1e12),
        Arc(80, 60, 4000, 500, 0, 0.3), Arc(80, 60, 1e7, 2e7, 0, 1, 0.001, 0.1), Arc(-1e9, 60, 1e9, 1e6, 0, 0.5, 0.3),
        Arc(80, 60, 40, 1e8, 0.1, 0.5, 0.5), Arc(nan, 60, 40, 3), Arc(80, 60, inf, 3), Arc(80, 60, 40, nan, 0, 1, 0.5),
    };
    for (uint8_t mode = 0; mode < 4; mode++) {
        for (uint8_t extra : {uint8_t(0), uint8_t(kDrawEndMarks | kDrawCentreMark | kDrawNoStartCap)}) {
            Clear();
            ASSERT_EQ(BeginScreenOutput(target), 1);
            for (const auto& l : lines) EXPECT_EQ(DrawLineItem(window, &l, mode | extra), 1) << int(mode);
            for (const auto& a : arcs) {
                const int answer = DrawArcItem(window, &a, mode | extra);
                EXPECT_TRUE(answer == 0 || answer == 1) << int(mode) << " answered " << answer;
            }
            FinishScreenOutput(-1);
            EXPECT_EQ(CountChangedOutside(kClient, kWidth, kHeight, kPaper), 0) << int(mode) << "," << int(extra);
        }
    }
}

TEST_F(SpiralTest, AbsurdSpiralsDrawWithinBounds) {
    const SpiralData spirals[] = {
        Spiral(10, 50, 0, 1e12, 3),   Spiral(10, 50, 0, 3000.5, 2), Spiral(1e9, 2e9, 0, 0.5, 1e9),
        Spiral(10, 50, 0, INFINITY, 3), Spiral(10, 50, std::nan(""), 0.5, 3), Spiral(-20, -50, 0, 2, 3),
        Spiral(1e-9, 50, 0, 400, 1e-12),
    };
    for (uint8_t mode = 0; mode < 4; mode++)
        for (const auto& s : spirals) DrawSpiralItem(window, &s, mode | kDrawEndMarks | kDrawCentreMark);
    // More turns than can be told apart: capped, still from its start.
    Clear();
    SpiralData s = Spiral(10, 50, 0, 1e12, 0);
    ASSERT_EQ(DrawSpiralItem(window, &s, 0), 1);
    EXPECT_TRUE(Set(90, 60));
}

// ---- Golden pictures

TEST_F(ArcTest, GoldenTracksAndLines) {
    // Rows of tracks, one per width mode, each with caps on, a start cap
    // off and end marks; then the four styles; then diagonals.
    window->Zoom = 100.0;   // marks of pen 1, half size 2
    for (uint8_t mode = 0; mode < 4; mode++) {
        double row = 10 + 16 * mode;
        LineData l = Line(8, row, 48, row, 9);
        DrawLineItem(window, &l, mode);
        l = Line(60, row, 100, row + 6, 9);
        DrawLineItem(window, &l, mode | kDrawNoStartCap);
        l = Line(112, row + 6, 150, row, 7);
        DrawLineItem(window, &l, mode | kDrawEndMarks | kDrawNoEndCap);
    }
    for (int style = 1; style < 4; style++) {
        double row = 72 + 8 * style;
        LineData l = Line(8, row, 150, row, 3, style);
        DrawLineItem(window, &l, 3);
    }
    LineData l = Line(8, 112, 70, 100, 2, 1);
    DrawLineItem(window, &l, 1);
    l = Line(80, 100, 150, 114, 5);
    l.bulge = -0.1;
    DrawLineItem(window, &l, 1 | kDrawEndMarks);
    EXPECT_TRUE(Golden("drawlines_tracks"));
}

TEST_F(ArcTest, GoldenArcs) {
    window->Zoom = 100.0;
    for (uint8_t mode = 0; mode < 4; mode++) {
        double column = 20 + 38 * mode;
        ArcData a = Arc(column, 20, 12, 7);
        DrawArcItem(window, &a, mode);
        a = Arc(column, 58, 12, 7, 0.1, 0.6);
        DrawArcItem(window, &a, mode | kDrawEndMarks | kDrawCentreMark);
        a = Arc(column, 96, 15, 5, 0.3, 0.55, 0.5, 0.1);
        DrawArcItem(window, &a, mode | kDrawNoEndCap);
    }
    EXPECT_TRUE(Golden("drawlines_arcs"));
}

TEST_F(SpiralTest, GoldenSpirals) {
    window->Zoom = 100.0;
    const double columns[4] = {40, 120, 40, 120}, rows[4] = {30, 30, 90, 90};
    for (uint8_t mode = 0; mode < 4; mode++) {
        SpiralData s = Spiral(4, 26, 0.1, 1.6, 5);
        const double dx = WX(columns[mode]) - s.centerX, dy = WY(rows[mode]) - s.centerY;
        s.centerX += dx, s.x1 += dx, s.x2 += dx;
        s.centerY += dy, s.y1 += dy, s.y2 += dy;
        DrawSpiralItem(window, &s, mode | kDrawEndMarks | kDrawCentreMark);
    }
    EXPECT_TRUE(Golden("drawlines_spirals"));
}

// ---- Texts along tracks

namespace {

class TrackTextTest : public TrackTest {
protected:
    static constexpr uint32_t kGreen = 0x00FF00, kTextInk = 0xFF00FF;   // the text takes the inverse
    void SetUp() override {
        TrackTest::SetUp();
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);
        ASSERT_EQ(BuildDefaultStrokeFont(), 1);
        signal = AllocCell();
        own = AllocCell();
        StoreCellText(signal, "GND");
        StoreCellText(own, "AB");
    }
    void TearDown() override {
        FreeChain(signal->link);
        FreeChain(own->link);
        FreeCell(signal);
        FreeCell(own);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TrackTest::TearDown();
    }
    int TextPixels() const {
        return int(std::count(BackBufferPixels, BackBufferPixels + kWidth * kHeight, kTextInk));
    }
    Cell* signal = nullptr;
    Cell* own = nullptr;
};

}  // namespace

TEST_F(TrackTextTest, NamesAndOwnTexts) {
    window->Zoom = 8.0;
    const struct {
        const char* name;
        double pen;
        bool withSignal, withText;
        uint8_t flags;
        bool drawn;
    } cases[] = {
        {"signal name on a pen of 8", 8, true, false, kDrawNameMode | 3, true},
        {"signal name on a pen of 7: none", 7, true, false, kDrawNameMode | 3, false},
        {"name mode without a signal: no text", 12, false, true, kDrawNameMode | 3, false},
        {"own text at a thin pen", 4, false, true, 3, true},
        {"own text too long for the segment", 40, false, true, 3, false},
    };
    for (const auto& c : cases) {
        Clear();
        LineData l = Line(10, 60, 150, 60, c.pen);
        l.colour = int32_t(kGreen);
        l.signal = c.withSignal ? signal : nullptr;
        l.text = c.withText ? own->link : nullptr;
        DrawTrackSegment(window, &l, c.flags);
        EXPECT_EQ(TextPixels() > 0, c.drawn) << c.name;
    }
}

TEST_F(TrackTextTest, SignalNameReadsUprightOwnTextFollowsTheTrack) {
    // Drawn right to left the name is turned half a turn (the same pixels
    // as left to right); the own text is not.
    auto picture = [&](bool backwards, bool nameMode) {
        Clear();
        LineData l = backwards ? Line(150, 60, 10, 60, 12) : Line(10, 60, 150, 60, 12);
        l.colour = int32_t(kGreen);
        l.signal = signal;
        l.text = own->link;
        DrawTrackSegment(window, &l, nameMode ? kDrawNameMode | 3 : 3);
        std::vector<bool> ink(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; i++) ink[size_t(i)] = BackBufferPixels[i] == kTextInk;
        return ink;
    };
    EXPECT_EQ(picture(false, true), picture(true, true));
    EXPECT_NE(picture(false, false), picture(true, false));
}
