// Fills: the edge tests and the crossing test as tables, the even-odd scan
// with its patterns (squares, diamonds, a five-pointed star), the outline
// styles, the flag styles of DrawFillItem, vertex lists broken by other
// cells, polygons far off and huge, and a golden picture.
#include "render/drawfills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/fonttable.h"
#include "core/items.h"
#include "core/textchain.h"
#include "render/drawlines.h"
#include "tests/render/painter_fixture.h"

namespace {

// Tests work on two kinds of vertex list. Chain makes lists of whole pixels for the scan and
// outline functions, and Fill hangs a list of coordinate values under the shared cell `item` for
// DrawFillItem. Both belong to the fixture, which frees them in TearDown, so a test must not free
// them itself.
class FillTest : public PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        window->Zoom = 8.0;
        // The right and bottom of a pixel rectangle are the last column and row inside it, hence
        // the minus one here and in the rectangles of the tests.
        ClipRect = {0, 0, kWidth - 1, kHeight - 1};
        item = AllocCell();
        ASSERT_NE(item, nullptr);
        item->tag = kItemLine;
    }
    void TearDown() override {
        // The list goes before the cell that holds its head, since item->link can't be read once
        // the cell is freed.
        FreeChain(item->link);
        FreeCell(item);
        for (Cell* c : chains) FreePixelVertexChain(c);
        PainterTest::TearDown();
    }
    // A chain from (column, row) pairs; freed at the end.
    Cell* Chain(std::initializer_list<std::pair<int32_t, int32_t>> points) {
        std::vector<int32_t> rows, columns;
        for (auto p : points) {
            columns.push_back(p.first);
            rows.push_back(p.second);
        }
        // Points are written column first in the tests, but the chain builder takes the rows
        // first; swapping these arguments would mirror each polygon about its diagonal.
        Cell* c = PixelVertexChainOf(rows.data(), columns.data(), int(rows.size()));
        chains.push_back(c);
        return c;
    }
    // A Fill item of pixel places (the vertex list on `item`) and its record.
    LineData Fill(std::initializer_list<std::pair<double, double>> points, int style, double pen = 0) {
        // Each call reuses `item` and frees the list of the call before, so a record returned
        // earlier has a dangling firstVertex from here on. Draw a record before calling Fill
        // again.
        FreeChain(item->link);
        item->link = nullptr;
        LineData f{};
        f.kind = kItemLine;
        f.flags = uint8_t(style);
        f.colour = int32_t(kInk);
        // The pen is given in pixels and stored divided by the zoom: at zoom 8 a pen of 3 becomes
        // a width of 0.375.
        f.width = pen / window->Zoom;
        bool first = true;
        Cell* tail = item;
        for (auto p : points) {
            double x = WX(p.first), y = WY(p.second);
            // A vertex is two cells, x and then y, appended behind the tail that the last append
            // returned. VertexListStopsAtABreak counts links on the strength of this order.
            tail = ChainAppendValue(tail, kLineVertexX, kCoordinateSubType, WordOf(x), WordOfInt(0));
            tail = ChainAppendValue(tail, kLineVertexY, kCoordinateSubType, WordOf(y), WordOfInt(0));
            // The first vertex seeds the box; starting from the zeros of the empty record would
            // stretch it to the origin.
            if (first) {
                f.x1 = f.x2 = x;
                f.y1 = f.y2 = y;
            }
            first = false;
            // The bounds come from the converted values, so x1 <= x2 and y1 <= y2 whichever way an
            // axis runs. A NaN after the first vertex leaves them unchanged, because every
            // comparison with it is false and std::min and std::max then keep their first
            // argument.
            f.x1 = std::min(f.x1, x);
            f.x2 = std::max(f.x2, x);
            f.y1 = std::min(f.y1, y);
            f.y2 = std::max(f.y2, y);
        }
        // Taken after the loop, because the list is empty until the vertices are appended.
        f.firstVertex = FirstFillVertex(item);
        return f;
    }
    Cell* item = nullptr;
    std::vector<Cell*> chains;
};

}  // namespace

