// Colour-filter patterns and de-mosaicing: pattern names and codes, the
// clamped midpoint, and raw frames made from known scenes through every
// filter phase, de-mosaiced back to where each colour lies.
#include "pixel/demosaic.h"
#include "pixel/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

struct Rgb {
    double r, g, b;
};

// A (1,16) raw frame of the scene seen through the filter that pick() names
// for each pixel: the sample is what that filter passes of the scene.
PixelBuffer* RawFrame(int width, int height, const std::function<Rgb(int, int)>& scene,
                      const std::function<double(int, int, const Rgb&)>& pass) {
    PixelBuffer* frame = NewPixelBuffer(width, height, 1, 16);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            reinterpret_cast<uint16_t*>(frame->rowTable[y])[x] = uint16_t(std::lround(pass(x, y, scene(x, y))));
    return frame;
}

// The filters of the phase-0 patterns.
double BayerPass(int x, int y, int columnPhase, int rowPhase, const Rgb& c) {
    int p = (x + columnPhase) & 1, q = (y + rowPhase) & 1;
    return q == 0 ? (p == 0 ? c.r : c.g) : (p == 0 ? c.g : c.b);
}
double CmygPass(int x, int y, int columnPhase, int rowPhase, const Rgb& c) {
    double cy = c.g + c.b, ye = c.r + c.g, mg = c.r + c.b;
    static const int kRows[4][2] = {{0, 1}, {3, 2}, {0, 1}, {2, 3}};   // 0 Cy, 1 Ye, 2 Mg, 3 G
    switch (kRows[(y + rowPhase) & 3][(x + columnPhase) & 1]) {
    case 0: return cy;
    case 1: return ye;
    case 2: return mg;
    default: return c.g;
    }
}

float Sample(const PixelBuffer* image, int x, int y, int word) {
    return reinterpret_cast<const float*>(image->rowTable[y])[4 * x + word];
}

// Red on the left half, blue on the right, the same green on both.
Rgb RedLeftBlueRight(int x, int, int width) {
    return x < width / 2 ? Rgb{4000, 1500, 800} : Rgb{800, 1500, 4000};
}

}  // namespace

TEST(CfaPatterns, NamesAndCodes) {
    const struct {
        const char* name;
        int code;
    } patterns[] = {
        {"RG.GB", 1},           {"GR.BG", 257},         {"GB.RG", 65537},       {"BG.GR", 65793},
        {"CY.GM.CY.MG", 2},     {"YC.MG.YC.GM", 258},   {"GM.CY.MG.CY", 65538}, {"MG.YC.GM.YC", 65794},
        {"CY.MG.CY.GM", 131074}, {"YC.GM.YC.MG", 131330}, {"MG.CY.GM.CY", 196610}, {"GM.YC.MG.YC", 196866},
    };
    for (const auto& p : patterns) {
        EXPECT_EQ(CfaPatternCode(p.name), p.code) << p.name;
        char name[kCfaNameBytes] = "x";
        EXPECT_EQ(CfaPatternName(name, sizeof name, p.code), 1);
        EXPECT_STREQ(name, p.name);
    }
    EXPECT_EQ(CfaPatternCode("bg.gr and more"), 65793);
    for (const char* none : {"RGGB", "", "RG.G", "CY.GM"}) EXPECT_EQ(CfaPatternCode(none), 0) << none;
    EXPECT_EQ(CfaPatternCode(nullptr), 0);
    for (int code : {0, 3, 0x10003}) {
        char name[kCfaNameBytes] = "x";
        EXPECT_EQ(CfaPatternName(name, sizeof name, code), 1);
        EXPECT_STREQ(name, "") << code;
    }
    char tiny[6] = "x";   // room for a Bayer name only
    EXPECT_EQ(CfaPatternName(tiny, sizeof tiny, 131074), 1);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(CfaPatternName(nullptr, 12, 1), 0);
}

TEST(CfaPatterns, ClampedMidpointNeverUndershoots) {
    EXPECT_DOUBLE_EQ(CubicMidpointClamped(100, 0, 0, 100), 0);      // raised from -12.5
    EXPECT_DOUBLE_EQ(CubicMidpointClamped(0, 10, 10, 0), 11.25);    // overshoot above is kept
    EXPECT_DOUBLE_EQ(CubicMidpointClamped(0, 10, 20, 30), 15);
}

