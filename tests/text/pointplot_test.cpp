// The point plot: numbers read from a block as the plot reads them, the
// grouping a dialog opens with, the grid steps and rounded extents, the
// derivatives (and the beep of a second press), the look kept in its
// setting, and the drawing: a golden image of a plot, and plots of no
// points, one point, equal X values and extents of zero or absurd span,
// which must draw without harm.
#include "text/pointplot.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "filters/pixelimage.h"
#include "core/textview.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "platform/posix/sound_fake.h"
#include "pixel/splines.h"
#include "resources/commandcodes.rh"
#include "text/textcommands.h"
#include "tests/render/image_compare.h"
#include "text/textedit.h"
#include "tests/testfiles.h"
#include "tests/text/text_fixture.h"

namespace {

std::vector<double> Numbers(const PlotValues& values) {
    std::vector<double> out;
    for (const PlotValue& v : values) out.push_back(v.value);
    return out;
}

struct PlotFixture : TextWindowFixture {
    PlotValues Read(int flags, int l1, int c1, int l2, int c2, int* count) {
        window->Text.BlockFlags = flags;
        window->Text.BlockStartLine = l1, window->Text.BlockStartColumn = c1;
        window->Text.BlockEndLine = l2, window->Text.BlockEndColumn = c2;
        return ReadPlotColumns(window, count);
    }
};

TEST_F(PlotFixture, NumbersAreReadAsThePlotReadsThem) {
    struct Case {
        const char* line;
        std::vector<double> values;
    } cases[] = {
        {"3-4", {3, 4}},             // a minus right after a number is passed over
        {"3 -4", {3, -4}},
        {"1e5", {1, 5}},
        {"x = -", {0}},              // a lone sign
        {"a . b", {0}},
        {"t=0.25s, v=-1.5", {0.25, -1.5}},
        {"no numbers", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadLines({c.line});
        int count = -1;
        EXPECT_EQ(Numbers(Read(kBlockLines, 0, 0, 0, 0, &count)), c.values);
        EXPECT_EQ(count, int(c.values.size()));
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(PlotFixture, BlocksReadTheirOwnColumnsAndLines) {
    LoadLines({"1 22 333", "4", "5 66 777", "\t8"});
    int count = 0;
    // Columns 2 to 3 (the last included); line 1 ends before the block.
    EXPECT_EQ(Numbers(Read(kBlockColumn, 2, 3, 0, 2, &count)), (std::vector<double>{22, 66}));
    // A stream from line 0 column 5 to line 2 column 2, the end column included.
    EXPECT_EQ(Numbers(Read(kBlockStream | kBlockMarked, 2, 2, 0, 5, &count)), (std::vector<double>{333, 4, 5, 6}));
    // Select All's line block ends beyond the document: every line once; a
    // tab counts as display columns.
    EXPECT_EQ(Numbers(Read(kBlockLines, 0, 0, window->Text.TextLineCount + 5, 0, &count)),
              (std::vector<double>{1, 22, 333, 4, 5, 66, 777, 8}));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Numbers(Read(kBlockColumn, 3, 8, 3, 8, &count)), (std::vector<double>{8}));
    EXPECT_TRUE(Read(0, 0, 0, 3, 0, &count).empty());          // no block
    EXPECT_TRUE(Read(kBlockLines, 9, 0, 12, 0, &count).empty());  // beyond the document
}

TEST(PointPlot, TheValuesPerLineChooseTheGrouping) {
    struct Case {
        int count;
        bool explicitX;
        int ysPerX;
    } cases[] = {{0, false, 1}, {1, false, 1}, {2, true, 1}, {3, false, 3}, {5, false, 5}, {6, false, 1}, {9, false, 1}};
    for (const Case& c : cases) {
        bool explicitX;
        int ys;
        ChoosePlotGrouping(c.count, &explicitX, &ys);
        EXPECT_EQ(explicitX, c.explicitX) << c.count;
        EXPECT_EQ(ys, c.ysPerX) << c.count;
    }
    EXPECT_EQ(PlotGrouping(true, 1), 0);
    EXPECT_EQ(PlotGrouping(false, 3), -3);
}

TEST(PointPlot, GridStepsAndRoundedExtents) {
    struct Case {
        double span, step;
    } cases[] = {{0.35, 0.1}, {50, 10}, {100, 10}, {101, 100}, {1, 1}, {0, 1}, {-5, 1}, {0.002, 0.001},
                 {INFINITY, 1}, {NAN, 1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PlotGridStep(c.span), c.step) << c.span;
    // Near the greatest double the steps cannot grow past the span.
    EXPECT_TRUE(std::isfinite(PlotGridStep(DBL_MAX)) && PlotGridStep(DBL_MAX) > 0);

    PlotValues ys = {{0, 0}, {0.35, 0}, {0.2, 0}};
    Extents m = MeasurePlotValues(ys, PlotGrouping(false, 1));
    EXPECT_EQ(m.minX, 0);
    EXPECT_EQ(m.maxX, 2);
    Extents e = RoundPlotExtents(m, 0);
    EXPECT_DOUBLE_EQ(e.minY, 0);
    EXPECT_DOUBLE_EQ(e.maxY, 0.4);
    Extents hugged = RoundPlotExtents(m, kPlotHugYMax);
    EXPECT_DOUBLE_EQ(hugged.maxY, 0.35);
    // No values: the extents keep their start, which rounding leaves alone.
    Extents none = RoundPlotExtents(MeasurePlotValues({}, 0), 0);
    EXPECT_EQ(none.minX, DBL_MAX);
    EXPECT_EQ(none.maxY, -DBL_MAX);
}

TEST(PointPlot, ExplicitGroupsTakeTheirXAndStopWithoutAY) {
    PlotValues v = {{1, 0}, {10, 1}, {20, 2}, {3, 0}, {30, 1}, {40, 2}, {5, 0}};
    Extents e = MeasurePlotValues(v, PlotGrouping(true, 2));
    EXPECT_EQ(e.minX, 1);
    EXPECT_EQ(e.maxX, 3);   // the lone 5 at the end is no group
    EXPECT_EQ(e.minY, 10);
    EXPECT_EQ(e.maxY, 40);
}

TEST(PointPlot, DerivativesOfTwoValuesAndASecondPressBeeps) {
    PlotValues v = {{1, 0}, {3, 0}};
    Extents e{0, 0, 4, 10};
    ASSERT_EQ(AddPlotDerivatives(v, PlotGrouping(false, 1), e), 1);
    // (3 - 1) * 4 * 0.5 = 4 twice; the second difference 0 lifted to 5 twice.
    EXPECT_EQ(Numbers(v), (std::vector<double>{1, 4, 5, 3, 4, 5}));
    EXPECT_EQ(v[1].position, 1);
    EXPECT_EQ(v[2].position, 2);

    PointPlotState s;
    s.values = {{0, 0}, {1, 0}, {4, 0}, {9, 0}, {16, 0}, {25, 0}};
    s.explicitX = false;
    s.ysPerX = 1;
    s.look = ReadPlotLook(nullptr);
    UpdatePlotExtents(s);
    ResetSoundFake();
    EXPECT_EQ(PressPlotDerivatives(s), 1);
    EXPECT_EQ(s.ysPerX, 3);
    EXPECT_EQ(s.values.size(), 18u);
    int heard = int(TheSoundFake().played.size()) + TheSoundFake().beeps;
    EXPECT_EQ(PressPlotDerivatives(s), 0);
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, heard + 1);
    EXPECT_EQ(s.values.size(), 18u);
}

// With an X column the slope is Y's change over X's, and X values get no
// derivatives of their own: each group becomes X, Y, slope, its difference.
TEST(PointPlot, DerivativesWithAnXColumnAreSlopesOfYOverX) {
    Extents e{0, 0, 4, 10};   // half the X span is 2; the middle of Y is 5
    struct Case {
        const char* name;
        PlotValues values;
        std::vector<double> expected;
    } cases[] = {
        {"two points", {{0, 0}, {1, 1}, {2, 0}, {5, 1}}, {0, 1, 4, 5, 2, 5, 4, 5}},
        {"an X without its Y stays last", {{0, 0}, {1, 1}, {2, 0}, {5, 1}, {7, 0}}, {0, 1, 4, 5, 2, 5, 4, 5, 7}},
        {"equal X values keep the slope before", {{0, 0}, {1, 1}, {1, 0}, {3, 1}, {1, 0}, {4, 1}},
         {0, 1, 4, 5, 1, 3, 4, 5, 1, 4, 4, 5}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(AddPlotDerivatives(c.values, PlotGrouping(true, 1), e), 1);
        EXPECT_EQ(Numbers(c.values), c.expected);
    }
    PlotValues two = {{0, 0}, {1, 1}, {2, 0}, {5, 1}};
    EXPECT_EQ(AddPlotDerivatives(two, PlotGrouping(true, 2), e), 0);
    EXPECT_EQ(two.size(), 4u);
}

TEST(PointPlot, XModeButtonsMoveTheYsPerX) {
    PointPlotState s;
    s.look = ReadPlotLook(nullptr);
    s.explicitX = true, s.ysPerX = 6;
    SetPlotXMode(s, false);
    EXPECT_EQ(s.ysPerX, 6);
    s.ysPerX = 2;
    SetPlotXMode(s, true);
    EXPECT_EQ(s.ysPerX, 1);
    SetPlotXMode(s, false);
    EXPECT_EQ(s.ysPerX, 2);
    s.ysPerX = 1;
    SetPlotXMode(s, true);
    EXPECT_EQ(s.ysPerX, 1);
}

TEST(PointPlot, TheLookIsKeptInItsSetting) {
    PlotLook d = ReadPlotLook("");
    EXPECT_EQ(FormatPlotLook(d), "1:2 1:FFFFFF,7F7F7F,FF0000,0000FF");
    EXPECT_EQ(FormatPlotLook(ReadPlotLook(" 3:0 0:000000,111111,222222,333333")), FormatPlotLook(d));
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"3:1 245:000000,00FF00,ABCDEF,123456", "3:1 245:000000,00FF00,ABCDEF,123456"},
        {"2:9 1:1,2,3,4", "0:2 1:000001,000002,000003,000004"},   // type 2 means points; size at most 2
        {"5", "5:0 0:000000,000000,000000,000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPlotLook(ReadPlotLook(c.text)), c.written) << c.text;
    PlotLook look = ReadPlotLook("5:1 4:0,0,0,0");
    int word = PlotWord(look, -3);
    EXPECT_EQ(word & 3, 1);
    EXPECT_EQ((word >> 4) & 3, 3);
    EXPECT_TRUE(word & 0x40);
    EXPECT_EQ(word >> 16, -3);
    EXPECT_LT(word, 0);   // negative exactly in implicit mode
}

TEST(PointPlot, SplinesMeetTheirSamples) {
    EXPECT_EQ(CubicSpline4(0, 9, 1, 2, 9), 1);
    EXPECT_EQ(CubicSpline4(1, 9, 1, 2, 9), 2);
    EXPECT_DOUBLE_EQ(CubicSpline4(0.5, 0, 1, 2, 3), 1.5);   // a straight run stays straight
    EXPECT_DOUBLE_EQ(QuinticSpline4(0.5, 0, 1, 2, 3), 1.5);
    EXPECT_DOUBLE_EQ(QuinticSpline4(0.999999999, 0, 1, 2, 30), QuinticSpline4(0.999999999, 0, 1, 2, 30));
    EXPECT_NEAR(QuinticSpline4(1 - 1e-12, 5, 1, 2, 30), 2, 1e-9);
}

struct PlotDrawFixture : ::testing::Test {
    static constexpr int kWidth = 320, kHeight = 240;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0x123456);
    PlotCanvas canvas{pixels.data(), kWidth, kHeight, kWidth};
    int Count(uint32_t colour) const {
        int n = 0;
        for (uint32_t p : pixels) n += p == colour;
        return n;
    }
};

TEST_F(PlotDrawFixture, APlotMatchesItsGoldenImage) {
    // Three series of eight points, implicit X, cubic curves, markers of
    // size 1, the grid, colours by series and least-squares lines.
    PointPlotState s;
    for (int i = 0; i < 8; i++) {
        s.values.push_back({std::sin(i * 0.8) * 3 + 4, 0});
        s.values.push_back({i * 0.9, 1});
        s.values.push_back({8 - i * i * 0.12, 2});
    }
    s.explicitX = false;
    s.ysPerX = 3;
    s.look = ReadPlotLook("3:1 5:FFFFFF,7F7F7F,FF0000,FF8000");
    UpdatePlotExtents(s);
    DrawPointPlotState(canvas, s);
    EXPECT_TRUE(MatchesGolden("pointplot_series", pixels.data(), kWidth, kHeight, kWidth));
}

TEST_F(PlotDrawFixture, DegeneratePlotsDrawWithoutHarm) {
    uint32_t white = 0xFFFFFF, grey = 0x7F7F7F, red = 0xFF0000, blue = 0x0000FF;
    int word = PlotWord(ReadPlotLook("3:2 5:0,0,0,0"), PlotGrouping(true, 1));
    struct Case {
        const char* name;
        PlotValues values;
        Extents extents;
        bool drawsSeries;
    } cases[] = {
        {"no points", {}, {0, 0, 1, 1}, false},
        {"one point", {{0.5, 0}, {0.5, 0}}, {0, 0, 1, 1}, true},
        {"zero X span", {{1, 0}, {2, 0}, {1, 0}, {3, 0}}, {1, 0, 1, 4}, false},
        {"zero Y span", {{1, 0}, {2, 0}, {3, 0}, {2, 0}}, {0, 2, 4, 2}, false},
        {"equal X values", {{1, 0}, {2, 0}, {1, 0}, {3, 0}}, {0, 0, 4, 4}, true},
        {"reversed extents", {{1, 0}, {2, 0}, {3, 0}, {1, 0}}, {4, 4, 0, 0}, true},
        {"huge extents", {{1, 0}, {2, 0}, {3, 0}, {1, 0}}, {-1e308, -1e308, 1e308, 1e308}, false},
        {"tiny extents", {{1, 0}, {2, 0}, {3, 0}, {1e300, 0}}, {0, 0, 1e-300, 1e-300}, false},
        {"extents not a number", {{1, 0}, {2, 0}}, {NAN, 0, 1, 1}, false},
        {"no data extents", {}, {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(pixels.begin(), pixels.end(), 0x123456);
        DrawPointPlot(canvas, c.values, c.extents, white, grey, red, blue, word);
        EXPECT_EQ(Count(0x123456), 0);
        EXPECT_EQ(Count(red) > 0, c.drawsSeries);
    }
}

TEST_F(PlotDrawFixture, TheGridAndTheSingleColourFallBackAsTheirColoursSay) {
    PlotValues v = {{0, 0}, {1, 0}, {1, 0}, {3, 0}};
    int word = PlotWord(ReadPlotLook("1:0 0:0,0,0,0"), PlotGrouping(true, 1));
    // A grid colour equal to the background draws no grid and no label.
    DrawPointPlot(canvas, v, Extents{0, 0, 1, 4}, 0xFFFFFF, 0xFFFFFF, 0x00FF00, 0, word);
    EXPECT_EQ(Count(0xFFFFFF) + Count(0x00FF00), kWidth * kHeight);
    // A foreground equal to the background: the series take the RGBCMY colours.
    DrawPointPlot(canvas, v, Extents{0, 0, 1, 4}, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, word);
    EXPECT_GT(Count(0xFF0000), 0);
}

}  // namespace

namespace {

TEST_F(PlotFixture, TheMenuCommandOpensTheDialogOverTheBlock) {
    LoadLines({"1 2", "3 4"});
    int before = TheCommandDialogFake().pointPlots;
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_POINT_PLOT), 1);
    EXPECT_EQ(TheCommandDialogFake().pointPlots, before + 1);
    // What the dialog opens with: two numbers a line give explicit X.
    window->Text.BlockFlags = kBlockLines;
    window->Text.BlockStartLine = 0, window->Text.BlockEndLine = 1;
    PointPlotState s = OpenPointPlot(window);
    EXPECT_TRUE(s.explicitX);
    EXPECT_EQ(s.ysPerX, 1);
    EXPECT_EQ(s.measured.maxX, 3);
    EXPECT_EQ(s.extents.maxY, 4);
}

}  // namespace

namespace {

TEST(PointPlotProfile, AColourImageSampledAlongALineGivesThreeValuesASample) {
    testfiles::TestDocument document(kEditorPixel, "C:\\a.bmp", 0);
    PixelBuffer* image = NewPixelBuffer(4, 3, 4, 8);
    ASSERT_NE(image, nullptr);
    image->resolution = 1;
    image->x = image->y = 0;   // the bottom-left pixel's centre
    image->anchorCode = 0;
    for (int column = 0; column < 4; column++) {
        uint8_t* pixel = image->rowTable[2] + 4 * column;   // the bottom row
        pixel[0] = uint8_t(column), pixel[1] = 10, pixel[2] = 200;   // blue, green, red
    }
    ASSERT_NE(PlacePixelImage(nullptr, document.head, image, "a.bmp", 6), nullptr);
    document.window->FirstPoint = {0, 0};
    document.window->SecondPoint = {4, 0};
    int count = 0;
    PlotValues v = ReadPixelPlotValues(document.window, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Numbers(v), (std::vector<double>{200, 10, 0, 200, 10, 1, 200, 10, 2, 200, 10, 3}));
    EXPECT_EQ(v[2].position, 2);
    // Two points that coincide give one sample; one off the image gives zeros.
    document.window->SecondPoint = {0, 0};
    EXPECT_EQ(ReadPixelPlotValues(document.window, &count).size(), 3u);
    document.window->FirstPoint = document.window->SecondPoint = {-5, 9};
    EXPECT_EQ(Numbers(ReadPixelPlotValues(document.window, &count)), (std::vector<double>{0, 0, 0}));
}

}  // namespace