// The answers are 0 when the row misses the edge, 1 when it meets a slanting edge away from its
// ends, and 2 when the point is an end or lies on a horizontal edge. For 1 the column plays no
// part: row 10 lies between 5 and 20, and the exact crossing is left to EdgeCrossingColumn.
TEST(EdgeTests, RowTestTable) {
    const struct {
        const char* name;
        // The point and both ends are given row first, the reverse of the pairs passed to Chain.
        int32_t row, column, r1, c1, r2, c2;
        int expected;
    } cases[] = {
        {"row above", 4, 10, 5, 0, 20, 30, 0},
        {"row below", 21, 10, 5, 0, 20, 30, 0},
        {"crossing", 10, 3, 5, 0, 20, 30, 1},
        {"first end", 5, 0, 5, 0, 20, 30, 2},
        {"second end", 20, 30, 5, 0, 20, 30, 2},
        {"on the first row, not the end", 5, 7, 5, 0, 20, 30, 1},
        {"horizontal, column inside", 8, 12, 8, 10, 8, 20, 2},
        {"horizontal, column at its end", 8, 20, 8, 20, 8, 10, 2},
        {"horizontal, column outside", 8, 21, 8, 10, 8, 20, 0},
        {"horizontal, another row", 9, 12, 8, 10, 8, 20, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(EdgeRowTest(c.row, c.column, c.r1, c.c1, c.r2, c.c2), c.expected) << c.name;
}

// The answer is 1 when the crossing lies right of the point, 2 when it is in the point's column
// and 0 when it lies to the left. On the diagonal from (0,0) to (10,10), row 5 crosses at 0 + 5 *
// 10 / 10 = 5. The huge edge spans 2^31 columns, more than an int32_t holds, and still has to give
// 2^29.
TEST(EdgeTests, CrossingColumnTable) {
    const struct {
        const char* name;
        int32_t row, column, r1, c1, r2, c2;
        int expected;
        int32_t x;
    } cases[] = {
        {"vertical", 5, 3, 0, 10, 20, 10, 1, 10},
        {"vertical on the point", 5, 10, 0, 10, 20, 10, 2, 10},
        {"vertical left of the point", 5, 11, 0, 10, 20, 10, 0, 10},
        {"diagonal", 5, 0, 0, 0, 10, 10, 1, 5},
        {"diagonal leftwards", 5, 0, 0, 10, 10, 0, 1, 5},
        {"half rounds up", 1, 0, 0, 0, 2, 1, 1, 1},
        {"a third rounds down", 1, 0, 0, 0, 3, 1, 2, 0},
        {"last row ends at the second end", 10, 0, 0, 0, 10, 7, 1, 7},
        {"huge edge", 1 << 29, 0, -(1 << 30), -(1 << 30), 1 << 30, 1 << 30, 1, 1 << 29},
    };
    for (const auto& c : cases) {
        // No case expects -999, so a call that leaves x unwritten fails the check below, also when
        // the answer is 0.
        int32_t x = -999;
        EXPECT_EQ(EdgeCrossingColumn(c.row, c.column, c.r1, c.c1, c.r2, c.c2, &x), c.expected) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
    }
}

// The test looks right from the point. 0 means no crossing there, 1 an even number of them
// (outside), 2 an odd number (inside), and 3 or 4 a point on the boundary. On row 20 the diamond's
// side vertices count once each, so column 30 sees 40 and 60 and is outside, while column 45 sees
// 60 alone and is inside.
TEST_F(FillTest, CrossingTestAnswers) {
    Cell* square = Chain({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    Cell* diamond = Chain({{50, 10}, {60, 20}, {50, 30}, {40, 20}});
    const struct {
        const char* name;
        Cell* const* chain;
        int32_t row, column;
        int expected;
        int32_t nearest;
    } cases[] = {
        {"left of the square", &square, 15, 2, 1, 10},
        {"inside the square", &square, 15, 12, 2, 20},
        {"on its right edge", &square, 15, 20, 4, 0},
        {"right of it", &square, 15, 25, 0, 0},
        {"on its top edge", &square, 10, 15, 3, 0},
        {"a corner", &square, 20, 20, 3, 0},
        {"left of the diamond's side vertex row", &diamond, 20, 30, 1, 40},
        {"inside at the side vertex row", &diamond, 20, 45, 2, 60},
        {"left of its top: a local top counts twice, even", &diamond, 10, 30, 1, 50},
        {"its top vertex", &diamond, 10, 50, 3, 0},
    };
    for (const auto& c : cases) {
        int32_t nearest = 0;
        EXPECT_EQ(PolygonCrossingTest(c.row, c.column, *c.chain, &nearest), c.expected) << c.name;
        // A nearest crossing is compared just for answers 1 and 2; the zeros in the other rows of
        // the table are not checked.
        if (c.expected == 1 || c.expected == 2) {
            EXPECT_EQ(nearest, c.nearest) << c.name;
        }
    }
}

TEST_F(FillTest, ScanFillsSquaresDiamondsAndStars) {
    Cell* square = Chain({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    FillPolygonScan(kInk, square, {0, 0, kWidth - 1, kHeight - 1}, 0);
    EXPECT_EQ(InkBox().left, 10);
    EXPECT_EQ(InkBox().right, 20);
    EXPECT_EQ(InkBox().top, 10);
    EXPECT_EQ(InkBox().bottom, 20);
    // Columns 10 to 20 and rows 10 to 20 are 11 each, and 11 * 11 = 121.
    EXPECT_EQ(CountSet(), 121) << "boundary included";

    Clear();
    Cell* diamond = Chain({{50, 10}, {60, 20}, {50, 30}, {40, 20}});
    FillPolygonScan(kInk, diamond, {0, 0, kWidth - 1, kHeight - 1}, 0);
    EXPECT_EQ(Row(10, 45, 55), ".....#.....") << "a single pixel at the top";
    EXPECT_EQ(Row(30, 45, 55), ".....#.....") << "and at the bottom";
    // Ten rows below the top the diamond reaches ten columns to either side of 50, so columns 40
    // to 60 are set, 21 pixels.
    EXPECT_EQ(Row(20, 38, 62), "..#####################..");
    EXPECT_EQ(Row(15, 44, 56), ".###########.");

    // A five-pointed star drawn in one stroke: the pentagon in the middle
    // is covered twice and stays empty.
    Clear();
    const double cx = 100, cy = 60, r = 50;
    std::vector<int32_t> rows, columns;
    for (int k = 0; k < 5; k++) {
        // A step of 144 degrees goes to every second corner of a regular pentagon, which makes the
        // edges cross. The first angle points straight up; the sine is subtracted below because
        // rows grow downwards, giving (100, 10).
        double a = M_PI / 2 + k * 4 * M_PI / 5;
        columns.push_back(int32_t(std::lround(cx + r * std::cos(a))));
        rows.push_back(int32_t(std::lround(cy - r * std::sin(a))));
    }
    Cell* star = PixelVertexChainOf(rows.data(), columns.data(), 5);
    chains.push_back(star);
    FillPolygonScan(kInk, star, {0, 0, kWidth - 1, kHeight - 1}, 0);
    // To the right of this point the row crosses the outline twice, so the even-odd rule puts it
    // outside.
    EXPECT_FALSE(Set(100, 62)) << "the overlap in the middle";
    EXPECT_TRUE(Set(100, 20)) << "a point";
    // The corners for k = 2 and k = 3 both round to row 45, so the edge between them is horizontal
    // and this pixel lies on the boundary, which is filled.
    EXPECT_TRUE(Set(70, 45)) << "another";
}

// The scan answers from a table per row; the pixels must be those of the
// scan that asks PolygonCrossingTest at every span start and end, here
// written out plainly, over polygons that stress the crossing rules:
// random ones (self-crossing, with horizontal edges, repeated vertices and
// edges along the rectangle), tiny ones and ones reaching far outside.
namespace {

// Walks a row from span to span, with d the first and j the last pixel of a span. In row 15 of the
// square from 10 to 20, column 0 answers 1 with nearest 10, so d = 10; column 11 answers 2 with
// nearest 20, so j = 20; column 21 answers 0 and ends both the span and the row.
void ReferenceScan(uint32_t colour, const Cell* chain, const PixelRect& rect, int pattern) {
    const PixelRect r = IntersectPixelRects(rect, ClipRect);
    for (int32_t row = r.top; row <= r.bottom; row++) {
        // Both patterns leave out odd rows, counted from the top of the picture and not from the
        // top of the rectangle.
        if (pattern != 0 && (row & 1)) continue;
        int32_t d = r.left;
        while (d <= r.right) {
            int32_t nearest = 0;
            const int a = PolygonCrossingTest(row, d, chain, &nearest);
            // With no crossing to the right, nothing further along this row can be inside.
            if (a == 0) break;
            // Outside, the walk jumps to the next boundary pixel, which belongs to the fill.
            // Answers 2, 3 and 4 start the span at d itself.
            if (a == 1) d = nearest;
            if (d > r.right) break;
            int32_t j = d;
            while (j < r.right) {
                int32_t next = 0;
                // The pixel after the span is asked, so spans that touch grow together. A boundary
                // pixel extends it by one, an inside pixel takes it to the next crossing, held to
                // the right side of the rectangle.
                const int b = PolygonCrossingTest(row, j + 1, chain, &next);
                if (b == 3 || b == 4) j++;
                else if (b == 2) j = std::min(next, r.right);
                else break;
            }
            // Pattern 2 takes every fourth column, shifted by two on alternate even rows: columns
            // 0, 4, 8 in row 0 and 2, 6, 10 in row 2.
            for (int32_t c = d; c <= j; c++)
                if (pattern != 2 || (c & 3) == (row & 2)) RasterPixel(colour, row, c);
            if (j >= r.right) break;
            d = j + 1;
        }
    }
}

}  // namespace

TEST_F(FillTest, ScanMatchesTheCrossingTestPixelForPixel) {
    // A fixed seed gives the same polygons on each run with the same library, so a failure can be
    // repeated from the name it prints.
    std::mt19937 rng(2024);
    std::vector<std::pair<std::string, std::vector<std::pair<int32_t, int32_t>>>> polygons;
    for (int n = 0; n < 60; n++) {
        std::uniform_int_distribution<int32_t> column(-20, kWidth + 20), row(-20, kHeight + 20), small(0, 6);
        std::vector<std::pair<int32_t, int32_t>> points;
        // Counts run from 1 to 11, so single points and two-point lines are scanned as well as
        // real polygons.
        const int count = 1 + n % 11;
        for (int k = 0; k < count; k++) {
            // The first point has no predecessor to copy, hence the test on k. Each small(rng) is
            // a fresh draw from seven values, so the horizontal case is not tied to the result of
            // the first draw.
            if (k > 0 && small(rng) == 0) points.push_back(points.back());                     // repeated vertex
            else if (k > 0 && small(rng) == 1) points.push_back({column(rng), points.back().second});   // horizontal
            else if (n % 3 == 0) points.push_back({50 + small(rng), 40 + small(rng)});               // tiny
            else points.push_back({column(rng), row(rng)});
        }
        polygons.push_back({"random " + std::to_string(n), points});
    }
    polygons.push_back({"far outside", {{-100000, 60}, {80, -50000}, {100000, 70}, {81, 90000}}});
    polygons.push_back({"staircase", {{10, 10}, {20, 10}, {20, 11}, {30, 11}, {30, 30}, {10, 30}, {10, 11}}});
    // The second rectangle starts at an odd column and an odd row, so a pattern counted from its
    // corner instead of from the picture's would differ from the reference.
    const PixelRect rects[] = {{0, 0, kWidth - 1, kHeight - 1}, {17, 13, 71, 58}};
    std::vector<uint32_t> expected(size_t(kWidth) * kHeight);
    for (const auto& [name, points] : polygons) {
        std::vector<int32_t> rows, columns;
        for (auto p : points) {
            columns.push_back(p.first);
            rows.push_back(p.second);
        }
        Cell* chain = PixelVertexChainOf(rows.data(), columns.data(), int(rows.size()));
        chains.push_back(chain);
        for (const PixelRect& rect : rects)
            for (int pattern = 0; pattern < 3; pattern++) {
                Clear();
                ReferenceScan(kInk, chain, rect, pattern);
                // The reference picture is copied out because both scans draw into the same back
                // buffer, which is cleared between them.
                std::copy_n(BackBufferPixels, expected.size(), expected.begin());
                Clear();
                FillPolygonScan(kInk, chain, rect, pattern);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), BackBufferPixels))
                    << name << ", pattern " << pattern << ", rectangle from " << rect.left << "," << rect.top;
            }
    }
}

// The row-by-row answers, asked of every column of every row in turn, are
// the crossing test's: the same answer (on the boundary for 3 and 4), the
// same nearest crossing, and a boundary run that ends where the test's
// boundary answers end.
TEST_F(FillTest, RowScanAnswersAsTheCrossingTest) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int32_t> place(-10, 60), small(0, 5);
    for (int n = 0; n < 40; n++) {
        std::vector<int32_t> rows, columns;
        for (int k = 0; k < 1 + n % 9; k++) {
            const int kind = small(rng);
            if (k > 0 && kind == 0) rows.push_back(rows.back()), columns.push_back(columns.back());   // repeated
            else if (k > 0 && kind == 1) rows.push_back(rows.back()), columns.push_back(place(rng));  // horizontal
            else rows.push_back(place(rng)), columns.push_back(place(rng));
        }
        Cell* chain = PixelVertexChainOf(rows.data(), columns.data(), int(rows.size()));
        chains.push_back(chain);
        // One scan object serves the whole polygon: StartPolygonRow sets the row, and the answers
        // that follow are for that row, asked here in rising column order.
        PolygonRowScan* scan = NewPolygonRowScan(chain);
        // The points lie between -10 and 60, so the walk takes in rows and columns beyond the
        // polygon on all four sides.
        for (int32_t row = -15; row <= 65; row++) {
            StartPolygonRow(scan, row);
            for (int32_t column = -15; column <= 65; column++) {
                int32_t expectedNearest = -1, nearest = -1;
                int64_t runEnd = 0;
                int expected = PolygonCrossingTest(row, column, chain, &expectedNearest);
                // The row scan has a single boundary answer, so the crossing test's 4 is folded
                // into 3 before comparing.
                if (expected == 4) expected = 3;
                const int answer = PolygonRowAnswer(scan, column, &nearest, &runEnd);
                ASSERT_EQ(answer, expected) << "polygon " << n << " at " << row << "," << column;
                if (answer == 1 || answer == 2) ASSERT_EQ(nearest, expectedNearest) << "polygon " << n;
                if (answer == 3) {
                    ASSERT_GE(runEnd, column);
                    int32_t unused = 0;
                    // A right run ends by column 60, where the points stop; the limit of 70 just
                    // keeps a wrong run end from making this loop very long.
                    for (int64_t c = column; c <= std::min<int64_t>(runEnd, 70); c++)
                        ASSERT_GE(PolygonCrossingTest(row, int32_t(c), chain, &unused), 3) << "polygon " << n;
                    // The pixel after the run must be off the boundary, so a run that stops too
                    // early fails as well as one that goes too far.
                    ASSERT_LT(PolygonCrossingTest(row, int32_t(runEnd + 1), chain, &unused), 3) << "polygon " << n;
                }
            }
        }
        FreePolygonRowScan(scan);
    }
}

// Solid outlines pass over edges of no length; the pixels must stay those of
// every edge drawn, and an XOR outline still draws every edge (twice over a
// pixel gives it back).
TEST_F(FillTest, OutlinesDrawWhatEveryEdgeDraws) {
    // Repeats stand at the start, in the middle and three in a row, and the last point returns to
    // the first.
    Cell* many = Chain({{30, 30}, {30, 30}, {31, 30}, {31, 30}, {33, 31}, {33, 31}, {33, 31}, {30, 34}, {30, 30}});
    // No edge has any length here, so passing over all such edges would draw nothing; the outline
    // must still match what the thick line draws for a point.
    Cell* one = Chain({{60, 60}, {60, 60}, {60, 60}});
    for (Cell* chain : {many, one})
        for (uint32_t colour : {kInk, XorColour})
            for (int32_t pen : {1, 3, 5}) {
                Clear();
                // A pair of neighbouring cells is one edge, so the walk stops at the last cell,
                // which has no successor.
                for (const Cell* a = chain; a && a->link; a = a->link)
                    RasterThickLine(colour, pen, VertexRow(a), VertexColumn(a), VertexRow(a->link),
                                    VertexColumn(a->link));
                std::vector<uint32_t> expected(BackBufferPixels, BackBufferPixels + kWidth * kHeight);
                Clear();
                DrawPolygonOutline(colour, chain, pen, kFillOutline);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), BackBufferPixels))
                    << (chain == many ? "outline with repeats" : "a single point") << ", colour " << colour << ", pen "
                    << pen;
            }
}

