// Colour levels balancing and chroma normalisation: every pixel displays
// through the common levels as it did through its channel's own, samples of
// other types stay, and chroma deepens while the channel sum stays.
#include "pixel/colourtone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A (4,-32) image of n pixels in one row, B, G, R from the tables.
PixelBuffer* ColourRow(int n, const float* blue, const float* green, const float* red) {
    // The caller frees the image. The tables need at least n entries. The fourth word gets 7, a
    // mark by which the tests see whether a function wrote to it.
    PixelBuffer* image = NewPixelBuffer(n, 1, 4, -32);
    float* p = reinterpret_cast<float*>(image->rowTable[0]);
    for (int i = 0; i < n; i++) p[4 * i] = blue[i], p[4 * i + 1] = green[i], p[4 * i + 2] = red[i], p[4 * i + 3] = 7;
    return image;
}

// Reads row 0 of a four-channel float image only; words 0 to 2 are blue, green and red, and 3 is
// the fourth.
float Word(const PixelBuffer* image, int pixel, int word) {
    return reinterpret_cast<const float*>(image->rowTable[0])[4 * pixel + word];
}

// Leaves the luminance levels alone; a test that depends on them sets them itself. The values of a
// DisplayLevels stand in the order gamma, low, high.
void SetLevels(PixelBuffer* image, DisplayLevels blue, DisplayLevels green, DisplayLevels red) {
    image->levels[kLevelsBlue] = blue, image->levels[kLevelsGreen] = green, image->levels[kLevelsRed] = red;
}

}  // namespace

// A negative parameter bends the curve as log(1 + xK) / log(1 + K). Whatever the parameter, 0 and
// 1 must stay in place, or the low and high levels would no longer be the ends of the display
// range.
TEST(StretchCurve, EndsOddExtensionAndInverse) {
    // K is about 92.8, so the middle of the range gives log(47.4) / log(93.8), or 0.8497.
    const double K = std::exp(2.718281828459045 * 1.6666666);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, 0.5), std::log(1 + 0.5 * K) / std::log(1 + K), 1e-12);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, 0.5), 0.8497, 1e-3);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, -0.5), -StretchCurveAt(-1.6666666, 0.5), 1e-12);
    for (double s : {-3.0, -0.3, 0.0, 0.4, 2.0}) {
        EXPECT_NEAR(StretchCurveAt(s, 0), 0, 1e-12) << s;
        EXPECT_NEAR(StretchCurveAt(s, 1), 1, 1e-12) << s;
        // The inverse must also hold outside 0 to 1, since samples may lie below the low or above
        // the high level.
        for (double x : {-0.7, 0.1, 0.6, 1.3}) EXPECT_NEAR(InverseStretchCurveAt(s, StretchCurveAt(s, x)), x, 1e-9) << s;
    }
    // A curve parameter as large as a damaged file may hold stays finite.
    EXPECT_TRUE(std::isfinite(StretchCurveAt(1e30, 0.5)));
    // The exponential of a number this large overflows a double, so both directions have to bound
    // the parameter; the other sign is tried here.
    EXPECT_TRUE(std::isfinite(InverseStretchCurveAt(-1e30, 0.5)));
}

// The common low is the mean of 0, 0 and 300, and the common high the mean of 1000, 1000 and 1300.
// All ranges are 1000 wide, so the samples only shift: blue and green by +100, red by -200.
TEST(BalanceColourLevels, StraightCurvesShiftEachChannel) {
    const float blue[] = {500, 0}, green[] = {0, 1000}, red[] = {300, 1300};
    PixelBuffer* image = ColourRow(2, blue, green, red);
    SetLevels(image, {0, 0, 1000}, {0, 0, 1000}, {0, 300, 1300});
    BalanceColourLevels(image);
    for (int c = 0; c < 4; c++) {
        EXPECT_FLOAT_EQ(image->levels[c].low, 100) << c;
        EXPECT_FLOAT_EQ(image->levels[c].high, 1100) << c;
    }
    EXPECT_FLOAT_EQ(Word(image, 0, 2), 100);    // red 300 at its low
    EXPECT_FLOAT_EQ(Word(image, 1, 2), 1100);   // red 1300 at its high
    EXPECT_FLOAT_EQ(Word(image, 0, 0), 600);    // blue 500
    EXPECT_FLOAT_EQ(Word(image, 1, 1), 1100);   // green 1000
    EXPECT_FLOAT_EQ(Word(image, 0, 3), 7);      // the fourth word stays
    EXPECT_EQ(image->state, kBufferStateChanged);
    FreePixelBuffer(image);
}

