// The float stretch curve, the feather curves of the region filters and the
// automatic display levels of float colour images. The stretch table itself
// is tested with the raster primitives that use it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/pixelbuffer.h"
#include "pixel/displaystretch.h"

namespace {

TEST(StretchCurve, FollowsTheTableCurves) {
    std::vector<float> values(16385);
    BuildStretchCurve(values.data(), 0.0);
    EXPECT_FLOAT_EQ(values[8192], 0.5f);
    EXPECT_FLOAT_EQ(values[16384], 1.0f);
    BuildStretchCurve(values.data(), 1.0);
    double k = std::exp(2.718281828459045);
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[8192], float((std::sqrt(1 + k) - 1) / k));
    EXPECT_FLOAT_EQ(values[16384], 1.0f);
    BuildStretchCurve(values.data(), -1.0);
    EXPECT_FLOAT_EQ(values[8192], float(std::log(1 + k / 2) / std::log(1 + k)));
    EXPECT_GT(values[8192], 0.5f);   // the concave curve brightens the middle
}

TEST(FeatherCurve, RegionsAndInversion) {
    std::vector<float> v(16384);
    const struct {
        int mode, index;
        float expected;
    } cases[] = {
        {1, 0, 1}, {1, 4096, 0.5f}, {1, 8192, 0}, {1, 16383, 0},
        {-1, 0, 0}, {-1, 4096, 0.5f}, {-1, 12000, 1},
        {2, 0, 0}, {2, 4096, 0.5f}, {2, 8192, 1}, {2, 12288, 0.5f},
        {3, 8191, 0}, {3, 12288, 0.5f}, {3, 16383, 1 - 0.5f / 4096 / 4096},
        {7, 100, 1}, {-7, 100, 1},
    };
    for (const auto& c : cases) {
        BuildFeatherCurve(c.mode, v.data());
        EXPECT_NEAR(v[c.index], c.expected, 1e-6) << "mode " << c.mode << " step " << c.index;
    }
}

PixelBuffer* UniformColour(int columns, int rows, float value) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, 4, -32);
    for (int r = 0; r < rows; r++) {
        float* p = reinterpret_cast<float*>(b->rowTable[r]);
        for (int c = 0; c < columns; c++)
            for (int k = 0; k < 3; k++) p[4 * c + k] = value;
    }
    return b;
}

TEST(ComputeDisplayLevels, UniformAndSmallImages) {
    PixelBuffer* b = UniformColour(100, 100, 1000);
    ComputeDisplayLevels(b, 0);
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(b->levels[k].low, 1001) << k;
        EXPECT_FLOAT_EQ(b->levels[k].high, 1017) << k;   // raised to low + 16
        EXPECT_FLOAT_EQ(b->levels[k].gamma, 0) << k;     // curves untouched
    }
    FreePixelBuffer(b);
    b = UniformColour(30, 30, 1000);   // fewer than 1000 pixels
    ComputeDisplayLevels(b, 0);
    EXPECT_FLOAT_EQ(b->levels[kLevelsRed].low, 0);
    EXPECT_FLOAT_EQ(b->levels[kLevelsRed].high, 65535);
    FreePixelBuffer(b);
}

TEST(ComputeDisplayLevels, AstroModeFindsThePeakAndOutOfRangeSamplesCount) {
    // 10000 pixels: 300 dark ones at 100, 2000 at 400, a sky of 5000 at
    // 600, 2690 at 800, and 10 stars of 70000 that count in the top bin.
    PixelBuffer* b = UniformColour(100, 100, 800);
    int n = 0;
    auto set = [&](int count, float v) {
        for (int i = 0; i < count; i++, n++) {
            float* p = reinterpret_cast<float*>(b->rowTable[n / 100]) + 4 * (n % 100);
            p[0] = p[1] = p[2] = v;
        }
    };
    set(300, 100);
    set(2000, 400);
    set(5000, 600);
    set(10, 70000);
    ComputeDisplayLevels(b, 1);
    // The peak, not the 1/50 point: the first bin whose window of five
    // bins holds the sky.
    EXPECT_FLOAT_EQ(b->levels[kLevelsGreen].low, 598);
    EXPECT_FLOAT_EQ(b->levels[kLevelsGreen].high, 65534);   // 1/3000 cut: the stars
    ComputeDisplayLevels(b, -1);                             // negative modes act as 1
    EXPECT_FLOAT_EQ(b->levels[kLevelsBlue].low, 598);
    ComputeDisplayLevels(b, 0);
    EXPECT_FLOAT_EQ(b->levels[kLevelsBlue].low, 101);       // 1/1000 cut at the bottom
    EXPECT_FLOAT_EQ(b->levels[kLevelsBlue].high, 65534);
    ComputeDisplayLevels(b, 2);
    EXPECT_FLOAT_EQ(b->levels[kLevelsRed].low, 801);        // the 90 % point
    EXPECT_FLOAT_EQ(b->levels[kLevelsLuminance].low, 801);
    FreePixelBuffer(b);
}

TEST(ComputeDisplayLevels, OtherTypesUnchanged) {
    for (int bits : {-32, 8}) {
        PixelBuffer* b = NewPixelBuffer(10, 10, bits == 8 ? 4 : 1, bits);
        b->levels[kLevelsRed] = {0.5f, 3, 4};
        ComputeDisplayLevels(b, 0);
        EXPECT_FLOAT_EQ(b->levels[kLevelsRed].low, 3);
        EXPECT_FLOAT_EQ(b->levels[kLevelsRed].high, 4);
        FreePixelBuffer(b);
    }
}

}  // namespace