TEST_F(FillTest, PatternsKeepToTheirRowsAndLattice) {
    Cell* square = Chain({{10, 10}, {41, 10}, {41, 41}, {10, 41}});
    FillPolygonScan(kInk, square, {0, 0, kWidth - 1, kHeight - 1}, 1);
    // Column 25 is well inside the square, so the parity of the row alone decides whether it is
    // set.
    for (int y = 10; y <= 41; y++) EXPECT_EQ(Set(25, y), y % 2 == 0) << y;
    Clear();
    FillPolygonScan(kInk, square, {0, 0, kWidth - 1, kHeight - 1}, 2);
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++) {
            bool inside = x >= 10 && x <= 41 && y >= 10 && y <= 41;
            // In row 10, y & 2 is 2, so columns 10, 14, 18 and on to 38 are set; in row 12 it is
            // 0, which gives 12, 16, 20 and on to 40.
            ASSERT_EQ(Set(x, y), inside && y % 2 == 0 && (x & 3) == (y & 2)) << x << "," << y;
        }
    // The rectangle limits the rows and columns walked.
    Clear();
    FillPolygonScan(kInk, square, {20, 15, 30, 18}, 0);
    // Columns 20 to 30 are 11 and rows 15 to 18 are 4, both ends included.
    EXPECT_EQ(CountSet(), 11 * 4);
}

