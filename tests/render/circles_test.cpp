// Circles, discs, rings and arcs: the circle spans (table, stored radii,
// per-thread cache), the fixed-point angle routines and quadrant codes, and
// the shapes as sets of pixels: row widths, outlines against arcs, rings
// against discs, arcs kept to their angles, thick arcs with and without
// caps, XOR toggling each pixel once, the Canvas twins, extreme radii and
// positions under the sanitizers, and a golden picture.
#include "render/circles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace circles_test {

constexpr ScreenRect kDesktop = {-50, -40, 150, 110};   // 200 x 150
constexpr PixelRect kWholeBuffer = {-50, -40, 149, 109};
constexpr int kWidth = 200, kHeight = 150;
constexpr uint32_t kInk = 0xFFFFFF;

uint32_t& At(int32_t x, int32_t y) {
    return BackBufferPixels[size_t(y - kWholeBuffer.top) * kWidth + size_t(x - kWholeBuffer.left)];
}

std::vector<uint32_t> Snapshot() { return std::vector<uint32_t>(BackBufferPixels, BackBufferPixels + kWidth * kHeight); }
void Clear() { std::fill_n(BackBufferPixels, kWidth * kHeight, 0u); }

// The pixels a drawing sets, as a bitmap of the buffer.
using PixelSet = std::vector<bool>;

template <typename Draw>
PixelSet Drawn(Draw draw) {
    Clear();
    draw();
    PixelSet set(kWidth * kHeight);
    for (size_t i = 0; i < set.size(); i++) set[i] = BackBufferPixels[i] != 0;
    return set;
}

bool Contains(const PixelSet& outer, const PixelSet& inner) {
    for (size_t i = 0; i < outer.size(); i++)
        if (inner[i] && !outer[i]) return false;
    return true;
}

size_t Count(const PixelSet& set) { return size_t(std::count(set.begin(), set.end(), true)); }

bool In(const PixelSet& set, int32_t x, int32_t y) {
    return set[size_t(y - kWholeBuffer.top) * kWidth + size_t(x - kWholeBuffer.left)];
}

// The set mirrored top to bottom about row y.
PixelSet MirrorRows(const PixelSet& set, int32_t y) {
    PixelSet out(set.size());
    for (int32_t row = kWholeBuffer.top; row <= kWholeBuffer.bottom; row++) {
        int32_t mirrored = 2 * y - row;
        if (mirrored < kWholeBuffer.top || mirrored > kWholeBuffer.bottom) continue;
        for (int32_t x = kWholeBuffer.left; x <= kWholeBuffer.right; x++)
            out[size_t(mirrored - kWholeBuffer.top) * kWidth + size_t(x - kWholeBuffer.left)] = In(set, x, row);
    }
    return out;
}

// The angle of a pixel seen from the centre, in turns counter-clockwise on
// the screen (rows grow downwards).
double TurnsOf(int32_t x, int32_t y, int32_t cx, int32_t cy) {
    double a = std::atan2(double(cy - y), double(x - cx)) / (2 * M_PI);
    return a < 0 ? a + 1 : a;
}

class CirclesTest : public LockedBufferTest {
protected:
    CirclesTest() : LockedBufferTest(kDesktop) {}
};

std::vector<int> Spans(int32_t r) {
    const uint16_t* p = CircleSpans(r);
    return std::vector<int>(p, p + (r < 1 ? 2 : r + 1));
}


// ---- Circle spans