TEST(BalanceColourLevels, EveryPixelDisplaysAsBefore) {
    const float blue[] = {-40, 100, 700, 2500}, green[] = {0, 333, 900, 1800}, red[] = {50, 800, 1200, 4000};
    PixelBuffer* image = ColourRow(4, blue, green, red);
    // The channels differ in curve, low and high at once, so a sample has to go through its own
    // curve and back through the inverse of the common one.
    const DisplayLevels own[3] = {{-1.6666666f, 0, 2000}, {0.5f, 100, 1500}, {0, 20, 3000}};
    SetLevels(image, own[0], own[1], own[2]);
    // These point at the tables, not at the image, so the original samples are still at hand after
    // the image has been rewritten.
    const float* samples[3] = {blue, green, red};
    BalanceColourLevels(image);
    const DisplayLevels mean = image->levels[kLevelsLuminance];
    // The bytes are compared, so gamma, low and high must be identical in the four levels and not
    // just close.
    for (int c = 1; c < 4; c++) EXPECT_EQ(std::memcmp(&image->levels[c], &mean, sizeof mean), 0) << c;
    for (int word = 0; word < 3; word++)
        for (int i = 0; i < 4; i++) {
            // Some samples lie outside their range on purpose: blue -40 stands at -0.02 and blue
            // 2500 at 1.25. They must come through unclipped.
            const DisplayLevels& l = own[word];
            double before = StretchCurveAt(l.gamma, (samples[word][i] - l.low) / (l.high - l.low));
            double after = StretchCurveAt(mean.gamma, (Word(image, i, word) - mean.low) / (mean.high - mean.low));
            EXPECT_NEAR(after, before, 1e-5) << "channel " << word << " pixel " << i;
        }
    FreePixelBuffer(image);
}