// A pen of 3 reaches one pixel beyond the corner at column 10, so thick lines start at column 9
// and the thin one at 10. Eleven dots over 100 pixels are 9.09 apart, centred on 10, 19, 28 and
// 37. For dashes, 100 / 24 is 4 and | 1 makes it 5, so pieces are 20 long; the first runs from 10
// to 30 and the pen widens it to 9 to 31.
TEST_F(FillTest, OutlineStyles) {
    Cell* square = Chain({{10, 10}, {110, 10}, {110, 90}, {10, 90}});
    const struct {
        const char* name;
        int style, pen, edges;
        const char* top;   // row 10, columns 8 to 40
    } cases[] = {
        {"solid outline, pen 3", 3, 3, 4, ".################################"},
        {"thin outline", 6, 3, 4, "..###############################"},
        {"no outline", 7, 3, 0, "................................."},
        {"dotted, pen 3: n = 100 / 8.49 = 11 dots", 4, 3, 4, ".###......###......###......###.."},
        {"dashed, pen 3: n = 100 / 24 | 1 = 5", 5, 3, 4, ".#######################........."},
    };
    for (const auto& c : cases) {
        Clear();
        // The result counts the edges drawn. Four points give four, so the side from the last
        // point back to the first is included; the style without outline gives 0.
        EXPECT_EQ(DrawPolygonOutline(kInk, square, c.pen, c.style), c.edges) << c.name;
        EXPECT_EQ(Row(10, 8, 40), c.top) << c.name;
    }
    Clear();
    DrawPolygonOutline(kInk, square, 3, 3);
    EXPECT_TRUE(Set(110, 11)) << "a pen of 3 is 3 wide";
    Clear();
    DrawPolygonOutline(kInk, square, 3, 6);
    EXPECT_FALSE(Set(110, 11) && Set(109, 50)) << "thin";
}

