// Colour samples and histograms drawn into the back buffer, compared with
// golden images, and the histogram's scale and labels as tables.
#include "dialogs/swatchdraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace {

class SwatchDrawTest : public LockedBufferTest {
protected:
    SwatchDrawTest() : LockedBufferTest({0, 0, 96, 48}, 0xFFFFFF) {}
};

TEST_F(SwatchDrawTest, SamplesOfShownAndHiddenLayersAndAFilledControl) {
    DrawColourSamplePixels(4, 4, 0xFF0000);
    DrawColourSamplePixels(36, 4, 0x1FF0000);   // hidden red: a wedge under a diagonal
    DrawColourSamplePixels(68, 4, 0x00FF00);
    FillRectPixels({4, 24, 91, 43}, 0x3366CC);
    // The shown sample's box is black-framed and filled inside.
    EXPECT_EQ(BackBufferPixels[4 * 96 + 4], 0u);
    EXPECT_EQ(BackBufferPixels[10 * 96 + 10], 0xFF0000u);
    // The hidden one leaves its upper left white.
    EXPECT_EQ(BackBufferPixels[7 * 96 + 39], 0xFFFFFFu);
    EXPECT_EQ(BackBufferPixels[15 * 96 + 58], 0xFF0000u);
    EXPECT_TRUE(MatchesGolden("dialogs_swatches", BackBufferPixels, 96, 48, 96));
}

// The marks' labels are written in the built-in stroke font.
class HistogramDrawTest : public LockedBufferTest {
protected:
    HistogramDrawTest() : LockedBufferTest({0, 0, 128, 64}, 0xFFFFFF) {}
    void SetUp() override {
        LockedBufferTest::SetUp();
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);
        ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    }
    void TearDown() override {
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        LockedBufferTest::TearDown();
    }
    // Pixels of the colour in the inclusive rectangle.
    int CountIn(const PixelRect& r, uint32_t colour) const {
        int n = 0;
        for (int y = r.top; y <= r.bottom; y++)
            for (int x = r.left; x <= r.right; x++) n += BackBufferPixels[y * 128 + x] == colour;
        return n;
    }
};

TEST_F(HistogramDrawTest, AHistogramOfTwoPeaksOverTheWholeRange) {
    std::vector<int32_t> counts(kHistogramCounts, 0);
    for (int i = 0; i < kHistogramCounts; i++) {
        double level = (i * 8.0 - 65536.0);
        double a = std::exp(-std::pow((level - 15000) / 4000.0, 2)), b = std::exp(-std::pow((level - 45000) / 8000.0, 2));
        counts[size_t(i)] = int32_t(20000 * a + 3000 * b);
    }
    HistogramLayout layout;
    ASSERT_EQ(LayoutHistogram(128, 64, 0, 65535, counts.data(), &layout), 1);
    EXPECT_EQ(layout.step, 10000);
    std::vector<std::string> labels;
    for (const HistogramMark& m : layout.marks) labels.push_back(m.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"10K", "20K", "30K", "40K", "50K", "60K"})) << "0 falls on column 0";
    ASSERT_EQ(DrawHistogramPixels({0, 0, 127, 63}, 0xCC3300, layout), 1);
    EXPECT_TRUE(MatchesGolden("dialogs_histogram", BackBufferPixels, 128, 64, 128));
}

TEST_F(HistogramDrawTest, LabelsAreWrittenInGreyAboveTheColumnsAndCutToTheirBoxes) {
    // Empty levels: every column is the dark shade from top to bottom, so
    // grey between the tick marks can only be a label's ink.
    std::vector<int32_t> counts(kHistogramCounts, 0);
    HistogramLayout layout;
    ASSERT_EQ(LayoutHistogram(128, 64, -100, 100, counts.data(), &layout), 1);
    ASSERT_EQ(layout.marks.size(), 3u);
    ASSERT_EQ(DrawHistogramPixels({0, 0, 127, 63}, 0x00CC00, layout), 1);
    const uint32_t grey = 0xAAAAAA;
    for (const HistogramMark& m : layout.marks) {
        // Ink on both sides of the tick's column, within the label's box.
        EXPECT_GT(CountIn({m.column - 20, 6, m.column - 1, 15}, grey), 0) << m.label;
        EXPECT_GT(CountIn({m.column + 1, 6, m.column + 19, 15}, grey), 0) << m.label;
    }
    // Nothing of a label reaches above or below its box: between the tick
    // marks only the ticks themselves are grey there.
    for (int y : {0, 1, 2, 3, 4, 5, 16, 17})
        for (int x = 0; x < 128; x++) {
            bool tick = false;
            for (const HistogramMark& m : layout.marks) tick |= x == m.column;
            if (!tick) {
                EXPECT_NE(BackBufferPixels[y * 128 + x], grey) << "row " << y << " column " << x;
            }
        }
    EXPECT_TRUE(MatchesGolden("dialogs_histogram_labels", BackBufferPixels, 128, 64, 128));

    // A label wider than its box is cut at the box's sides.
    std::fill_n(BackBufferPixels, 128 * 64, 0xFFFFFFu);
    DrawHistogramLabel({44, 6, 83, 15}, "-1234567890", grey);
    EXPECT_GT(CountIn({44, 6, 83, 15}, grey), 0);
    EXPECT_EQ(CountIn({0, 0, 43, 63}, grey) + CountIn({84, 0, 127, 63}, grey), 0);
}

