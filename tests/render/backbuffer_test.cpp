// The back buffer and the screen output on the native fake desktop: the
// buffer's layout, region arithmetic against a pixel-by-pixel model, the
// visible rectangles of covered windows, the walk with its cuts, the copies
// that reach the fake screen, world-rectangle mapping, scrolling, and the
// ScreenLock between two threads.
#include "render/backbuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "render/posix/screendevice_fake.h"

namespace {

// A ScreenRect leaves out its right and bottom edges, so this is 200 x 150 pixels.
// BackBufferBounds and ClipRect are inclusive and would end at 199 and 149.
constexpr ScreenRect kDesktop = {0, 0, 200, 150};

// Each pixel of the test desktop gets its own value, because y stays below 1000. The largest is
// 199150, far from the 0xEEEEEE fill, so a pixel copied to the wrong place shows up just like one
// that was not copied.
uint32_t Pattern(int32_t x, int32_t y) { return uint32_t(x * 1000 + y + 1); }

// Takes desktop coordinates, which may be negative, and subtracts the buffer's corner to find the
// index. There is no range check, so the point must lie inside BackBufferBounds.
uint32_t& Pixel(int32_t x, int32_t y) {
    return BackBufferPixels[size_t(y - BackBufferBounds.top) * size_t(BackBufferSize.width) +
                            size_t(x - BackBufferBounds.left)];
}

void FillPattern() {
    for (int32_t y = BackBufferBounds.top; y <= BackBufferBounds.bottom; y++)
        for (int32_t x = BackBufferBounds.left; x <= BackBufferBounds.right; x++) Pixel(x, y) = Pattern(x, y);
}

// Runs one whole walk and collects the ClipRect that each step leaves in the shared global. The
// edges are stored as they are, inclusive, so expected right and bottom values are one less than
// those of a ScreenRect.
std::vector<ScreenRect> Walk(const PixelRect* limit = nullptr) {
    std::vector<ScreenRect> seen;
    while (NextVisibleRect(limit)) seen.push_back({ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom});
    return seen;
}

// Compares position by position, so the tests also fix the order of the rectangles: bands from top
// to bottom, and left to right within a band.
bool SameRects(const std::vector<ScreenRect>& a, const std::vector<ScreenRect>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

class ScreenOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScreenDeviceFake();
        ASSERT_EQ(RebuildBackBuffer(kDesktop), 1);
        // The screen is filled with a colour the pattern does not use, so untouched pixels can be
        // recognised.
        SetFakeScreen(kDesktop, 0xEEEEEE);
    }
    // A failed ASSERT may leave a test in the middle of an output. Open outputs are therefore
    // ended until this thread no longer holds the lock, before the buffer is freed; otherwise the
    // next test would find the lock taken.
    void TearDown() override {
        while (HoldsSpinLock(&ScreenLock)) FinishScreenOutput(-1);
        FreeBackBuffer();
        ResetScreenDeviceFake();
    }
};

}  // namespace

// ---- The buffer

TEST(BackBuffer, TwoMonitorsSideBySide) {
    // The left monitor has negative coordinates. The width is 1920 + 1920 = 3840, and the
    // exclusive right edge 1920 becomes the inclusive 1919.
    ASSERT_EQ(RebuildBackBuffer({-1920, 0, 1920, 1080}), 1);
    EXPECT_EQ(BackBufferBounds.left, -1920);
    EXPECT_EQ(BackBufferBounds.top, 0);
    EXPECT_EQ(BackBufferBounds.right, 1919);
    EXPECT_EQ(BackBufferBounds.bottom, 1079);
    EXPECT_EQ(BackBufferSize.width, 3840);
    EXPECT_EQ(BackBufferSize.height, 1080);
    EXPECT_EQ(BackBufferStride, 3840 * 4);
    EXPECT_EQ(BackBufferInfo.size, 40u);
    EXPECT_EQ(BackBufferInfo.width, 3840);
    // In a Windows bitmap header a negative height means that the top row comes first in memory,
    // which is the order the indexing in Pixel() needs.
    EXPECT_EQ(BackBufferInfo.height, -1080);
    EXPECT_EQ(BackBufferInfo.planes, 1);
    EXPECT_EQ(BackBufferInfo.bitCount, 32);
    EXPECT_EQ(BackBufferInfo.sizeImage, 3840u * 1080u * 4u);
    EXPECT_EQ(BackBufferInfo.xPelsPerMeter, 3937);
    EXPECT_EQ(BackBufferInfo.yPelsPerMeter, 3937);
    FreeBackBuffer();
    EXPECT_EQ(BackBufferPixels, nullptr);
    EXPECT_TRUE(IsEmptyPixelRect(BackBufferBounds));
}

TEST(BackBuffer, RefusesEmptyAndOversizedDesktops) {
    // The last desktop is 80000 x 80000 pixels of 4 bytes, 25.6 billion bytes, which no 32-bit
    // size can hold.
    const struct {
        const char* name;
        ScreenRect desktop;
    } cases[] = {
        {"empty", {10, 10, 10, 20}},
        {"inverted", {10, 10, 0, 20}},
        {"over 4 GB", {-40000, -40000, 40000, 40000}},
    };
    for (const auto& c : cases) {
        // A valid buffer is built first, so the checks prove that a refused rebuild also drops the
        // old buffer and its bounds.
        ASSERT_EQ(RebuildBackBuffer({0, 0, 10, 10}), 1);
        EXPECT_EQ(RebuildBackBuffer(c.desktop), 0) << c.name;
        EXPECT_EQ(BackBufferPixels, nullptr) << c.name;
        EXPECT_TRUE(IsEmptyPixelRect(BackBufferBounds)) << c.name;
    }
}

