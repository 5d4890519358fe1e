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
    PixelBuffer* image = NewPixelBuffer(n, 1, 4, -32);
    float* p = reinterpret_cast<float*>(image->rowTable[0]);
    for (int i = 0; i < n; i++) p[4 * i] = blue[i], p[4 * i + 1] = green[i], p[4 * i + 2] = red[i], p[4 * i + 3] = 7;
    return image;
}

float Word(const PixelBuffer* image, int pixel, int word) {
    return reinterpret_cast<const float*>(image->rowTable[0])[4 * pixel + word];
}

void SetLevels(PixelBuffer* image, DisplayLevels blue, DisplayLevels green, DisplayLevels red) {
    image->levels[kLevelsBlue] = blue, image->levels[kLevelsGreen] = green, image->levels[kLevelsRed] = red;
}

}  // namespace

TEST(StretchCurve, EndsOddExtensionAndInverse) {
    const double K = std::exp(2.718281828459045 * 1.6666666);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, 0.5), std::log(1 + 0.5 * K) / std::log(1 + K), 1e-12);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, 0.5), 0.8497, 1e-3);
    EXPECT_NEAR(StretchCurveAt(-1.6666666, -0.5), -StretchCurveAt(-1.6666666, 0.5), 1e-12);
    for (double s : {-3.0, -0.3, 0.0, 0.4, 2.0}) {
        EXPECT_NEAR(StretchCurveAt(s, 0), 0, 1e-12) << s;
        EXPECT_NEAR(StretchCurveAt(s, 1), 1, 1e-12) << s;
        for (double x : {-0.7, 0.1, 0.6, 1.3}) EXPECT_NEAR(InverseStretchCurveAt(s, StretchCurveAt(s, x)), x, 1e-9) << s;
    }
    // A curve parameter as large as a damaged file may hold stays finite.
    EXPECT_TRUE(std::isfinite(StretchCurveAt(1e30, 0.5)));
    EXPECT_TRUE(std::isfinite(InverseStretchCurveAt(-1e30, 0.5)));
}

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
    const DisplayLevels own[3] = {{-1.6666666f, 0, 2000}, {0.5f, 100, 1500}, {0, 20, 3000}};
    SetLevels(image, own[0], own[1], own[2]);
    const float* samples[3] = {blue, green, red};
    BalanceColourLevels(image);
    const DisplayLevels mean = image->levels[kLevelsLuminance];
    for (int c = 1; c < 4; c++) EXPECT_EQ(std::memcmp(&image->levels[c], &mean, sizeof mean), 0) << c;
    for (int word = 0; word < 3; word++)
        for (int i = 0; i < 4; i++) {
            const DisplayLevels& l = own[word];
            double before = StretchCurveAt(l.gamma, (samples[word][i] - l.low) / (l.high - l.low));
            double after = StretchCurveAt(mean.gamma, (Word(image, i, word) - mean.low) / (mean.high - mean.low));
            EXPECT_NEAR(after, before, 1e-5) << "channel " << word << " pixel " << i;
        }
    FreePixelBuffer(image);
}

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

TEST(BalanceColourLevels, AChannelWithoutARangeKeepsItsSamples) {
    const float blue[] = {3, 9}, green[] = {0, 50}, red[] = {0, 100};
    PixelBuffer* image = ColourRow(2, blue, green, red);
    SetLevels(image, {0, 5, 5}, {0, 0, 100}, {0, 0, 100});
    BalanceColourLevels(image);
    EXPECT_EQ(Word(image, 0, 0), 3);
    EXPECT_EQ(Word(image, 1, 0), 9);
    for (int i = 0; i < 2; i++)
        for (int w = 1; w < 3; w++) EXPECT_TRUE(std::isfinite(Word(image, i, w))) << i << "," << w;
    FreePixelBuffer(image);
}

TEST(NormaliseChroma, DeepensColourAndKeepsTheSum) {
    const float blue[] = {100, 10, 0, 0}, green[] = {100, 20, 0, 30}, red[] = {100, 70, 0, 30};
    PixelBuffer* image = ColourRow(4, blue, green, red);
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