TEST(HistogramLayoutTest, StepsMarksAndLabels) {
    EXPECT_EQ(HistogramScaleStep(0, 65535), 10000);
    EXPECT_EQ(HistogramScaleStep(-100, 100), 50);
    EXPECT_EQ(HistogramScaleStep(0, 12), 5);
    struct { int mark; const char* label; } labels[] = {
        {1500, "1.5K"}, {2000, "2K"}, {12300, "12.3K"}, {-50, "-50"}, {150, "150"}, {-2000, "-2K"}, {1050, "1050"}};
    for (const auto& c : labels) EXPECT_EQ(HistogramMarkLabel(c.mark), c.label) << c.mark;
    std::vector<int32_t> counts(kHistogramCounts, 0);
    HistogramLayout layout;
    ASSERT_EQ(LayoutHistogram(200, 50, -100, 100, counts.data(), &layout), 1);
    std::vector<std::string> marks;
    for (const HistogramMark& m : layout.marks) marks.push_back(m.label);
    EXPECT_EQ(marks, (std::vector<std::string>{"-50", "0", "50"}));
    for (int h : layout.heights) EXPECT_EQ(h, 0) << "empty levels have no height";
    EXPECT_EQ(LayoutHistogram(0, 50, 0, 10, counts.data(), &layout), 0);
    EXPECT_EQ(LayoutHistogram(10, 50, 5, 5, counts.data(), &layout), 0);
    // A negative count (a damaged histogram) gives no height rather than NaN.
    counts[8192] = -7;
    ASSERT_EQ(LayoutHistogram(4, 50, 0, 3, counts.data(), &layout), 1);
    EXPECT_EQ(layout.heights, (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace

namespace {

TEST_F(HistogramDrawTest, MarkersAndStretchCurves) {
    EXPECT_EQ(DrawHistogramMarkerPixels({0, 0, 127, 63}, 0, 1000, 250), 32);
    EXPECT_EQ(DrawHistogramMarkerPixels({0, 0, 127, 63}, 0, 1000, 0), 0);
    ASSERT_EQ(DrawHistogramCurvePixels({0, 0, 127, 63}, 0, 1000, 100, 900, 1.0), 1);
    ASSERT_EQ(DrawHistogramCurvePixels({0, 0, 127, 63}, 0, 1000, 100, 900, -1.0), 1);
    EXPECT_TRUE(MatchesGolden("dialogs_histogram_curves", BackBufferPixels, 128, 64, 128));
}

TEST(HistogramCurveTest, CurvatureShapesTheLevels) {
    EXPECT_TRUE(HistogramCurveLevels(100, 50, 0, 100, 0, 100, 0.0).empty()) << "only the straight line";
    std::vector<int> rising = HistogramCurveLevels(100, 50, 0, 100, 0, 100, 1.0);
    ASSERT_EQ(rising.size(), 101u);
    EXPECT_EQ(rising.front(), 0);
    EXPECT_LT(rising[50], 49 / 2) << "an exponential curve rises slowly first";
    std::vector<int> falling = HistogramCurveLevels(100, 50, 0, 100, 0, 100, -1.0);
    EXPECT_GT(falling[50], 49 / 2) << "a logarithmic one rises steeply first";
    EXPECT_EQ(falling[99], 49);
}

}  // namespace

namespace {

TEST(FeatherCurveTest, TheProfileRunsFromItsStartToItsEndLevel) {
    const int W = 100, H = 50;
    struct Case {
        const char* name;
        int mode, start, end;
        int first, middle, last;   // heights at columns 0, 50 and 99
    } cases[] = {
        {"all of the range", 0, 0, 1000, H - 1, H - 1, H - 1},
        {"dim: full at black, none from the middle", 1, 0, 1000, H - 1, 1, 1},
        {"dim inverted", -1, 0, 1000, 1, H - 1, H - 1},
        {"bright: none up to the middle, full at white", 3, 0, 1000, 1, 1, H - 1},
        {"before its start the first value, after its end the last", 1, 600, 800, H - 1, H - 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> h = FeatherCurveHeights(W, H, 0, 1000, c.start, c.end, c.mode);
        ASSERT_EQ(h.size(), size_t(W)) << c.name;
        EXPECT_EQ(h[0], c.first) << c.name;
        EXPECT_EQ(h[50], c.middle) << c.name;
        EXPECT_NEAR(h[99], c.last, 1) << c.name;
    }
    EXPECT_TRUE(FeatherCurveHeights(W, H, 1000, 1000, 0, 1000, 1).empty()) << "no level range";
    EXPECT_TRUE(FeatherCurveHeights(0, H, 0, 1000, 0, 1000, 1).empty());
}

TEST_F(HistogramDrawTest, TheFeatherCurveIsOneJoinedGreyLine) {
    ASSERT_EQ(DrawFeatherCurvePixels({0, 0, 127, 63}, 0, 1000, 0, 1000, 2), 1);
    std::vector<int> h = FeatherCurveHeights(128, 64, 0, 1000, 0, 1000, 2);
    for (int q = 0; q < 128; q++) {
        EXPECT_EQ(BackBufferPixels[(64 - h[size_t(q)] - 1) * 128 + q], ToScreenColour(0xAAAAAA)) << "column " << q;
        // Joined: every row between two columns' heights is drawn in one of them.
        if (q > 0) {
            int lo = std::min(h[size_t(q)], h[size_t(q - 1)]), hi = std::max(h[size_t(q)], h[size_t(q - 1)]);
            for (int v = lo + 1; v < hi; v++)
                EXPECT_EQ(BackBufferPixels[(64 - v - 1) * 128 + q], ToScreenColour(0xAAAAAA)) << "column " << q << " row " << v;
        }
    }
}

}  // namespace