// The levels are averaged in all three cases, even where the samples are left alone. With lows of
// 0, 50 and 0 the common low is 16.67, and with highs of 255, 255 and 200 the common high is
// 236.67.
TEST(BalanceColourLevels, EqualChannelsAndOtherTypesKeepTheirSamples) {
    struct Case {
        const char* name;
        int channels, bits;
        DisplayLevels blue, green, red;
    } cases[] = {
        {"equal channels", 4, -32, {0.2f, 10, 90}, {0.2f, 10, 90}, {0.2f, 10, 90}},
        {"8-bit colour", 4, 8, {0, 0, 255}, {0, 50, 255}, {0, 0, 200}},
        {"float grey", 1, -32, {0, 0, 255}, {0, 50, 255}, {0, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* image = NewPixelBuffer(3, 2, c.channels, c.bits);
        // Fills whole rows with a pattern of period 7, which does not line up with four-byte
        // samples. Read as floats, these bytes are ordinary finite numbers, so a rescaling would
        // change them and show in the comparison.
        for (int r = 0; r < 2; r++)
            for (int b = 0; b < image->rowBytes; b++) image->rowTable[r][b] = uint8_t(0x41 + b % 7);
        PixelBuffer* before = DuplicatePixelBuffer(image);
        SetLevels(image, c.blue, c.green, c.red);
        BalanceColourLevels(image);
        const DisplayLevels& lum = image->levels[kLevelsLuminance];
        EXPECT_FLOAT_EQ(lum.low, (c.blue.low + c.green.low + c.red.low) / 3);
        EXPECT_FLOAT_EQ(lum.high, (c.blue.high + c.green.high + c.red.high) / 3);
        for (int r = 0; r < 2; r++) EXPECT_EQ(std::memcmp(image->rowTable[r], before->rowTable[r], image->rowBytes), 0);
        EXPECT_EQ(image->state, kBufferStateChanged);
        FreePixelBuffer(before);
        FreePixelBuffer(image);
    }
}

// Blue has low equal to high, so a sample's position in the range would need a division by zero.
// Its samples are therefore left as they are.
TEST(BalanceColourLevels, AChannelWithoutARangeKeepsItsSamples) {
    const float blue[] = {3, 9}, green[] = {0, 50}, red[] = {0, 100};
    PixelBuffer* image = ColourRow(2, blue, green, red);
    SetLevels(image, {0, 5, 5}, {0, 0, 100}, {0, 0, 100});
    BalanceColourLevels(image);
    EXPECT_EQ(Word(image, 0, 0), 3);
    EXPECT_EQ(Word(image, 1, 0), 9);
    // Green and red do have a range and are still converted; nothing infinite or undefined may
    // reach them from blue's levels.
    for (int i = 0; i < 2; i++)
        for (int w = 1; w < 3; w++) EXPECT_TRUE(std::isfinite(Word(image, i, w))) << i << "," << w;
    FreePixelBuffer(image);
}

TEST(NormaliseChroma, DeepensColourAndKeepsTheSum) {
    const float blue[] = {100, 10, 0, 0}, green[] = {100, 20, 0, 30}, red[] = {100, 70, 0, 30};
    PixelBuffer* image = ColourRow(4, blue, green, red);
    // Half of the smallest channel is taken off all three, then the pixel is scaled back to its
    // old sum. For 10, 20, 70 that leaves 5, 15, 65 with a sum of 85, and times 100/85 gives 5.88,
    // 17.65, 76.47. Black has a sum of 0 and must not be divided by it.
    NormaliseChroma(image);
    const float expected[4][3] = {
        {100, 100, 100},                          // grey stays grey
        {100.0f / 17, 300.0f / 17, 1300.0f / 17}, // the weakest channel loses half its share
        {0, 0, 0},                                // black stays black
        {0, 30, 30},                              // no blue: nothing to take off
    };
    for (int i = 0; i < 4; i++) {
        for (int w = 0; w < 3; w++) EXPECT_NEAR(Word(image, i, w), expected[i][w], 1e-3) << i << "," << w;
        EXPECT_NEAR(Word(image, i, 0) + Word(image, i, 1) + Word(image, i, 2), blue[i] + green[i] + red[i], 1e-3);
        EXPECT_FLOAT_EQ(Word(image, i, 3), 7);
    }
    FreePixelBuffer(image);
}

TEST(ApplyDisplayCurve, BakesTheLuminanceCurveIntoTheSamples) {
    // The second pixel tests the odd extension below the low level. The third has unequal
    // channels, which shows that the curve is applied to the channels one by one.
    const float blue[] = {500, -500, 0}, green[] = {500, -500, 1000}, red[] = {500, -500, 0};
    PixelBuffer* image = ColourRow(3, blue, green, red);
    const DisplayLevels curved = {-1.6666666f, 0, 1000};
    // The four levels are made equal, so no balancing shifts the samples and the curve alone
    // accounts for the result.
    image->levels[kLevelsLuminance] = curved;
    SetLevels(image, curved, curved, curved);
    ApplyDisplayCurve(image);
    // Starts from the float value of the parameter, as the levels store it, so that the expected
    // number does not differ by rounding.
    const double K = std::exp(2.718281828459045 * double(-1.6666666f) * -1);
    const double expected = 1000 * std::log(1 + 500 * K / 1000) / std::log(1 + K);
    EXPECT_NEAR(expected, 849.7, 0.05);
    for (int w = 0; w < 3; w++) {
        EXPECT_NEAR(Word(image, 0, w), expected, 1e-3);
        EXPECT_NEAR(Word(image, 1, w), -expected, 1e-3);
    }
    EXPECT_FLOAT_EQ(Word(image, 2, 1), 1000);   // the ends stay
    EXPECT_FLOAT_EQ(Word(image, 2, 0), 0);
    EXPECT_EQ(Word(image, 0, 3), 7);             // the fourth word is not touched
    // The curve is now in the samples. A gamma left in any of the levels would apply it a second
    // time on display, while low and high still describe the range.
    for (const DisplayLevels& l : image->levels) EXPECT_EQ(l.gamma, 0.0f);
    EXPECT_EQ(image->levels[kLevelsRed].high, 1000.0f);
    FreePixelBuffer(image);
}

// A parameter as small as 0.0005 counts as straight and is kept. With an empty range the curve
// cannot be applied, yet gamma is still cleared.
TEST(ApplyDisplayCurve, StraightOrEmptyRangesLeaveSamples) {
    struct Case {
        const char* name;
        DisplayLevels levels;
        float gammaAfter;
    };
    const Case cases[] = {
        {"straight curve", {0.0005f, 0, 1000}, 0.0005f},
        {"equal low and high", {-1.0f, 300, 300}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float v[] = {500};
        PixelBuffer* image = ColourRow(1, v, v, v);
        // Starting from another state proves that the call itself marks the image as changed, even
        // with the samples untouched.
        image->state = kBufferStateNew;
        image->levels[kLevelsLuminance] = c.levels;
        SetLevels(image, c.levels, c.levels, c.levels);
        ApplyDisplayCurve(image);
        for (int w = 0; w < 3; w++) EXPECT_EQ(Word(image, 0, w), 500.0f);
        EXPECT_EQ(image->levels[kLevelsBlue].gamma, c.gammaAfter);
        EXPECT_EQ(image->state, kBufferStateChanged);
        FreePixelBuffer(image);
    }
    ApplyDisplayCurve(nullptr);
}

TEST(ApplyDisplayCurve, BalancesDifferingChannelsFirst) {
    const float blue[] = {500}, green[] = {500}, red[] = {800};
    PixelBuffer* image = ColourRow(1, blue, green, red);
    SetLevels(image, {0, 0, 1000}, {0, 0, 1000}, {0, 300, 1300});
    // An empty luminance range to start with, so the low of 100 checked below can only come from
    // the balancing.
    image->levels[kLevelsLuminance] = {0, 0, 0};
    ApplyDisplayCurve(image);   // straight mean curve: balance alone
    EXPECT_FLOAT_EQ(Word(image, 0, 2), 600);   // 800 through (300, 1300) onto (100, 1100)
    EXPECT_FLOAT_EQ(image->levels[kLevelsLuminance].low, 100);
    FreePixelBuffer(image);
}

// Hue is counted in turns from 0 to 1, like the other values, not in degrees.
TEST(ColourModels, AgreeWithTheHexconeModel) {
    // Expected values as Python's colorsys computes them.
    struct Case {
        // The first three are the arguments and the last three the expected results, so the
        // meaning changes with the table: red, green, blue to hue, saturation, value in the first,
        // and the reverse in the second.
        double a, b, c, x, y, z;
    };
    // For 0.2, 0.4, 0.6 the spread is 0.4: saturation is 0.4 / 0.6, and with blue the largest the
    // hue is (4 + (0.2 - 0.4) / 0.4) / 6, or 0.5833. Greys have no spread and get hue 0; black
    // also gets saturation 0.
    const Case toHsv[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 1, 0.5, 1, 1},
        {0, 0, 0, 0, 0, 0},
        {0.2, 0.4, 0.6, 0.583333333333, 0.666666666667, 0.6},
        {0.9, 0.3, 0.3, 0, 0.666666666667, 0.9},
        {0.5, 0.5, 0.5, 0, 0, 0.5},
        {0.1, 0.8, 0.2, 0.357142857143, 0.875, 0.8},
        {0.7, 0.2, 0.9, 0.785714285714, 0.777777777778, 0.9},
        {0.3, 0.3, 0.1, 0.166666666667, 0.666666666667, 0.3},   // r and g both the maximum
    };
    for (const Case& c : toHsv) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        double h, s, v;
        RgbToHsv(c.a, c.b, c.c, &h, &s, &v);
        EXPECT_NEAR(h, c.x, 1e-9);
        EXPECT_NEAR(s, c.y, 1e-9);
        EXPECT_NEAR(v, c.z, 1e-9);
    }
    // For hue 0.05, six times the hue is 0.3, in the first sector: red is the value 0.9, blue 0.9
    // (1 - 0.8) = 0.18, and green 0.9 (1 - 0.8 x 0.7) = 0.396. The rows reach all six sectors.
    const Case toRgb[] = {
        {1.0 / 6, 1, 1, 1, 1, 0},
        {0.5, 0.5, 1, 0.5, 1, 1},
        {0.05, 0.8, 0.9, 0.9, 0.396, 0.18},
        {0.3, 0.4, 0.5, 0.34, 0.5, 0.3},
        {0.45, 1, 0.7, 0, 0.7, 0.49},
        {0.6, 0.2, 1, 0.8, 0.88, 1},
        {0.8, 0.9, 0.3, 0.246, 0.03, 0.3},
        {0.95, 0.5, 0.6, 0.6, 0.3, 0.39},
        {0, 0, 0.4, 0.4, 0.4, 0.4},
    };
    for (const Case& c : toRgb) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        double r, g, b;
        HsvToRgb(c.a, c.b, c.c, &r, &g, &b);
        EXPECT_NEAR(r, c.x, 1e-9);
        EXPECT_NEAR(g, c.y, 1e-9);
        EXPECT_NEAR(b, c.z, 1e-9);
    }
    // Null result places are skipped.
    double h;
    RgbToHsv(0, 0, 1, &h, nullptr, nullptr);
    EXPECT_NEAR(h, 2.0 / 3, 1e-12);
    HsvToRgb(0.2, 1, 1, nullptr, nullptr, nullptr);
}