TEST(Demosaic, UniformFramesGiveEqualChannels) {
    PixelBuffer* bayer = RawFrame(9, 7, [](int, int) { return Rgb{}; }, [](int, int, const Rgb&) { return 1000.0; });
    std::strcpy(bayer->colourMatrix, "RG.GB");
    PixelBuffer* grey = RawFrame(10, 9, [](int, int) { return Rgb{1000, 1000, 1000}; },
                                 [](int x, int y, const Rgb& c) { return CmygPass(x, y, 1, 2, c); });
    struct Case {
        const char* name;
        PixelBuffer* result;
        float expected;
        float curve;
    } cases[] = {
        {"Bayer, level mode 1", DemosaicRggb(bayer, 1, 0, 1), 1000, -1.6666666f},
        {"Bayer, level mode 0", DemosaicRggb(bayer, 0, 1, 0), 1000, -0.33333334f},
        {"complementary, level mode 3", DemosaicCmyg(grey, 1, 2, 3), 1750, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* image = c.result;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->channels, 4);
        EXPECT_EQ(image->bits, -32);
        EXPECT_EQ(image->colourMatrix[0], 0);
        for (const DisplayLevels& l : image->levels) EXPECT_EQ(l.gamma, c.curve);
        for (int y = 0; y < image->rows; y++)
            for (int x = 0; x < image->columns; x++) {
                for (int w = 0; w < 3; w++) ASSERT_NEAR(Sample(image, x, y, w), c.expected, 1e-2) << x << "," << y;
                int32_t count;
                std::memcpy(&count, image->rowTable[y] + 16 * x + 12, 4);
                ASSERT_EQ(count, 1);
            }
        FreePixelBuffer(image);
    }
    EXPECT_STREQ(bayer->colourMatrix, "RG.GB");   // the raw frame is left as it was
    FreePixelBuffer(bayer);
    FreePixelBuffer(grey);
}

// Each colour must land where the scene has it, whatever the phase: with a
// wrong phase red and blue trade sides. The levels step rescales each
// channel, so the test compares each channel between the two halves.
TEST(Demosaic, EveryPhasePutsEachColourOnItsSide) {
    const int width = 16, height = 12;
    auto scene = [&](int x, int y) { return RedLeftBlueRight(x, y, width); };
    const char* names[] = {"RG.GB",       "GR.BG",       "GB.RG",       "BG.GR",       "CY.GM.CY.MG", "YC.MG.YC.GM",
                           "GM.CY.MG.CY", "MG.YC.GM.YC", "CY.MG.CY.GM", "YC.GM.YC.MG", "MG.CY.GM.CY", "GM.YC.MG.YC"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int code = CfaPatternCode(name);
        int cp = CfaColumnPhase(code), rp = CfaRowPhase(code);
        bool bayer = CfaKind(code) == kCfaKindBayer;
        PixelBuffer* frame = RawFrame(width, height, scene, [&](int x, int y, const Rgb& c) {
            return bayer ? BayerPass(x, y, cp, rp, c) : CmygPass(x, y, cp, rp, c);
        });
        PixelBuffer* image = bayer ? DemosaicRggb(frame, cp, rp, 1) : DemosaicCmyg(frame, cp, rp, 1);
        ASSERT_NE(image, nullptr);
        // Away from the edges and from the border between the halves.
        for (int y = 3; y < height - 3; y++) {
            for (int x : {3, 4}) {
                int mirror = width - 1 - x;
                EXPECT_GT(Sample(image, x, y, 2), Sample(image, mirror, y, 2) + 100) << "red at " << x << "," << y;
                EXPECT_LT(Sample(image, x, y, 0) + 100, Sample(image, mirror, y, 0)) << "blue at " << x << "," << y;
                EXPECT_GT(Sample(image, x, y, 2), Sample(image, x, y, 0)) << "left is red at " << x << "," << y;
            }
        }
        FreePixelBuffer(frame);
        FreePixelBuffer(image);
    }
}