TEST(BackBuffer, TruncPixel) {
    // Truncation goes towards zero, so -0.5 gives 0 and not -1. Converting a double that does not
    // fit an int32_t is undefined in C++, so large values stop at 2^30 either way and NaN gives 0.
    // The limit is half the type's range, which leaves room to add a screen coordinate afterwards.
    const struct {
        double v;
        int32_t expected;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {-0.5, 0}, {0.0, 0}, {1e300, 1 << 30}, {-1e300, -(1 << 30)}, {0.0 / 0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncPixel(c.v), c.expected) << c.v;
}

// ---- Regions, checked pixel by pixel against sets of points

namespace {

constexpr int kGrid = 24;

// Checks the form that the region code must keep: no empty rectangles, bands ordered from top to
// bottom, and equal top and bottom within a band. Rectangles that touch within a band must have
// been joined, so columns 0 to 3 beside 3 to 6 fail, while 0 to 3 beside 6 to 10 pass.
bool IsBanded(const ScreenRegion& region) {
    const std::vector<ScreenRect>& r = region.rects;
    for (size_t i = 0; i < r.size(); i++) {
        if (r[i].right <= r[i].left || r[i].bottom <= r[i].top) return false;
        if (i == 0) continue;
        const ScreenRect &p = r[i - 1], &q = r[i];
        if (p.top == q.top) {
            if (p.bottom != q.bottom || p.right >= q.left) return false;   // same band: apart, in order
        } else if (q.top < p.bottom) {
            return false;                                                  // next band starts below
        }
    }
    return true;
}

ScreenRect RandomRect(std::mt19937& random) {
    // Coordinates go slightly past the grid, and two equal ones make an empty rectangle, so empty
    // input is tested too.
    std::uniform_int_distribution<int> coordinate(-2, kGrid + 2);
    int x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool InRect(const ScreenRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

TEST(ScreenRegion, OperationsMatchPointSets) {
    // The fixed seed repeats the same rounds on each run, so a round number in a failure message
    // can be found again.
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        // Two regions, each a union of a few rectangles.
        ScreenRegion a, b;
        std::vector<ScreenRect> partsA, partsB;
        // The plain rectangles are kept beside the regions. They are the model: a point is in a if
        // any rectangle of partsA holds it, which needs none of the code under test.
        for (int i = 0; i < 4; i++) {
            partsA.push_back(RandomRect(random));
            partsB.push_back(RandomRect(random));
            a = UniteRegions(a, RegionFromRect(partsA.back()));
            b = UniteRegions(b, RegionFromRect(partsB.back()));
        }
        ScreenRegion both = IntersectRegions(a, b), less = SubtractRegions(a, b), all = UniteRegions(a, b);
        // SubtractRegionRect and IntersectRegionRect change their region in place, so they work on
        // copies and leave a intact for the other checks.
        ScreenRegion cut = a;
        SubtractRegionRect(&cut, partsB[0]);
        ScreenRegion kept = a;
        IntersectRegionRect(&kept, partsB[0]);
        for (const ScreenRegion* r : {&a, &b, &both, &less, &all, &cut, &kept})
            ASSERT_TRUE(IsBanded(*r)) << "round " << round;
        // The scan reaches past the furthest rectangle on each side, so a region that grew too far
        // is caught as well.
        for (int y = -3; y < kGrid + 3; y++) {
            for (int x = -3; x < kGrid + 3; x++) {
                bool inA = false, inB = false;
                for (const ScreenRect& r : partsA) inA = inA || InRect(r, x, y);
                for (const ScreenRect& r : partsB) inB = inB || InRect(r, x, y);
                bool inFirstB = InRect(partsB[0], x, y);
                ASSERT_EQ(RegionContainsPoint(a, x, y), inA) << round << " " << x << "," << y;
                ASSERT_EQ(RegionContainsPoint(both, x, y), inA && inB) << round << " " << x << "," << y;
                ASSERT_EQ(RegionContainsPoint(less, x, y), inA && !inB) << round << " " << x << "," << y;
                ASSERT_EQ(RegionContainsPoint(all, x, y), inA || inB) << round << " " << x << "," << y;
                ASSERT_EQ(RegionContainsPoint(cut, x, y), inA && !inFirstB) << round << " " << x << "," << y;
                ASSERT_EQ(RegionContainsPoint(kept, x, y), inA && inFirstB) << round << " " << x << "," << y;
            }
        }
    }
}

TEST(ScreenRegion, HoleMakesThreeBandsAndGrowsPastAnyFixedLimit) {
    ScreenRegion region = RegionFromRect({0, 0, 10, 10});
    SubtractRegionRect(&region, {3, 3, 6, 6});
    // Rows 0 to 3 and 6 to 10 stay whole, and the rows of the hole split into a left and a right
    // piece, which gives four rectangles.
    EXPECT_TRUE(SameRects(region.rects, {{0, 0, 10, 3}, {0, 3, 3, 6}, {6, 3, 10, 6}, {0, 6, 10, 10}}));

    // A chequerboard of 100 x 50 holes: far more rectangles than a region
    // buffer of 32,736 bytes would hold.
    ScreenRegion holes;
    // The holes are pushed straight into the list, so the loops have to produce banded order
    // themselves: rows outside, columns inside, with a gap of 2 between neighbours.
    for (int y = 0; y < 200; y += 4)
        for (int x = 0; x < 400; x += 4) holes.rects.push_back({x, y, x + 2, y + 2});
    ScreenRegion board = SubtractRegions(RegionFromRect({0, 0, 400, 200}), holes);
    // Each of the 50 rows of holes leaves 100 gaps plus one full-width band below, 50 x 101 = 5050
    // rectangles. With a 32-byte header and 16 bytes per rectangle, 32,736 bytes would hold 2044.
    EXPECT_GT(board.rects.size(), 2044u);
    EXPECT_TRUE(IsBanded(board));
    EXPECT_TRUE(RegionContainsPoint(board, 2, 0));
    // The first hole covers 0 and 1 in both directions, so (1, 1) is out, while column 2 starts
    // the first gap.
    EXPECT_FALSE(RegionContainsPoint(board, 1, 1));
}

// ---- Visible rectangles

TEST_F(ScreenOutputTest, VisibleRectanglesLeaveOutCoveringWindows) {
    // In the last case the left window covers columns up to 30 over the full height, and the other
    // one only columns from 90 and rows from 70. The client area 10 to 110 is left with 30 to 110
    // above row 70 and 30 to 90 below it.
    const struct {
        const char* name;
        std::vector<ScreenRect> others;   // frames stacked above the target
        std::vector<ScreenRect> expected;
    } cases[] = {
        {"alone", {}, {{10, 10, 110, 90}}},
        {"right half covered", {{60, 0, 180, 140}}, {{10, 10, 60, 90}}},
        {"hole in the middle", {{40, 30, 70, 50}}, {{10, 10, 110, 30}, {10, 30, 40, 50}, {70, 30, 110, 50}, {10, 50, 110, 90}}},
        {"entirely covered", {{0, 0, 200, 150}}, {}},
        {"two windows", {{0, 0, 30, 150}, {90, 70, 200, 150}}, {{30, 10, 110, 70}, {30, 70, 90, 90}}},
    };
    for (const auto& c : cases) {
        ResetScreenDeviceFake();
        SetFakeScreen(kDesktop, 0);
        // The border of 4 turns the frame (6, 6, 114, 94) into the client area (10, 10, 110, 90).
        // Windows added later lie above the earlier ones.
        WindowHandle target = AddFakeWindow(1, {6, 6, 114, 94}, 4);
        for (size_t i = 0; i < c.others.size(); i++) AddFakeWindow(int(i) + 2, c.others[i], 2);
        ASSERT_EQ(BeginScreenOutput(target), 1) << c.name;
        EXPECT_TRUE(SameRects(VisibleRectList.rects, c.expected)) << c.name;
        // OutputClientRect describes the whole client area however much of it is covered, with
        // inclusive edges both as pixels and as doubles.
        EXPECT_EQ(OutputClientRect.pixels.left, 10) << c.name;
        EXPECT_EQ(OutputClientRect.pixels.bottom, 89) << c.name;
        EXPECT_EQ(OutputClientRect.bottom, 89.0) << c.name;
        std::vector<ScreenRect> walked = Walk();
        ASSERT_EQ(walked.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < walked.size(); i++) {
            EXPECT_EQ(walked[i].right, c.expected[i].right - 1) << c.name;   // the ClipRect is inclusive
            EXPECT_EQ(walked[i].bottom, c.expected[i].bottom - 1) << c.name;
        }
        // The walk above ended with a 0, which also rewinds it, so the next call gives the first
        // rectangle again. With nothing visible it gives 0 once more.
        EXPECT_EQ(NextVisibleRect(nullptr), 1 - int(c.expected.empty())) << c.name << ": the walk starts again";
        EXPECT_EQ(EndScreenOutput(), 1) << c.name;
        // The output must give back each screen device it opened, whatever the number of visible
        // rectangles.
        EXPECT_EQ(TheScreenDeviceFake().devicesOpen, 0) << c.name;
    }
}

TEST_F(ScreenOutputTest, WindowBelowDoesNotCountAndDesktopCuts) {
    AddFakeWindow(2, {0, 0, 200, 150}, 0);                        // below the target
    // The border of 5 makes the client area (-45, 105, 55, 185). Only (0, 105, 55, 150) of it lies
    // on the desktop, and the window added before this one covers nothing because it is further
    // down the stack.
    WindowHandle target = AddFakeWindow(1, {-50, 100, 60, 190}, 5);   // off the desktop's left and bottom
    ASSERT_EQ(BeginScreenOutput(target), 1);
    EXPECT_TRUE(SameRects(VisibleRectList.rects, {{0, 105, 55, 150}}));
    // The ClipRect before the walk keeps to the buffer as well.
    EXPECT_EQ(ClipRect.left, 0);
    EXPECT_EQ(ClipRect.bottom, 149);
    EndScreenOutput();
}

TEST_F(ScreenOutputTest, RegionExtraClipAndLimitCutTheWalk) {
    WindowHandle target = AddFakeWindow(1, {0, 0, 100, 100}, 0);
    AddFakeWindow(2, {40, 0, 60, 100}, 0);   // splits the client into two columns
    // The region is in screen coordinates and cuts the visible list itself. ExtraClipRect and the
    // walk's limit cut only what each step returns and leave the list as it is.
    ScreenRegion region = RegionFromRect({0, 10, 100, 60});
    ASSERT_EQ(BeginScreenOutputClipped(target, &region), 1);
    EXPECT_TRUE(SameRects(VisibleRectList.rects, {{0, 10, 40, 60}, {60, 10, 100, 60}}));

    // ExtraClipRect is inclusive, so row 30 belongs to the result: columns 60 to 99 and rows 10 to
    // 30.
    ExtraClipRect = {50, 0, 199, 30};   // meets only the right column
    EXPECT_TRUE(SameRects(Walk(), {{60, 10, 99, 30}}));
    // An empty ExtraClipRect means no extra cut. It is cleared so that the next walk shows the
    // effect of the limit alone.
    ExtraClipRect = {};
    PixelRect limit = {30, 20, 45, 25};   // meets only the left column
    EXPECT_TRUE(SameRects(Walk(&limit), {{30, 20, 39, 25}}));
    PixelRect nowhere = {150, 120, 160, 130};
    // When no rectangle meets the limit, the very first call returns 0; an empty ClipRect is never
    // handed out for drawing.
    EXPECT_EQ(NextVisibleRect(&nowhere), 0);
    EndScreenOutput();
}

TEST_F(ScreenOutputTest, ProbesOnlyWhereTheWindowMeetsTheDesktop) {
    // A window far larger than the desktop costs probes for the desktop's
    // part only.
    WindowHandle target = AddFakeWindow(1, {-100000, -100000, 100000, 100000}, 0);
    ASSERT_EQ(BeginScreenOutput(target), 1);
    EXPECT_TRUE(SameRects(VisibleRectList.rects, {kDesktop}));
    // The bound allows one probe per 16 pixels and two more in each direction: (12 + 2) x (9 + 2)
    // = 154. Probing the full 200000 x 200000 window at that step would take over 150 million.
    EXPECT_LE(TheScreenDeviceFake().pointQueries, (200 / 16 + 2) * (150 / 16 + 2));
    EndScreenOutput();
}

TEST_F(ScreenOutputTest, MissingWindowGivesAnEmptyWalk) {
    // No window has this handle, yet the output starts and must be ended like any other. It just
    // has no visible rectangles, and a blit succeeds without copying.
    ASSERT_EQ(BeginScreenOutput(FakeWindowHandle(9)), 1);
    EXPECT_EQ(NextVisibleRect(nullptr), 0);
    EXPECT_TRUE(IsEmptyPixelRect(ClipRect));
    EXPECT_EQ(BlitScreenRect({0, 0, 10, 10}), 1);   // nothing to copy to
    EXPECT_EQ(EndScreenOutput(), 1);
    EXPECT_EQ(TheScreenDeviceFake().copies, 0);
}

// ---- Copies

TEST_F(ScreenOutputTest, EndCopiesOnlyVisiblePixels) {
    WindowHandle target = AddFakeWindow(1, {10, 10, 110, 90}, 0);
    AddFakeWindow(2, {60, 0, 200, 150}, 0);
    FillPattern();
    ASSERT_EQ(BeginScreenOutput(target), 1);
    // Nothing was blitted during this output, so ending it copies the client area, limited to its
    // visible rectangles.
    EXPECT_EQ(EndScreenOutput(), 1);
    EXPECT_EQ(FakeScreenPixel(10, 10), Pattern(10, 10));
    // Column 59 is the last before the covering window at 60, and row 89 the last of the client
    // area, so this pixel tests both exclusive edges.
    EXPECT_EQ(FakeScreenPixel(59, 89), Pattern(59, 89));
    EXPECT_EQ(FakeScreenPixel(60, 50), 0xEEEEEEu) << "under the covering window";
    EXPECT_EQ(FakeScreenPixel(9, 50), 0xEEEEEEu) << "outside the client area";
}

TEST_F(ScreenOutputTest, EndCopiesAroundAWindowInsideTheTarget) {
    // The small window splits the target's rows in two runs of columns.
    WindowHandle target = AddFakeWindow(1, {10, 10, 150, 120}, 2);
    AddFakeWindow(2, {40, 30, 70, 60}, 0);
    AddFakeWindow(3, {140, 100, 220, 160}, 0);
    FillPattern();
    ASSERT_EQ(BeginScreenOutput(target), 1);
    EXPECT_EQ(EndScreenOutput(), 1);
    for (int32_t y = 0; y < 150; y++) {
        for (int32_t x = 0; x < 200; x++) {
            // The border of 2 shrinks the frame to the client area (12, 12, 148, 118). Every pixel
            // of the screen is compared, so both a missing copy and one that spills over a
            // covering window are found.
            bool client = x >= 12 && x < 148 && y >= 12 && y < 118;
            bool covered = (x >= 40 && x < 70 && y >= 30 && y < 60) || (x >= 140 && y >= 100);
            ASSERT_EQ(FakeScreenPixel(x, y), client && !covered ? Pattern(x, y) : 0xEEEEEEu) << x << "," << y;
        }
    }
}

TEST_F(ScreenOutputTest, BlitScreenRectCutsToTheBufferAndKeepsPlaces) {
    WindowHandle target = AddFakeWindow(1, {-20, -10, 80, 60}, 0);
    FillPattern();
    ASSERT_EQ(BeginScreenOutput(target), 1);
    // The coordinates are inclusive, so right 4 before left 5 is an empty rectangle. A rectangle
    // of one column would have equal left and right.
    EXPECT_EQ(BlitScreenRect({5, 5, 4, 10}), 0) << "empty";
    EXPECT_EQ(BlitScreenRect({300, 300, 310, 310}), 0) << "off the buffer";
    // The client area starts at (-20, -10), outside the buffer. The copy must begin at (0, 0) and
    // still put each pixel at its own place, without shifting the picture by the part cut off.
    EXPECT_EQ(BlitScreenRect(OutputClientRect.pixels), 1);
    // With -1 the output ends without its own copy, which would otherwise hide what the blit had
    // done.
    EXPECT_EQ(FinishScreenOutput(-1), 1);
    EXPECT_EQ(TheScreenDeviceFake().copies, 1) << "the flag leaves out the copy of the whole client area";
    for (int32_t y : {0, 20, 59})
        for (int32_t x : {0, 33, 79}) EXPECT_EQ(FakeScreenPixel(x, y), Pattern(x, y)) << x << "," << y;
}

namespace {

// Fills in only what mapping and scrolling need here; all other fields, the tool windows among
// them, stay zero. The client rectangle is given in screen coordinates.
EditingWindow ViewWindow(WindowHandle view, const ScreenRect& client, double zoom, double ox, double oy) {
    EditingWindow w = {};
    w.View = view;
    w.WindowRect = client;
    w.Zoom = zoom;
    w.ViewOrigin = {ox, oy};
    return w;
}

}  // namespace

TEST_F(ScreenOutputTest, WorldRectanglesMapToPixels) {
    WindowHandle view = AddFakeWindow(1, {20, 10, 180, 130}, 0);
    EditingWindow w = ViewWindow(view, {20, 10, 180, 130}, 10.0, 1.0, 2.0);
    // World y points up, so the larger y gives the top edge. The screen edges less the client
    // corner (20, 10) give the expected client rectangle: 24 - 20 = 4, 100 - 10 = 90, 41 - 20 = 21
    // and 141 - 10 = 131. It may pass the client height of 120, as the invalidated rectangle is
    // not cut.
    const struct {
        const char* name;
        Extents world;
        int result;
        ScreenRect client;   // invalidated, client coordinates
    } cases[] = {
        // Screen: left 20 + trunc(0.5 x 10 - 0.5) = 24, top 130 + trunc(-3 x 10 - 0.5) = 100,
        // right 20 + trunc(2 x 10 + 0.5) + 1 = 41, bottom 130 + trunc(1 x 10 + 0.5) + 1 = 141.
        {"inside", {1.5, 1.0, 3.0, 5.0}, 1, {4, 90, 21, 131}},
        {"zero width", {2.0, 1.0, 2.0, 5.0}, 0, {}},
        {"zero height", {1.0, 3.0, 2.0, 3.0}, 0, {}},
        {"inverted", {3.0, 1.0, 2.0, 5.0}, 0, {}},
        {"not a number", {0.0 / 0.0, 1.0, 2.0, 5.0}, 0, {}},
    };
    for (const auto& c : cases) {
        // The fake keeps adding to this list, so it is emptied to count each case by itself.
        TheScreenDeviceFake().invalidations.clear();
        EXPECT_EQ(InvalidateWorldRect(&w, c.world), c.result) << c.name;
        if (!c.result) {
            EXPECT_TRUE(TheScreenDeviceFake().invalidations.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(TheScreenDeviceFake().invalidations.size(), 1u) << c.name;
        const FakeInvalidation& got = TheScreenDeviceFake().invalidations[0];
        EXPECT_EQ(got.window, view);
        EXPECT_FALSE(got.whole);
        EXPECT_TRUE(SameRects({got.rect}, {c.client})) << c.name;
    }

    // The blit copies the same pixels to the same place.
    FillPattern();
    // BlitWorldRect copies through the open output, so it has to stand between begin and end.
    // Ending with -1 leaves only its pixels on the screen.
    ASSERT_EQ(BeginScreenOutput(view), 1);
    EXPECT_EQ(BlitWorldRect(&w, cases[0].world), 1);
    EXPECT_EQ(BlitWorldRect(&w, {100.0, 100.0, 101.0, 101.0}), 0) << "off the buffer";
    FinishScreenOutput(-1);
    for (int32_t y = 0; y < 150; y++) {
        for (int32_t x = 0; x < 200; x++) {
            bool inside = x >= 24 && x < 41 && y >= 100 && y < 130;   // the client ends at row 130
            ASSERT_EQ(FakeScreenPixel(x, y), inside ? Pattern(x, y) : 0xEEEEEEu) << x << "," << y;
        }
    }
}

// ---- Scrolling

TEST_F(ScreenOutputTest, ScrollMovesVisiblePixelsAsTheScreenDoes) {
    const struct {
        const char* name;
        int32_t dx, dy;
        ScreenRect tool;   // a tool window over the view, cutting its visible region
    } cases[] = {
        {"down right, hole", 3, 2, {60, 40, 90, 60}},
        {"up left, hole", -3, -2, {60, 40, 90, 60}},
        {"right, two columns", 7, 0, {70, 0, 75, 150}},
        {"left, two columns", -7, 0, {70, 0, 75, 150}},
        {"up right, two columns", 5, -4, {70, 0, 75, 150}},
        {"down left, two columns", -5, 4, {70, 0, 75, 150}},
        {"down, two rows", 0, 6, {0, 60, 200, 64}},
        {"up, two rows", 0, -6, {0, 60, 200, 64}},
        {"wider than a column", 12, 1, {40, 0, 125, 150}},
    };
    for (const auto& c : cases) {
        ResetScreenDeviceFake();
        FillPattern();
        // The scroll moves pixels inside one buffer. Without this copy the old value of a source
        // pixel would be gone once another pixel had been written over it.
        std::vector<uint32_t> before(BackBufferPixels, BackBufferPixels + 200 * 150);
        WindowHandle view = AddFakeWindow(1, {20, 20, 140, 120}, 0);
        WindowHandle tool = AddFakeWindow(2, c.tool, 0);
        EditingWindow w = ViewWindow(view, {20, 20, 140, 120}, 1.0, 0.0, 0.0);
        // The tool window is on the fake desktop and also entered in the view's list of tool
        // windows, and the model below removes the same rectangle from the client area.
        w.ToolWindows[3] = tool;
        ScreenRegion visible = RegionFromRect({20, 20, 140, 120});
        SubtractRegionRect(&visible, c.tool);

        ASSERT_EQ(ScrollViewPixels(&w, c.dx, c.dy), 1) << c.name;
        ASSERT_EQ(TheScreenDeviceFake().scrolls.size(), 1u) << c.name;
        EXPECT_EQ(TheScreenDeviceFake().scrolls[0].dx, c.dx) << c.name;
        // The scroll takes the lock for its own work and must have released it on return, or the
        // next draw would be refused.
        EXPECT_FALSE(HoldsSpinLock(&ScreenLock));

        // The model: every destination pixel of a visible rectangle whose
        // source lies in the client area takes the old source pixel, unless
        // the scroll crosses that rectangle whole.
        std::vector<uint32_t> expected = before;
        for (const ScreenRect& r : visible.rects) {
            // In the widest case the right column covers 125 to 140, so a shift of 12 still moves
            // pixels there; from 15 on it would be skipped.
            if (std::abs(c.dx) >= r.right - r.left || std::abs(c.dy) >= r.bottom - r.top) continue;
            for (int32_t y = r.top; y < r.bottom; y++)
                for (int32_t x = r.left; x < r.right; x++) {
                    // The source may lie under the tool window. With dx = 12, column 125 takes
                    // column 113, which the tool covers on the screen but which still exists in
                    // the back buffer.
                    int32_t sx = x - c.dx, sy = y - c.dy;
                    if (sx < 20 || sx >= 140 || sy < 20 || sy >= 120) continue;
                    expected[size_t(y) * 200 + size_t(x)] = before[size_t(sy) * 200 + size_t(sx)];
                }
        }
        for (int32_t y = 0; y < 150; y++)
            for (int32_t x = 0; x < 200; x++)
                ASSERT_EQ(Pixel(x, y), expected[size_t(y) * 200 + size_t(x)]) << c.name << " at " << x << "," << y;
    }
}

TEST_F(ScreenOutputTest, ScrollOfAMissingViewDoesNothing) {
    // The handle belongs to no window. The scroll must then stop before it touches the screen, and
    // SubtractWindowRect likewise reports 0 for a null region, a null window and an unknown one.
    EditingWindow w = ViewWindow(FakeWindowHandle(5), {0, 0, 10, 10}, 1.0, 0.0, 0.0);
    EXPECT_EQ(ScrollViewPixels(&w, 1, 1), 0);
    EXPECT_TRUE(TheScreenDeviceFake().scrolls.empty());
    EXPECT_EQ(SubtractWindowRect(nullptr, FakeWindowHandle(5)), 0);
    ScreenRegion region = RegionFromRect(kDesktop);
    EXPECT_EQ(SubtractWindowRect(&region, nullptr), 0);
    EXPECT_EQ(SubtractWindowRect(&region, FakeWindowHandle(5)), 0);
}

// ---- The ScreenLock

TEST(ScreenLockTest, OwnerTakesReleasesAndIsNotReentrant) {
    SpinLock lock;
    // AcquireSpinLock returns 0 on success and 1 on failure. Its second argument is the time to
    // wait, and passing 0 releases the lock instead of taking it.
    EXPECT_EQ(AcquireSpinLock(&lock, 50), 0);
    EXPECT_EQ(HoldsSpinLock(&lock), 1);
    EXPECT_EQ(AcquireSpinLock(&lock, 50), 1) << "not re-entrant";
    // The -1 start values differ from both results, so a thread that never ran its calls would
    // fail the checks.
    int otherTook = -1, otherReleased = -1;
    std::thread other([&] {
        otherTook = AcquireSpinLock(&lock, 30);
        otherReleased = AcquireSpinLock(&lock, 0);
    });
    // The two results are plain ints. Joining first makes the thread's writes visible here and
    // rules out a data race.
    other.join();
    EXPECT_EQ(otherTook, 1) << "held by the first thread";
    EXPECT_EQ(otherReleased, 1) << "only the owner releases";
    EXPECT_EQ(HoldsSpinLock(&lock), 1);
    EXPECT_EQ(AcquireSpinLock(&lock, 0), 0);
    EXPECT_EQ(HoldsSpinLock(&lock), 0);
    // Releasing a lock that nobody holds is reported as a failure, just like a release by a thread
    // that is not the owner.
    EXPECT_EQ(AcquireSpinLock(&lock, 0), 1) << "already free";
}

TEST(ScreenLockTest, WaiterGetsTheLockOnceReleased) {
    SpinLock lock;
    ASSERT_EQ(AcquireSpinLock(&lock, 50), 0);
    // Atomic because it is read below while the waiter may still be running.
    std::atomic<int> took{-1};
    std::thread waiter([&] {
        took = AcquireSpinLock(&lock, 5000);
        // Only the owner can release, so the waiter has to give the lock back itself.
        AcquireSpinLock(&lock, 0);
    });
    // The pause gives the waiter time to start and block. It is far shorter than the waiter's own
    // limit of 5000, so a result by now could only mean that the lock did not hold it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(took.load(), -1) << "still waiting";
    AcquireSpinLock(&lock, 0);
    waiter.join();
    EXPECT_EQ(took.load(), 0);
}

TEST_F(ScreenOutputTest, TwoThreadsDrawOneAfterTheOther) {
    // The windows lie side by side, so each is fully visible and the threads write to separate
    // columns. What they share is the lock, the ClipRect and the state of the walk.
    WindowHandle a = AddFakeWindow(1, {0, 0, 100, 150}, 0);
    WindowHandle b = AddFakeWindow(2, {100, 0, 200, 150}, 0);
    // A thread starved past the lock's time-out on a loaded machine is
    // refused, which is allowed; what must never happen is two outputs at
    // once.
    std::atomic<int> inside{0}, overlaps{0}, drawn{0};
    auto draw = [&](WindowHandle window, uint32_t colour) {
        for (int i = 0; i < 200; i++) {
            // A refused begin still has to be matched by an end, which closes the refused output
            // without releasing the other thread's lock.
            if (!BeginScreenOutput(window)) {
                EndScreenOutput();
                continue;
            }
            drawn++;
            // fetch_add returns the value before the addition, so anything but 0 means that the
            // other thread is between its begin and end at this moment.
            if (inside.fetch_add(1) != 0) overlaps++;
            while (NextVisibleRect(nullptr))
                for (int32_t y = ClipRect.top; y <= ClipRect.bottom; y++) Pixel(ClipRect.left, y) = colour;
            // The counter must drop before the output ends. Ending releases the lock, and the
            // other thread could then enter and be counted as an overlap that did not happen.
            inside.fetch_sub(1);
            EndScreenOutput();
        }
    };
    std::thread first(draw, a, 1u), second(draw, b, 2u);
    first.join();
    second.join();
    EXPECT_GT(drawn.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(HoldsSpinLock(&ScreenLock), 0);
    // Each thread paints only the left column of its visible rectangle, so columns 0 and 100 show
    // the two colours.
    EXPECT_EQ(Pixel(0, 75), 1u);
    EXPECT_EQ(Pixel(100, 75), 2u);
}

TEST_F(ScreenOutputTest, DrawThatCannotGetTheLockIsSkippedAndInvalidated) {
    WindowHandle a = AddFakeWindow(1, {0, 0, 100, 150}, 0);
    WindowHandle b = AddFakeWindow(2, {100, 0, 200, 150}, 0);
    // The stage leads both threads through fixed steps: 1 when the holder has the lock, 2 when the
    // refused attempt is over, and then 3 or 4 for the holder's own checks. This makes the order
    // certain without relying on timing.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        BeginScreenOutput(b);
        stage = 1;
        while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The holder's output is untouched by the skipped one.
        int rects = 0;
        while (NextVisibleRect(nullptr)) rects++;
        // The holder reports through the stage, so the main thread does the asserting. Its walk
        // must still find its one rectangle, and its end must succeed.
        stage = rects == 1 && EndScreenOutput() == 1 ? 3 : 4;
    });
    while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The lock belongs to the other thread, so the attempt gives up after its wait. From here on
    // the walk, the blit and the end must all report 0 on this thread.
    EXPECT_EQ(BeginScreenOutput(a), 0);
    EXPECT_EQ(NextVisibleRect(nullptr), 0) << "never drawn unlocked";
    EXPECT_EQ(BlitScreenRect({0, 0, 10, 10}), 0);
    EXPECT_EQ(EndScreenOutput(), 0);
    // The skipped window is invalidated as a whole, so its picture is painted later instead of
    // being lost.
    ASSERT_EQ(TheScreenDeviceFake().invalidations.size(), 1u);
    EXPECT_EQ(TheScreenDeviceFake().invalidations[0].window, a);
    EXPECT_TRUE(TheScreenDeviceFake().invalidations[0].whole);
    stage = 2;
    holder.join();
    EXPECT_EQ(stage.load(), 3);
    EXPECT_EQ(HoldsSpinLock(&ScreenLock), 0);
}

TEST_F(ScreenOutputTest, NestedOutputOnTheSameThreadIsRefusedAtOnce) {
    WindowHandle a = AddFakeWindow(1, {0, 0, 100, 150}, 0);
    WindowHandle b = AddFakeWindow(2, {100, 0, 200, 150}, 0);
    ASSERT_EQ(BeginScreenOutput(a), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BeginScreenOutput(b), 0);
    // The lock is not re-entrant, so waiting for it on the thread that owns it could never
    // succeed. The refusal must therefore come at once and not after the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(NextVisibleRect(nullptr), 0) << "the refused output walks nothing";
    // Ends pair with begins from the inside out: the first one closes the refused output, and the
    // outer one stays open with its lock and target.
    EXPECT_EQ(EndScreenOutput(), 0) << "ends the refused output only";
    EXPECT_EQ(ScreenOutputTarget.window, a);
    // The outer walk had not started yet, so it now gives the first rectangle of a, with the
    // inclusive right edge 99.
    EXPECT_EQ(NextVisibleRect(nullptr), 1);
    EXPECT_EQ(ClipRect.right, 99);
    EXPECT_EQ(EndScreenOutput(), 1);
    EXPECT_EQ(HoldsSpinLock(&ScreenLock), 0);
    ASSERT_EQ(TheScreenDeviceFake().invalidations.size(), 1u);
    EXPECT_EQ(TheScreenDeviceFake().invalidations[0].window, b);
}

TEST_F(ScreenOutputTest, ComputeVisibleRectsNeedsTheLock) {
    WindowHandle a = AddFakeWindow(1, {10, 20, 60, 70}, 0);
    // The shared visible list may be changed only under the ScreenLock. Without it the call
    // returns 0 and leaves the list empty.
    EXPECT_EQ(ComputeVisibleRects(a, nullptr), 0);
    EXPECT_TRUE(VisibleRectList.rects.empty());
    VisibleRects own = {{}, -1};
    OutputRect client;
    // This variant writes to the caller's own list and rectangle, so it works without the lock.
    EXPECT_EQ(BuildVisibleRects(a, nullptr, &own, &client), 1);
    EXPECT_TRUE(SameRects(own.rects, {{10, 20, 60, 70}}));
    ASSERT_EQ(AcquireSpinLock(&ScreenLock, 100), 0);
    // A leftover extra clip is planted to show that computing the list clears it; it would
    // otherwise cut the next walk to a few pixels.
    ExtraClipRect = {1, 1, 2, 2};
    EXPECT_EQ(ComputeVisibleRects(a, nullptr), 1);
    EXPECT_TRUE(SameRects(VisibleRectList.rects, {{10, 20, 60, 70}}));
    EXPECT_EQ(ExtraClipRect.right, 0);
    EXPECT_EQ(ClipRect.left, 10);
    EXPECT_EQ(ClipRect.bottom, 69);
    // Computing the list alone does not begin an output, so no window becomes the target.
    EXPECT_EQ(ScreenOutputTarget.window, nullptr) << "not made the target";
    AcquireSpinLock(&ScreenLock, 0);
    EXPECT_EQ(TheScreenDeviceFake().devicesOpen, 0);
}

// ---- Parts left out under other windows

// Where windows keep surfaces of their own, what a view left out under a
// window stays stale once that window goes: the tick marks it for painting
// when a cover has gone, moved or gone behind, or the view has moved.
TEST_F(ScreenOutputTest, PartsLeftOutUnderAWindowArePaintedOnceItGoes) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one edits
        // the fake window stack directly, and no call tells the back buffer about it.
        void (*change)(std::vector<FakeWindow>& stack);   // stack[0] the view, stack[1] its cover
        bool repainted;
    } cases[] = {
        {"nothing changes", [](std::vector<FakeWindow>&) {}, false},
        {"another window opens beside it",
         [](std::vector<FakeWindow>& s) { s.push_back({FakeWindowHandle(3), {150, 0, 200, 20}, {150, 0, 200, 20}}); },
         false},
        {"the cover closes", [](std::vector<FakeWindow>& s) { s.erase(s.begin() + 1); }, true},
        {"the cover moves", [](std::vector<FakeWindow>& s) { s[1].frame.left += 10, s[1].client.left += 10; }, true},
        {"the view comes in front", [](std::vector<FakeWindow>& s) { std::swap(s[0], s[1]); }, true},
        {"the view moves", [](std::vector<FakeWindow>& s) { s[0].frame.top += 5, s[0].client.top += 5; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScreenDeviceFake();
        SetFakeScreen(kDesktop, 0xEEEEEE);
        WindowHandle view = AddFakeWindow(1, {10, 10, 110, 90}, 0);
        AddFakeWindow(2, {60, 40, 160, 140}, 0);
        // This output leaves out the part under the cover, which is what the tick may later have
        // to mark.
        ASSERT_EQ(BeginScreenOutput(view), 1);
        EndScreenOutput();
        c.change(TheScreenDeviceFake().windows);
        EXPECT_EQ(RepaintUncoveredParts(), c.repainted ? 1 : 0);
        const std::vector<FakeInvalidation>& marks = TheScreenDeviceFake().invalidations;
        ASSERT_EQ(marks.size(), c.repainted ? 1u : 0u);
        if (!c.repainted) continue;
        EXPECT_EQ(marks[0].window, view);
        EXPECT_FALSE(marks[0].whole);
        // The cover hides (60, 40, 110, 90) of the client area; less its corner (10, 10) that is
        // (50, 30, 100, 80). The expected rectangle is the same when the view itself has moved,
        // because the part is kept relative to the client area.
        EXPECT_TRUE(SameRects({marks[0].rect}, {{50, 30, 100, 80}})) << "the part that was covered, client coordinates";
        EXPECT_EQ(RepaintUncoveredParts(), 0) << "marked once";
    }
}

TEST_F(ScreenOutputTest, APartLeftOutStaysOwedUntilTheTickHasItPainted) {
    WindowHandle view = AddFakeWindow(1, {10, 10, 110, 90}, 0);
    AddFakeWindow(2, {60, 40, 160, 140}, 0);
    std::vector<FakeWindow>& stack = TheScreenDeviceFake().windows;
    // A copy and not a reference, since the window is removed from the stack and put back several
    // times.
    const FakeWindow cover = stack[1];
    // The corner ends at 40 in both directions and does not meet the covered part, so drawing it
    // cannot settle what is owed there.
    ScreenRegion corner = RegionFromRect({10, 10, 40, 40});
    struct Case {
        const char* name;
        bool coverStays;        // while the second output draws
        const ScreenRegion* second;
    } cases[] = {
        {"a part drawn elsewhere", true, &corner},
        // An output may draw no more than a cross-hair: it settles nothing.
        {"an output after the cover closed", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(BeginScreenOutput(view), 1);
        EndScreenOutput();
        if (!c.coverStays) stack.pop_back();
        // In the second case the region is null, so the whole client area is open to drawing, the
        // missed part included. The part still stays owed until the tick marks it.
        ASSERT_EQ(BeginScreenOutputClipped(view, c.second), 1);
        EndScreenOutput();
        if (c.coverStays) stack.pop_back();
        EXPECT_EQ(RepaintUncoveredParts(), 1);
        // Puts the cover back on top so that the next case starts from the same stack.
        stack.push_back(cover);
    }
    // Drawn while nothing covers it, nothing is owed, whatever opens and
    // closes over it afterwards without its drawing again.
    stack.pop_back();
    ASSERT_EQ(BeginScreenOutput(view), 1);
    EndScreenOutput();
    stack.push_back(cover);
    stack.pop_back();
    EXPECT_EQ(RepaintUncoveredParts(), 0);
    // A view that is gone is forgotten.
    stack.push_back(cover);
    ASSERT_EQ(BeginScreenOutput(view), 1);
    EndScreenOutput();
    // The view is at the front of the list, being the lowest window. The part it owes is dropped
    // together with it, as there is no window left to mark.
    stack.erase(stack.begin());
    stack.pop_back();
    EXPECT_EQ(RepaintUncoveredParts(), 0);
    // The fake was not reset in between, so this counts the whole test: one mark from each of the
    // two cases and none from the steps after them.
    EXPECT_EQ(TheScreenDeviceFake().invalidations.size(), 2u);
}