// The item's own style travels in the record, while the flags are an argument of the draw call.
// Flags 0 uses the own style and the other values tried here override it, which is why own style 7
// is empty with 0 but filled with 3.
TEST_F(FillTest, FlagStylesAndTheItemsOwn) {
    const struct {
        const char* name;
        int own;
        uint8_t flags;
        bool inside, edge;
    } cases[] = {
        {"own solid", 0, 0, true, true},
        {"own no outlines", 7, 0, false, false},
        {"no outlines drawn with flags 3 is solid", 7, 3, true, true},
        {"flags 1: outline only", 0, 1, false, true},
        {"flags 2: sparse", 7, 2, true, true},
    };
    for (const auto& c : cases) {
        Clear();
        LineData f = Fill({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, c.own, 1);
        // The answer is 1 even for the style that leaves both sampled pixels empty, so it does not
        // tell whether anything was painted.
        EXPECT_EQ(DrawFillItem(window, &f, c.flags), 1) << c.name;
        EXPECT_EQ(Set(40, 40), c.inside) << c.name;
        // Row 41 is odd, where the scan's patterns draw nothing, so in the sparse case this pixel
        // has to come from the outline.
        EXPECT_EQ(Set(20, 41), c.edge) << c.name;
    }
    LineData away = Fill({{-50, 20}, {-10, 20}, {-10, 60}}, 0, 1);
    // All columns lie left of the picture, from -50 to -10, and such an item answers 0.
    EXPECT_EQ(DrawFillItem(window, &away, 3), 0);
}

TEST_F(FillTest, VertexListStopsAtABreak) {
    LineData f = Fill({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, 0, 0);
    // Break the list after the third vertex with a width cell.
    Cell* third = NextFillVertex(NextFillVertex(FirstFillVertex(item)));
    // From the third vertex's x cell, one link leads to its y cell and the next to the x cell of
    // the fourth vertex.
    Cell* fourth = third->link->link;
    Cell* breaker = AllocCell();
    breaker->tag = kLineWidth;
    // The breaker takes over the rest of the list before it is hooked in, so the fourth vertex
    // stays reachable and TearDown frees the whole list through item->link.
    breaker->link = fourth;
    third->link->link = breaker;
    DrawFillItem(window, &f, 3);
    EXPECT_TRUE(Set(55, 25)) << "the triangle of the first three";
    // The full square would cover (25, 55); the triangle (20,20), (60,20), (60,60) lies on the
    // other side of its diagonal.
    EXPECT_FALSE(Set(25, 55)) << "the fourth vertex is not part of it";
}

TEST_F(FillTest, HugeAndFarPolygons) {
    // A square far larger than the screen around it fills every pixel; one
    // with a vertex a world away keeps its visible edge's direction.
    LineData f = Fill({{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}}, 0, 0);
    EXPECT_EQ(DrawFillItem(window, &f, 3), 1);
    EXPECT_EQ(CountSet(), kWidth * kHeight);
    Clear();
    f = Fill({{0, 0}, {1e12, 1e12}, {0, 1e12}}, 0, 0);   // the triangle left of the diagonal
    DrawFillItem(window, &f, 3);
    for (int y = 0; y < kHeight; y++) {
        ASSERT_TRUE(Set(y, y)) << y;
        // Column y + 1 is not tested, which leaves one pixel of room for rounding along the
        // diagonal.
        EXPECT_FALSE(Set(y + 2, y)) << y;
        EXPECT_TRUE(y < 2 || Set(0, y)) << y;
    }
    // Nothing is compared in this loop: the 64 draws, over all flags and styles with huge, NaN and
    // very thin input, just have to return.
    for (uint8_t flags = 0; flags < 4; flags++) {
        for (int style = 0; style < 8; style++) {
            LineData g = Fill({{-1e300, 5}, {1e9, -1e9}, {80, 1e15}, {std::nan(""), 4}}, style, 1e9);
            DrawFillItem(window, &g, flags);
            g = Fill({{10, 10}, {1e7, 20}, {30, 1e7}}, style, 1e-9);
            DrawFillItem(window, &g, flags);
        }
    }
}

TEST_F(FillTest, GoldenStyles) {
    // The eight styles as their own, pen 3, in two rows of four, each a
    // pentagon with a notch.
    for (int style = 0; style < 8; style++) {
        // Cells are 39 by 58 pixels and a pentagon spans 32 by 50, so neighbours stay apart even
        // with a pen of 3. Style 5, for example, falls in the second column of the second row, at
        // (45, 64).
        const double x = 6 + 39 * (style % 4), y = 6 + 58 * (style / 4);
        LineData f = Fill({{x, y}, {x + 32, y + 4}, {x + 28, y + 50}, {x + 16, y + 30}, {x + 2, y + 46}}, style, 3);
        DrawFillItem(window, &f, 0);
    }
    EXPECT_TRUE(Golden("drawfills_styles"));
}

TEST_F(FillTest, NamesAndOwnTexts) {
    // The fonts are built before the first text is drawn, and the last line of the test releases
    // all font slots again.
    ASSERT_EQ(BuildLegacyStrokeFont(), 1);
    ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    Cell* signal = AllocCell();
    StoreCellText(signal, "NET");
    Cell* own = AllocCell();
    StoreCellText(own, "Area");
    // The record is taken by value, so the change of colour stays inside. The pixels counted have
    // the complement of the fill colour, 0xFFFFFF - 0x00FF00 = 0xFF00FF, which keeps the polygon's
    // own pixels out of the count.
    auto textPixels = [&](LineData f, uint8_t flags) {
        f.colour = 0x00FF00;
        Clear();
        DrawFillItem(window, &f, flags);
        return int(std::count(BackBufferPixels, BackBufferPixels + kWidth * kHeight, 0xFF00FFu));
    };
    // Name mode: a third of the height; 24 pixels high gives 8, drawn, 23
    // gives 7.7, not.
    LineData f = Fill({{10, 10}, {150, 10}, {150, 34}, {10, 34}}, 7, 0);
    f.signal = signal;
    EXPECT_GT(textPixels(f, kFillFlagNameMode), 0);
    f = Fill({{10, 10}, {150, 10}, {150, 33}, {10, 33}}, 7, 0);
    // Fill returns a new record with no signal, so it has to be set again.
    f.signal = signal;
    EXPECT_EQ(textPixels(f, kFillFlagNameMode), 0);
    // The own text shows without name mode, whatever its size.
    f.text = own->link;
    EXPECT_GT(textPixels(f, 0), 0);
    // In name mode the own text is left out.
    LineData withoutText = f;
    withoutText.text = nullptr;
    // The record without text already gave 0 in name mode above, so any pixel of the own text
    // would make the two counts differ.
    EXPECT_EQ(textPixels(f, kFillFlagNameMode), textPixels(withoutText, kFillFlagNameMode));
    FreeChain(signal->link);
    FreeCell(signal);
    // f.text points into this chain, so it can be freed only after the last draw.
    FreeChain(own->link);
    FreeCell(own);
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
}