TEST(Demosaic, ABrightSampleMakesNoNeighbourNegative) {
    PixelBuffer* frame = RawFrame(12, 12, [](int, int) { return Rgb{}; },
                                  [](int x, int y, const Rgb&) { return x == 5 && y == 6 ? 60000.0 : 0.0; });
    PixelBuffer* image = DemosaicRggb(frame, 0, 0, 3);   // (5, 6): a green site on a red row
    ASSERT_NE(image, nullptr);
    // The levels step maps each channel monotonically, so a dark pixel far
    // from the bright one shows where 0 went: nothing may lie below it.
    for (int w = 0; w < 3; w++) {
        float zero = Sample(image, 0, 0, w);
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) EXPECT_GE(Sample(image, x, y, w), zero - 1e-3f) << x << "," << y << " word " << w;
        EXPECT_GT(Sample(image, 5, 6, 1), zero + 1) << "the bright green sample itself";
    }
    FreePixelBuffer(frame);
    FreePixelBuffer(image);
}

TEST(Demosaic, RefusalsAndTinyFrames) {
    PixelBuffer* colour = NewPixelBuffer(4, 4, 4, 8);
    EXPECT_EQ(DemosaicRggb(nullptr, 0, 0, 1), nullptr);
    EXPECT_EQ(DemosaicCmyg(nullptr, 0, 0, 1), nullptr);
    EXPECT_EQ(DemosaicRggb(colour, 0, 0, 1), nullptr);
    EXPECT_EQ(DemosaicCmyg(colour, 0, 0, 1), nullptr);
    FreePixelBuffer(colour);
    // One row, one column, one pixel: nothing is read outside the frame.
    for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}}) {
        PixelBuffer* frame = RawFrame(w, h, [](int, int) { return Rgb{}; }, [](int x, int y, const Rgb&) { return 100.0 * (x + y + 1); });
        for (PixelBuffer* image : {DemosaicRggb(frame, 1, 1, 1), DemosaicCmyg(frame, 1, 3, 1)}) {
            ASSERT_NE(image, nullptr) << w << "x" << h;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    for (int word = 0; word < 3; word++) EXPECT_TRUE(std::isfinite(Sample(image, x, y, word)));
            FreePixelBuffer(image);
        }
        FreePixelBuffer(frame);
    }
}

TEST(CfaPatterns, ClampedSplineRaisesOnlyBetweenTheEnds) {
    struct Case {
        const char* name;
        double t, p0, p1, p2, p3, expected;
    };
    const Case cases[] = {
        {"overshoot kept", 0.5, 0, 10, 10, 0, 11.25},
        {"undershoot raised", 0.5, 100, 0, 0, 100, 0},
        {"undershoot raised to the smaller end", 0.25, 100, 10, 20, 200, 10},
        {"start is p1", 0, 5, 7, 9, 11, 7},
        {"end is p2", 1, 5, 7, 9, 11, 9},
        {"straight line", 0.25, 0, 10, 20, 30, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CubicSpline4Clamped(c.t, c.p0, c.p1, c.p2, c.p3), c.expected);
    }
    // The unclamped cubic does go below.
    EXPECT_LT(CubicSpline4(0.25, 100, 10, 20, 200), 10);
}

TEST(Demosaic, MonoToColourCopiesTheSampleIntoEveryChannel) {
    for (int bits : {16, -32}) {
        SCOPED_TRACE(bits);
        PixelBuffer* frame = NewPixelBuffer(3, 2, 1, bits);
        frame->resolution = 0.5;
        std::strcpy(frame->instrument, "cam");
        for (int x = 0; x < 3; x++) {
            if (bits == 16) reinterpret_cast<uint16_t*>(frame->rowTable[1])[x] = uint16_t(100 * (x + 1));
            else reinterpret_cast<float*>(frame->rowTable[1])[x] = 100.0f * (x + 1);
        }
        PixelBuffer* image = MonoToColour(frame, 3);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->channels, 4);
        EXPECT_EQ(image->bits, -32);
        EXPECT_EQ(image->resolution, 0.5);
        EXPECT_STREQ(image->instrument, "");   // its own header, not the frame's
        for (int x = 0; x < 3; x++)
            for (int w = 0; w < 3; w++) EXPECT_EQ(Sample(image, x, 1, w), 100.0f * (x + 1));
        int32_t count;
        std::memcpy(&count, &reinterpret_cast<const float*>(image->rowTable[0])[3], 4);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(image->levels[kLevelsRed].gamma, 0.0f);   // level mode 3
        FreePixelBuffer(image);
        FreePixelBuffer(frame);
    }
    PixelBuffer* colour = NewPixelBuffer(2, 2, 4, -32);
    EXPECT_EQ(MonoToColour(colour, 0), nullptr);
    EXPECT_EQ(MonoToColour(nullptr, 0), nullptr);
    FreePixelBuffer(colour);
}