TEST(CircleSpans, TableAndStoredRadii) {
    const struct {
        int32_t radius;
        std::vector<int> spans;
    } cases[] = {
        {0, {1, 0}},                 {1, {1, 0}},
        {2, {0, 1, 1}},              {3, {0, 1, 1, 1}},
        {4, {0, 1, 0, 2, 1}},        {5, {0, 1, 0, 1, 2, 1}},
        {6, {0, 0, 1, 0, 1, 2, 2}},
        {10, {0, 0, 1, 0, 1, 0, 1, 1, 2, 2, 2}},
        {11, {0, 0, 0, 1, 0, 1, 0, 1, 1, 2, 2, 3}},
        {13, {0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 2, 2, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(Spans(c.radius), c.spans) << "radius " << c.radius;
    EXPECT_EQ(CircleSpans(-1), nullptr);
    EXPECT_EQ(CircleSpans(32768), nullptr);
    // The walk itself, without the stored forms.
    const uint16_t* walked = BuildCircleSpans(0x8000 + 4);
    EXPECT_EQ(std::vector<int>(walked, walked + 5), (std::vector<int>{0, 1, 0, 1, 1}));
}

TEST(CircleSpans, SumsToTheRadiusExceptTheKnownFew) {
    // The half-width of the centre row is the sum; the walk leaves radii
    // 134, 373, 4552 and 12671 a pixel short (4 and 11 are stored whole).
    const std::vector<int32_t> shortRadii = {134, 373, 4552, 12671};
    std::vector<int32_t> radii;
    for (int32_t r = 2; r <= 600; r++) radii.push_back(r);
    for (int32_t r : {4552, 12671, 20000, 32767}) radii.push_back(r);
    for (int32_t r : radii) {
        std::vector<int> p = Spans(r);
        ASSERT_EQ(p.size(), size_t(r) + 1) << r;
        EXPECT_EQ(p[0], 0) << r;
        bool isShort = std::find(shortRadii.begin(), shortRadii.end(), r) != shortRadii.end();
        EXPECT_EQ(std::accumulate(p.begin(), p.end(), 0), isShort ? r - 1 : r) << r;
    }
}

TEST(CircleSpans, CacheBelongsToEachThread) {
    std::atomic<int> wrong{0};
    auto worker = [&](int32_t radius) {
        for (int round = 0; round < 50; round++) {
            const uint16_t* p = CircleSpans(radius + round % 2);
            int sum = 0;
            for (int32_t k = 0; k <= radius + round % 2; k++) sum += p[k];
            if (sum != radius + round % 2) wrong++;
        }
    };
    std::thread a(worker, 1000), b(worker, 3000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // A pointer for a large radius stays valid while smaller ones are asked for.
    const uint16_t* large = CircleSpans(700);
    std::vector<int> before(large, large + 701);
    CircleSpans(200);
    CircleSpans(3);
    EXPECT_EQ(std::vector<int>(large, large + 701), before);
}

// ---- Angles

TEST(FixedAngles, SineCosineRotationAndCotangent) {
    const struct {
        uint32_t angle;
        int32_t cosine, sine;
    } exact[] = {
        {0x0000, 32767, 0},       {0x4000, 0, 32767},       {0x8000, -32767, 0},     {0xC000, 0, -32767},
        {0x2000, 23170, 23170},   {0x6000, -23170, 23170},  {0xA000, -23170, -23170}, {0xE000, 23170, -23170},
        {0x12000, 23170, 23170},   // only the low 16 bits count
    };
    for (const auto& c : exact) {
        uint32_t packed = SinCosFixed(c.angle);
        EXPECT_EQ(PackedCosine(packed), c.cosine) << std::hex << c.angle;
        EXPECT_EQ(PackedSine(packed), c.sine) << std::hex << c.angle;
    }
    for (uint32_t angle = 0; angle < 0x10000; angle += 7) {
        double radians = angle * 2 * M_PI / 65536;
        uint32_t packed = SinCosFixed(angle);
        ASSERT_NEAR(PackedCosine(packed), 32768 * std::cos(radians), 2.0) << angle;
        ASSERT_NEAR(PackedSine(packed), 32768 * std::sin(radians), 2.0) << angle;
        int32_t x, y;
        ASSERT_EQ(RotateFixed(&x, &y, 1000, angle), 1);
        ASSERT_NEAR(x, 1000 * std::cos(radians), 1.0) << angle;
        ASSERT_NEAR(y, 1000 * std::sin(radians), 1.0) << angle;
        // Near the axes the interpolated sine has few steps; elsewhere the
        // cotangent is good to a percent.
        if (std::fabs(std::sin(radians)) > 0.05 && std::fabs(std::cos(radians)) > 0.05) {
            double cot = std::cos(radians) / std::sin(radians);
            ASSERT_NEAR(CotFixed(angle) / 65536.0, cot, std::max(0.01, std::fabs(cot) * 0.01)) << angle;
        }
    }
    const struct {
        int32_t length;
        uint32_t angle;
        int32_t x, y;
    } rotations[] = {
        {100, 0x4000, 0, 100}, {100, 0x2000, 71, 71}, {100, 0xC000, 0, -100}, {100, 0x8000, -100, 0}, {0, 0x1234, 0, 0},
    };
    for (const auto& c : rotations) {
        int32_t x = -1, y = -1;
        RotateFixed(&x, &y, c.length, c.angle);
        EXPECT_EQ(x, c.x) << c.length << " " << c.angle;
        EXPECT_EQ(y, c.y) << c.length << " " << c.angle;
    }
    EXPECT_EQ(CotFixed(0x2000), 65536);
    EXPECT_EQ(CotFixed(0x6000), -65536);
    EXPECT_EQ(CotFixed(0), 0x7FFFFFF);
    EXPECT_EQ(CotFixed(0x4000), -0x7FFFFFF);
    EXPECT_EQ(CotFixed(0x8000), 0x7FFFFFF);
}

TEST(FixedAngles, ArcCuts) {
    // The ray at 45 degrees crosses row 10 at offset 10.
    const struct {
        const char* name;
        bool start;
        uint32_t angle;
        int32_t inner, outer;
        int result;
        int32_t cut;
    } cases[] = {
        {"start, quadrant 0: inner side", true, 0x2000, 4, 20, 1, 10},
        {"start, quadrant 0: all of it", true, 0x2000, 2, 8, 1, 8},
        {"start, quadrant 0: none of it", true, 0x2000, 12, 20, 0, 10},
        {"start, quadrant 1: outer side", true, 0x6000, 4, 20, 1, 10},
        {"start, quadrant 1: none of it", true, 0x6000, 2, 8, 0, 10},
        {"end, quadrant 0: outer side", false, 0x2000, 4, 20, 1, 10},
        {"end, quadrant 1: inner side", false, 0x6000, 4, 20, 1, 10},
        {"end, quadrant 1: none of it", false, 0x6000, 12, 20, 0, 10},
    };
    for (const auto& c : cases) {
        int32_t cut = -1;
        int result = c.start ? ArcStartCut(c.angle, 10, c.inner, c.outer, &cut) : ArcEndCut(c.angle, 10, c.inner, c.outer, &cut);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(cut, c.cut) << c.name;
        }
    }
}

TEST(FixedAngles, QuadrantCodes) {
    const struct {
        uint32_t start, sweep;
        uint16_t codes;
    } cases[] = {
        {0x0000, 0x0000, 0xCCCC},   // full circle
        {0x0000, 0x4000, 0xC000},   // exactly quadrant 0
        {0x1000, 0x2000, 0x3000},   // begins and ends inside quadrant 0
        {0x3000, 0xF000, 0xFCCC},   // leaves quadrant 0 and comes back: only the gap is left out
        {0x4000, 0x4000, 0x0C00},
        {0x1000, 0x8000, 0x9C60},
        {0xF000, 0x2000, 0x6009},   // through 0 degrees
        {0x0000, 0x3000, 0x6000},   // from the quadrant's beginning
        {0x1000, 0x3000, 0x9000},   // to the quadrant's end
        {0x4000, 0xC000, 0x0CCC},
        {0x2000, 0x10000, 0xCCCC},  // a sweep of a whole turn is 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArcQuadrantCodes(c.start, c.sweep), c.codes) << std::hex << c.start << " " << c.sweep;
    EXPECT_EQ(ArcQuadrantTable[8 * 8 + 0], 0xFCCC);
    EXPECT_EQ(ArcQuadrantTable[8 * 8 + 5], 0xCCFC);
    EXPECT_EQ(ArcQuadrantTable[1 * 8 + 1], 0xC000);
}

// ---- Discs and circles

TEST_F(CirclesTest, DiscRows) {
    const struct {
        int32_t diameter;
        std::vector<int> rowWidths;   // top to bottom
    } cases[] = {
        {0, {1}}, {1, {1}}, {2, {1, 3, 1}}, {3, {1, 3, 1}},
        {7, {3, 5, 7, 7, 7, 5, 3}},               // spans 0, 1, 1, 1
        {9, {3, 7, 7, 9, 9, 9, 7, 7, 3}},         // the stored spans 0, 1, 0, 2, 1
    };
    for (const auto& c : cases) {
        Clear();
        ASSERT_EQ(RasterDisc(kInk, c.diameter, 20, 30), 1) << c.diameter;
        int32_t r = int32_t(c.rowWidths.size() / 2);
        for (int32_t y = -40; y <= 109; y++) {
            int half = y >= 20 - r && y <= 20 + r ? c.rowWidths[size_t(y - 20 + r)] / 2 : -1;
            for (int32_t x = -50; x <= 149; x++)
                ASSERT_EQ(At(x, y) != 0, std::abs(x - 30) <= half) << "diameter " << c.diameter << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(RasterDisc(kInk, 65536, 0, 0), 0) << "radius 32768";
    EXPECT_EQ(RasterDisc(kInk, 9, 200, 0), 0) << "below the buffer";
}

TEST_F(CirclesTest, OutlineIsTheFullArcAndTheDiscsEdge) {
    for (int32_t r : {2, 3, 4, 7, 11, 13, 40, 60}) {
        PixelSet circle = Drawn([&] { RasterCircle(kInk, 2 * r, 30, 40); });
        PixelSet arc = Drawn([&] { RasterArc(kInk, r, 30, 40, 0x1234, 0); });
        PixelSet disc = Drawn([&] { RasterDisc(kInk, 2 * r + 1, 30, 40); });
        EXPECT_EQ(circle, arc) << r;
        EXPECT_TRUE(Contains(disc, circle)) << r;
        // Every pixel of the disc next to a pixel outside it is on the outline.
        for (int32_t y = 30 - r; y <= 30 + r; y++)
            for (int32_t x = 40 - r; x <= 40 + r; x++)
                if (In(disc, x, y) && (!In(disc, x - 1, y) || !In(disc, x + 1, y) || !In(disc, x, y - 1) || !In(disc, x, y + 1))) {
                    EXPECT_TRUE(In(circle, x, y)) << r << " at " << x << "," << y;
                }
        // The quarter arc is the outline's upper right quarter.
        PixelSet quarter = Drawn([&] { RasterArc(kInk, r, 30, 40, 0, 0x4000); });
        for (int32_t y = -40; y <= 109; y++)
            for (int32_t x = -50; x <= 149; x++)
                ASSERT_EQ(In(quarter, x, y), In(circle, x, y) && x >= 40 && y <= 30) << r << " at " << x << "," << y;
    }
    EXPECT_EQ(Count(Drawn([] { RasterCircle(kInk, 1, 0, 0); })), 1u);
    EXPECT_EQ(Count(Drawn([] { RasterCircle(kInk, 2, 0, 0); })), 4u) << "radius 1: four pixels around the centre";
}

// ---- Rings

TEST_F(CirclesTest, RingIsADiscWithADiscOfHole) {
    const uint32_t colour = 0x00FF00, hole = 0x0000FF;
    // Every pair up to the stored radii, and the rare rows where the hole
    // is as wide as the ring (outer radius 134 or 373, one more than the
    // inner): the ring must not spill a pixel beyond its disc there.
    std::vector<std::pair<int32_t, int32_t>> pairs = {{25, 24}, {40, 1}, {134, 133}, {134, 60}, {373, 372}};
    for (int32_t outer = 1; outer <= 14; outer++)
        for (int32_t inner = 1; inner < outer; inner++) pairs.push_back({outer, inner});
    for (const auto& pair : pairs) {
        const int32_t outer = pair.first, inner = pair.second;   // plain names: the lambdas below capture them
        Clear();
        ASSERT_EQ(RasterRing(colour, hole, outer, inner, 30, 10), 1);
        std::vector<uint32_t> ring = Snapshot();
        PixelSet outerDisc = Drawn([&] { RasterDisc(kInk, 2 * outer, 30, 10); });
        PixelSet innerDisc = Drawn([&] { RasterDisc(kInk, 2 * inner, 30, 10); });
        for (size_t i = 0; i < ring.size(); i++) {
            uint32_t expected = innerDisc[i] ? hole : outerDisc[i] ? colour : 0;
            ASSERT_EQ(ring[i], expected) << outer << "/" << inner << " at x " << int(i % kWidth) - 50 << ", y "
                                         << int(i / kWidth) - 40;
        }
    }
    const struct {
        const char* name;
        int32_t outer, inner;
        int result;
        int32_t sameOuter, sameInner;   // draws as this ring (-1: a disc of sameOuter; -2: nothing)
    } cases[] = {
        {"equal radii", 5, 5, 1, 5, 4},
        {"outer below inner", 3, 6, 1, 6, 5},
        {"no hole", 5, 0, 1, 5, -1},
        {"negative outer", -1, -3, 0, 0, -2},
        {"too large", 32767, 2, 0, 0, -2},
    };
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(RasterRing(colour, hole, c.outer, c.inner, 30, 40), c.result) << c.name;
        std::vector<uint32_t> got = Snapshot();
        Clear();
        if (c.sameInner >= 0) RasterRing(colour, hole, c.sameOuter, c.sameInner, 30, 40);
        if (c.sameInner == -1) RasterDisc(colour, 2 * c.sameOuter, 30, 40);
        EXPECT_EQ(got, Snapshot()) << c.name;
    }
    EXPECT_EQ(Count(Drawn([&] { EXPECT_EQ(RasterRing(colour, hole, 0, 0, 30, 40), 1); })), 1u);
}

// ---- Arcs

TEST_F(CirclesTest, ArcsKeepToTheirAngles) {
    const struct {
        const char* name;
        uint32_t start, sweep;
    } cases[] = {
        {"inside quadrant 0", 0x1000, 0x2000}, {"gap in quadrant 0", 0x3000, 0xF000}, {"half", 0x2000, 0x8000},
        {"through 0", 0xE000, 0x4000},         {"quadrant 2 to 3", 0x9000, 0x5800},   {"almost all", 0x0100, 0xFE00},
        {"tiny", 0x5000, 0x0200},
    };
    for (int32_t r : {5, 23, 60}) {
        PixelSet circle = Drawn([&] { RasterCircle(kInk, 2 * r, 30, 40); });
        for (const auto& c : cases) {
            PixelSet arc = Drawn([&] { EXPECT_EQ(RasterArc(kInk, r, 30, 40, c.start, c.sweep), 1); });
            PixelSet rest = Drawn([&] { RasterArc(kInk, r, 30, 40, (c.start + c.sweep) & 0xFFFF, 0x10000 - c.sweep); });
            // The runs reach the end points as rounded, which can lie a pixel
            // off the digital circle; where an arc ends and the rest begins a
            // pixel of the circle can fall to neither.
            int32_t sx, sy, ex, ey;
            RotateFixed(&sx, &sy, r, c.start);
            RotateFixed(&ex, &ey, r, c.start + c.sweep);
            auto nearEnd = [&](int32_t x, int32_t y) {
                return std::max(std::abs(x - 40 - sx), std::abs(30 - y - sy)) <= 2 ||
                       std::max(std::abs(x - 40 - ex), std::abs(30 - y - ey)) <= 2;
            };
            double from = c.start / 65536.0, span = c.sweep / 65536.0;
            for (int32_t y = 30 - r - 1; y <= 30 + r + 1; y++) {
                for (int32_t x = 40 - r - 1; x <= 40 + r + 1; x++) {
                    bool onCircle = In(circle, x, y);
                    if (In(arc, x, y) && !onCircle) {
                        EXPECT_TRUE(nearEnd(x, y)) << c.name << " r " << r << " off the circle at " << x << "," << y;
                    }
                    if (onCircle && !In(arc, x, y) && !In(rest, x, y)) {
                        EXPECT_TRUE(nearEnd(x, y)) << c.name << " r " << r << ": neither has " << x << "," << y;
                    }
                    if (!In(arc, x, y)) continue;
                    // No pixel lies outside the angles by more than the
                    // whole runs on the end points' rows allow.
                    double into = TurnsOf(x, y, 40, 30) - from;
                    if (into < 0) into += 1;
                    double slack = 2.5 / (2 * M_PI * r);
                    EXPECT_TRUE(into <= span + slack || into >= 1 - slack) << c.name << " r " << r << " at " << x << "," << y;
                }
            }
        }
    }
    // The gap between 0x2000 and 0x3000 stays empty.
    PixelSet gap = Drawn([] { RasterArc(kInk, 60, 30, 40, 0x3000, 0xF000); });
    for (int32_t y = -30; y <= 30; y++)
        for (int32_t x = 40; x <= 100; x++)
            if (In(gap, x, y)) {
                double t = TurnsOf(x, y, 40, 30);
                EXPECT_FALSE(t > 0x2000 / 65536.0 + 0.01 && t < 0x3000 / 65536.0 - 0.01) << x << "," << y;
            }
    const struct {
        int32_t radius;
        int result;
    } radii[] = {{0, 0}, {-4, 0}, {32767, 1}, {32768, 0}};
    for (const auto& c : radii) EXPECT_EQ(RasterArc(kInk, c.radius, 30, 40 - 32767 + 60, 0, 0), c.result) << c.radius;
}

TEST_F(CirclesTest, ThickArcs) {
    const int32_t r = 30, cy = 40, cx = 50;
    // Pens of 0 and 1 are the one-pixel arc, caps or not.
    PixelSet thin = Drawn([&] { RasterArc(kInk, r, cy, cx, 0x1800, 0x5000); });
    EXPECT_EQ(Drawn([&] { RasterThickArc(kInk, 1, r, cy, cx, 0x1800, 0x5000); }), thin);
    EXPECT_EQ(Drawn([&] { RasterThickArc(kInk, 0, r, cy, cx, 0x1800, 0x5000); }), thin);

    for (int32_t width : {2, 6, 11}) {
        uint32_t a = 0x1800, s = 0x5000, e = a + s;
        PixelSet capped = Drawn([&] { EXPECT_EQ(RasterThickArc(kInk, uint32_t(width), r, cy, cx, a, s), 1); });
        PixelSet flat = Drawn([&] { RasterThickArc(kInk, uint32_t(width) | kArcNoStartCap | kArcNoEndCap, r, cy, cx, a, s); });
        PixelSet noStart = Drawn([&] { RasterThickArc(kInk, uint32_t(width) | kArcNoStartCap, r, cy, cx, a, s); });
        int32_t sx, sy, ex, ey;
        RotateFixed(&sx, &sy, r, a);
        RotateFixed(&ex, &ey, r, e);
        PixelSet caps = Drawn([&] {
            RasterDisc(kInk, width, cy - sy, cx + sx);
            RasterDisc(kInk, width, cy - ey, cx + ex);
        });
        PixelSet endCap = Drawn([&] { RasterDisc(kInk, width, cy - ey, cx + ex); });
        PixelSet both(capped.size()), flatAndEnd(capped.size());
        for (size_t i = 0; i < both.size(); i++) {
            both[i] = flat[i] || caps[i];
            flatAndEnd[i] = flat[i] || endCap[i];
        }
        EXPECT_EQ(capped, both) << width;
        EXPECT_EQ(noStart, flatAndEnd) << width;
        // The band without caps: within the pen of the circle and within the
        // angles, with a pixel and a half of slack.
        double half = (width >> 1) + 1.5;
        for (int32_t y = -40; y <= 109; y++)
            for (int32_t x = -50; x <= 149; x++) {
                if (!In(flat, x, y)) continue;
                double distance = std::hypot(x - cx, y - cy);
                EXPECT_LE(std::fabs(distance - r), half) << width << " at " << x << "," << y;
                double into = TurnsOf(x, y, cx, cy) - a / 65536.0, slack = half / (2 * M_PI * (r - half));
                if (into < 0) into += 1;
                EXPECT_TRUE(into <= s / 65536.0 + slack || into >= 1 - slack) << width << " at " << x << "," << y;
            }
    }
    // The full circle with a pen covers the band without gaps.
    PixelSet full = Drawn([&] { RasterThickArc(kInk, 8 | kArcNoStartCap | kArcNoEndCap, r, cy, cx, 0, 0); });
    for (int32_t y = -40; y <= 109; y++)
        for (int32_t x = -50; x <= 149; x++) {
            double distance = std::hypot(x - cx, y - cy);
            bool band = distance >= r - 3 && distance <= r + 3, beyond = distance < r - 5.5 || distance > r + 5.5;
            EXPECT_TRUE(!band || In(full, x, y)) << "gap at " << x << "," << y;
            EXPECT_TRUE(!beyond || !In(full, x, y)) << "too wide at " << x << "," << y;
        }
    // A pen wider than the circle leaves an inner radius of 1.
    EXPECT_EQ(RasterThickArc(kInk, 40, 3, cy, cx, 0x1000, 0x3000), 1);
    EXPECT_EQ(RasterThickArc(kInk, 6, 0, cy, cx, 0, 0), 0);
    EXPECT_EQ(RasterThickArc(kInk, 6, 32768, cy, cx, 0, 0), 0);
    Clear();
    EXPECT_EQ(RasterThickArc(kInk, 6, 30, 400, 400, 0x1000, 0x3000), 0) << "rejected, caps too";
    EXPECT_EQ(Count(Drawn([] {})), 0u);
}

TEST_F(CirclesTest, XorTogglesEachPixelOnceAndTwiceRestores) {
    std::vector<std::function<void(uint32_t)>> shapes = {
        [](uint32_t c) { RasterCircle(c, 2, 30, 40); },
        [](uint32_t c) { RasterCircle(c, 50, 30, 40); },
        [](uint32_t c) { RasterDisc(c, 31, 30, 40); },
        [](uint32_t c) { RasterRing(c, c, 20, 8, 30, 40); },
        [](uint32_t c) { RasterArc(c, 25, 30, 40, 0, 0); },
        [](uint32_t c) { RasterArc(c, 1, 30, 40, 0, 0); },
        [](uint32_t c) { RasterArc(c, 25, 30, 40, 0x3000, 0xF000); },
        [](uint32_t c) { RasterArc(c, 25, 30, 40, 0xE000, 0x4000); },
        [](uint32_t c) { RasterThickArc(c, 7 | kArcNoStartCap | kArcNoEndCap, 25, 30, 40, 0, 0); },
        [](uint32_t c) { RasterThickArc(c, 5 | kArcNoStartCap | kArcNoEndCap, 25, 30, 40, 0x3000, 0xF000); },
    };
    for (size_t i = 0; i < shapes.size(); i++) {
        PixelSet plain = Drawn([&] { shapes[i](kInk); });
        Clear();
        shapes[i](XorColour);
        for (size_t p = 0; p < plain.size(); p++)
            ASSERT_EQ(BackBufferPixels[p], plain[p] ? 0x7F7F7Fu : 0u) << "shape " << i << " pixel " << p;
        shapes[i](XorColour);
        for (size_t p = 0; p < plain.size(); p++) ASSERT_EQ(BackBufferPixels[p], 0u) << "shape " << i;
    }
}

TEST_F(CirclesTest, SmallArcsDrawTheSamePixelsWhereverTheyAreDrawnAgain) {
    // Small arcs are drawn again from the runs their first drawing left:
    // moved to another centre and cut by a clip, each must set exactly the
    // first drawing's pixels moved and cut, in every colour mode.
    const uint32_t colours[] = {kInk, XorColour, kInk | kColourDashes | (3u << 24)};
    const PixelRect clip = {20, 60, 24, 64};
    for (int32_t r : {1, 2}) {
        for (uint32_t start : {0x0000u, 0x2000u, 0x3FFFu, 0x4000u, 0x9123u, 0xC000u, 0xFFFFu}) {
            for (uint32_t sweep : {0x0000u, 0x8000u, 0x0001u, 0x4000u, 0xC000u}) {
                for (uint32_t colour : colours) {
                    ClipRect = kWholeBuffer;
                    PixelSet first = Drawn([&] { RasterArc(colour, r, 30, 40, start, sweep); });
                    for (int32_t dy : {-3, -1, 0, 2, 3}) {
                        for (int32_t dx : {-3, -2, 0, 1, 3}) {
                            ClipRect = clip;
                            PixelSet again = Drawn([&] { RasterArc(colour, r, 62 + dy, 22 + dx, start, sweep); });
                            for (int32_t y = 54; y <= 70; y++)
                                for (int32_t x = 14; x <= 30; x++) {
                                    int32_t fx = x - 22 - dx + 40, fy = y - 62 - dy + 30;
                                    bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
                                    ASSERT_EQ(In(again, x, y), inside && In(first, fx, fy))
                                        << "radius " << r << " start " << start << " sweep " << sweep << " colour "
                                        << colour << " moved " << dx << "," << dy << " at " << x << "," << y;
                                }
                        }
                    }
                }
            }
        }
    }
    ClipRect = kWholeBuffer;
}

// ---- The Canvas twins

TEST_F(CirclesTest, CanvasTwins) {
    // A Canvas over the same 200 x 150 pixels, its row 0 at the buffer's top
    // row, so only the direction of the arcs' rows differs.
    std::vector<uint32_t> store(kWidth * kHeight + 2 * kWidth, 0xDEADBEEF);
    Canvas canvas = {0, -1, store.data() + kWidth, kHeight - 1, kWidth - 1, kWidth * 4};
    auto canvasSet = [&](auto draw) {
        std::fill_n(canvas.pixels, kWidth * kHeight, 0u);
        draw();
        PixelSet set(kWidth * kHeight);
        for (size_t i = 0; i < set.size(); i++) set[i] = canvas.pixels[i] != 0;
        return set;
    };
    const int32_t cy = 70, cx = 90;   // buffer (40, 30)
    for (int32_t r : {3, 17, 48}) {
        EXPECT_EQ(canvasSet([&] { CanvasCircle(&canvas, kInk, 2 * r, cy, cx); }),
                  Drawn([&] { RasterCircle(kInk, 2 * r, 30, 40); }));
        EXPECT_EQ(canvasSet([&] { CanvasDisc(&canvas, kInk, 2 * r + 1, cy, cx); }),
                  Drawn([&] { RasterDisc(kInk, 2 * r + 1, 30, 40); }));
        EXPECT_EQ(canvasSet([&] { CanvasRing(&canvas, kInk, 0x10, r, r / 2, cy, cx); }),
                  Drawn([&] { RasterRing(kInk, 0x10, r, r / 2, 30, 40); }));
        for (uint32_t start : {0x0000u, 0x1000u, 0x3000u, 0xE800u}) {
            // Thick arcs mirror row for row, caps included.
            PixelSet screen = Drawn([&] { RasterThickArc(kInk, 5, r, 30, 40, start, 0x6800); });
            PixelSet mirrored = MirrorRows(screen, 30);
            EXPECT_EQ(canvasSet([&] { CanvasThickArc(&canvas, kInk, 5 | int32_t(kArcNoStartCap), r, cy, cx, start, 0x6800); }),
                      mirrored)
                << r << " " << start;
            // Thin arcs: whole runs, so the Canvas arc holds the mirrored
            // screen arc and lies on the mirrored circle.
            PixelSet thinCanvas = canvasSet([&] { CanvasArc(&canvas, kInk, r, cy, cx, start, 0x6800); });
            EXPECT_TRUE(Contains(thinCanvas, MirrorRows(Drawn([&] { RasterArc(kInk, r, 30, 40, start, 0x6800); }), 30)));
            EXPECT_TRUE(Contains(MirrorRows(Drawn([&] { RasterCircle(kInk, 2 * r, 30, 40); }), 30), thinCanvas));
        }
    }
    EXPECT_EQ(CanvasArc(&canvas, kInk, 32767, cy, cx, 0, 0), 0) << "the Canvas stops at 32,766";
    EXPECT_EQ(CanvasArc(&canvas, kInk, 32766, cy, cx - 32766 + 20, 0, 0), 1);
    EXPECT_EQ(store[0], 0xDEADBEEFu);
    EXPECT_EQ(store.back(), 0xDEADBEEFu);
}

// ---- Far outside, huge, at the edges

TEST_F(CirclesTest, ExtremeShapesStayInsideTheBuffer) {
    ClipRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const struct {
        const char* name;
        std::function<int()> draw;
        int result;
        int covers;   // 1 every pixel, 0 none, -1 some
    } cases[] = {
        {"largest disc over the buffer", [] { return RasterDisc(kInk, 65535, 30, 40); }, 1, 1},
        {"largest circle around the buffer", [] { return RasterCircle(kInk, 65535, 30, 40); }, 1, 0},
        {"largest circle through the buffer", [] { return RasterCircle(kInk, 65534, 30, 40 - 32767); }, 1, -1},
        {"disc at the far corner", [=] { return RasterDisc(kInk, 65535, hi, hi); }, 0, 0},
        {"disc at the near corner of the range", [=] { return RasterDisc(kInk, 65535, lo, lo); }, 0, 0},
        {"disc on the buffer's corner", [] { return RasterDisc(kInk, 21, 109, 149); }, 1, -1},
        {"ring over the buffer", [] { return RasterRing(kInk, 0x11, 32766, 32000, 30, 40); }, 1, 1},
        {"arc through the buffer", [] { return RasterArc(kInk, 32767, 30 + 32767, 40, 0x3000, 0x2000); }, 1, -1},
        {"thick arc, widest pen", [] { return RasterThickArc(kInk, 0xFFFF, 32767, 30, 40, 0x1000, 0xA000); }, 1, -1},
        {"thick arc far away", [=] { return RasterThickArc(kInk, 0xFFFF, 32767, hi, lo, 0x1000, 0xA000); }, 0, 0},
        {"arc with its centre at the edge of the range", [=] { return RasterArc(kInk, 32767, hi, hi, 0, 0); }, 0, 0},
        {"thick line, widest disc caps", [] { return RasterThickLine(kInk, 65535, -1000, -1000, 1000, 1200); }, 1, 1},
    };
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(c.draw(), c.result) << c.name;
        size_t set = 0;
        for (size_t i = 0; i < size_t(kWidth * kHeight); i++) set += BackBufferPixels[i] != 0;
        size_t expected = c.covers == 1 ? size_t(kWidth * kHeight) : c.covers == 0 ? 0 : set;
        EXPECT_EQ(set, expected) << c.name;
        EXPECT_TRUE(c.covers != -1 || set > 0) << c.name;
    }
}

// ---- A golden picture

TEST_F(CirclesTest, GoldenCircles) {
    ASSERT_EQ(RebuildBackBuffer({0, 0, 64, 64}), 1);
    ClipRect = {0, 0, 63, 63};
    FillClipRect(0x202020);
    for (int32_t d = 0; d <= 9; d++) RasterDisc(0xE0E060, d, 5, 3 + d * 6);
    RasterCircle(0x60C0E0, 24, 22, 16);
    RasterRing(0x40A040, 0x202020, 9, 4, 22, 44);
    RasterArc(0xFFFFFF, 13, 50, 14, 0x1000, 0x2000);
    RasterArc(0xE06060, 10, 50, 14, 0x3000, 0xF000);
    RasterThickArc(0xC080FF, 5, 12, 48, 44, 0x2000, 0x6000);
    RasterThickArc(0x80FFC0, 5 | kArcNoStartCap | kArcNoEndCap, 12, 48, 44, 0xA000, 0x4000);
    RasterArc(XorColour, 30, 60, 60, 0x4000, 0x4000);
    EXPECT_TRUE(MatchesGolden("circles", BackBufferPixels, 64, 64, 64));
}

}  // namespace circles_test