namespace {

uint16_t& U16(PixelBuffer* b, int x, int y) { return reinterpret_cast<uint16_t*>(b->rowTable[y])[x]; }

}  // namespace

TEST(FillSkippedLines, HalvesTakeTheMeanOfTheirNeighbours) {
    PixelBuffer* frame = NewPixelBuffer(3, 4, 1, 16);
    U16(frame, 0, 0) = 100, U16(frame, 0, 2) = 301;
    U16(frame, 2, 0) = 50, U16(frame, 2, 2) = 51;
    ASSERT_EQ(FillSkippedLines(frame, 1), 1);
    EXPECT_EQ(U16(frame, 0, 1), 200);   // (100 + 301) div 2
    EXPECT_EQ(U16(frame, 0, 3), 301);   // the last row: the row above alone
    EXPECT_EQ(U16(frame, 1, 0), 75);    // then the columns, from every row
    EXPECT_EQ(U16(frame, 1, 1), (200 + 50) / 2);
    EXPECT_EQ(frame->state, kBufferStateChanged);
    FreePixelBuffer(frame);

    PixelBuffer* floats = NewPixelBuffer(2, 2, 1, -32);
    reinterpret_cast<float*>(floats->rowTable[0])[0] = 3;
    ASSERT_EQ(FillSkippedLines(floats, 1), 1);
    EXPECT_EQ(reinterpret_cast<float*>(floats->rowTable[1])[1], 3.0f);
    FreePixelBuffer(floats);
}

TEST(FillSkippedLines, QuartersFollowClampedCubicsAndStopAtTheEdge) {
    // Height 4k + 2 with k = 2: rows 0, 4, 8 known, row 9 the last.
    PixelBuffer* frame = NewPixelBuffer(1, 10, 1, 16);
    U16(frame, 0, 0) = 1000, U16(frame, 0, 4) = 2000, U16(frame, 0, 8) = 4000;
    ASSERT_EQ(FillSkippedLines(frame, 2), 1);
    EXPECT_EQ(U16(frame, 0, 1), uint16_t(CubicSpline4Clamped(0.25, 1000, 1000, 2000, 4000)));
    EXPECT_EQ(U16(frame, 0, 2), uint16_t(CubicMidpointClamped(1000, 1000, 2000, 4000)));
    EXPECT_EQ(U16(frame, 0, 7), uint16_t(CubicSpline4Clamped(0.75, 1000, 2000, 4000, 4000)));
    // Row 9 from rows 4 and 8, row 8 standing in for the missing ones.
    EXPECT_EQ(U16(frame, 0, 9), uint16_t(CubicSpline4Clamped(0.25, 2000, 4000, 4000, 4000)));
    FreePixelBuffer(frame);

    // An overshoot beyond the 16-bit range is held at 65535.
    PixelBuffer* bright = NewPixelBuffer(1, 13, 1, 16);
    U16(bright, 0, 0) = 0, U16(bright, 0, 4) = 65535, U16(bright, 0, 8) = 65535, U16(bright, 0, 12) = 0;
    ASSERT_EQ(FillSkippedLines(bright, 2), 1);
    EXPECT_EQ(U16(bright, 0, 6), 65535);
    FreePixelBuffer(bright);
}

TEST(FillSkippedLines, Refusals) {
    PixelBuffer* frame = NewPixelBuffer(4, 4, 1, 16);
    PixelBuffer* colour = NewPixelBuffer(4, 4, 4, -32);
    PixelBuffer* floats = NewPixelBuffer(5, 5, 1, -32);
    reinterpret_cast<float*>(floats->rowTable[0])[0] = 9;
    EXPECT_EQ(FillSkippedLines(nullptr, 1), 0);
    EXPECT_EQ(FillSkippedLines(colour, 1), 0);
    EXPECT_EQ(FillSkippedLines(frame, 3), 0);
    EXPECT_EQ(FillSkippedLines(floats, 2), 1);   // factor 2 reads (1,16) only
    EXPECT_EQ(reinterpret_cast<float*>(floats->rowTable[1])[0], 0.0f);
    FreePixelBuffer(frame), FreePixelBuffer(colour), FreePixelBuffer(floats);
}
