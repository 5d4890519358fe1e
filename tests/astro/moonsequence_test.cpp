// The lunar sequencer's rules: numbers read from the dialog's texts, frame
// offsets along the skew, output names past frame 999, the scale's limits,
// the sorted source list, corner overlays with their transparent green, and
// the statistics line against python's colorsys on the same means.
#include "astro/moonsequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/testfiles.h"

namespace {

// The count fixes how many values come back: numbers the text lacks are 0, so "12" read for two
// gives {12, 0} and "radius" gives {0}. With signedValues false the minus is skipped like any
// other separator, and -849 reads as 849.
TEST(MoonSequence, NumbersAreReadFromTheDialogTexts) {
    struct Case {
        const char* text;
        int count;
        bool signedValues;
        std::vector<double> expected;
    } cases[] = {
        {"1280x960", 2, false, {1280, 960}},
        {"-849,209/77", 3, true, {-849, 209, 77}},
        {"-849,209/77", 3, false, {849, 209, 77}},
        {"1.000", 1, false, {1}},
        {"radius", 1, false, {0}},
        {"12", 2, false, {12, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadMoonNumbers(c.text, c.count, c.signedValues), c.expected) << c.text;

    MoonSequenceParams p;
    ReadMoonSequenceNumbers(p, "424", "0,0", "-849,209/77", "1280x960", "1.000");
    EXPECT_EQ(p.targetRadius, 424);
    EXPECT_EQ(p.skewX, -849);
    EXPECT_EQ(p.skewY, 209);
    EXPECT_EQ(p.skewFrames, 77);
    EXPECT_EQ(p.sizeX, 1280);
    EXPECT_EQ(p.sizeY, 960);

    // Sizes a run cannot make are refused on the size field.
    struct Refusal {
        // An answer of 0 accepts the size, and 4402 names the field to blame. 1x1 still passes,
        // while a zero side, a missing second number and an oversized side are refused.
        const char* size;
        int field;
    } refusals[] = {{"1280x960", 0}, {"1x1", 0}, {"0x960", 4402}, {"1280", 4402}, {"99999x10", 4402}};
    for (const Refusal& r : refusals) {
        ReadMoonSequenceNumbers(p, "424", "0,0", "0,0/0", r.size, "1");
        EXPECT_EQ(MoonSequenceParamsError(p), r.field) << r.size;
    }
}

TEST(MoonSequence, FramesMoveAlongTheSkewAroundTheMiddle) {
    MoonSequenceParams p;
    ReadMoonSequenceNumbers(p, "424", "3,4", "-849,209/77", "1280x960", "1");
    double x, y;
    MoonFrameOffset(p, 1, 77, &x, &y);
    // The skew is spread over 77 frames and is zero at 77 / 2 = 38.5, so frame 1 lies 37.5 steps
    // before the middle: x is about 413.47 + 3 = 416.47 and y about -101.79 + 4 = -97.79.
    EXPECT_DOUBLE_EQ(x, -849.0 / 77 * (1 - 38.5) + 3);
    EXPECT_DOUBLE_EQ(y, 209.0 / 77 * (1 - 38.5) + 4);
    // A skew over no frames must not divide by zero; only the fixed offset (3, 4) remains.
    p.skewFrames = 0;
    MoonFrameOffset(p, 1, 77, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(MoonSequence, OutputNamesKeepEveryFrameApart) {
    struct Case {
        int frame, type;
        const char* expected;
    } cases[] = {
        {12, 3, "C:\\moon\\LES-012.jpg"}, {1, 0, "C:\\moon\\LES-001.fit"}, {999, 4, "C:\\moon\\LES-999.png"},
        {1000, 1, "C:\\moon\\LES-1000.bmp"}, {1001, 2, "C:\\moon\\LES-1001.gif"}, {7, 9, "C:\\moon\\LES-007.fit"},
    };
    // The frame number is padded to three digits but never cut, so 1000 takes four. A type outside
    // the known ones, such as 9, falls back to .fit.
    for (const Case& c : cases) EXPECT_EQ(MoonOutputName("C:\\moon", "LES", c.frame, c.type), c.expected);
    // Were the number kept to its last three digits, frame 1001 would be named 001 and overwrite
    // frame 1.
    EXPECT_NE(MoonOutputName("C:\\m", "L", 1001, 3), MoonOutputName("C:\\m", "L", 1, 3));
    EXPECT_EQ(MoonOutputTypeOf(3).editorKind, 7);
    EXPECT_EQ(MoonOutputTypeOf(-1).editorKind, 8);
    // A scale out of range becomes 1.0 and is not clamped to the nearest limit; 2.0 itself is
    // already out. NaN compares false with everything, so it gets 1.0 only if the check asks
    // whether the value lies inside the range.
    for (double s : {2.5, 0.1, 2.0, double(NAN)}) EXPECT_EQ(MoonOutputScale(s), 1.0) << s;
    EXPECT_EQ(MoonOutputScale(1.5), 1.5);
    EXPECT_EQ(MoonOutputScale(0.2), 0.2);
}

class MoonSourcesTest : public testfiles::TempFolderTest<> {
protected:
    MoonSourcesTest() : TempFolderTest("moonsources") {}
};

TEST_F(MoonSourcesTest, SourcesMatchTheMaskInNameOrder) {
    for (const char* name : {"tle-003pc.fit", "TLE-002PC.FIT", "tle-001pc.fit", "tle-01pc.fit", "tle-004pc.jpg", "x.fit"})
        testfiles::WriteWholeFile((folder / name).string(), "x");
    // Each ? stands for exactly one character, which drops tle-01pc.fit. Matching and sorting both
    // ignore case: in plain byte order the upper-case TLE-002PC.FIT would come first.
    std::vector<std::string> expected = {"tle-001pc.fit", "TLE-002PC.FIT", "tle-003pc.fit"};
    EXPECT_EQ(ListMoonSources(testfiles::ProgramPath(folder), "tle-???pc.fit"), expected);
    EXPECT_TRUE(ListMoonSources(testfiles::ProgramPath(folder / "none"), "*.fit").empty());
}

// Builds a colour image with four floats to a pixel, of which only the first three, B, G and R,
// are set. The caller frees it.
PixelBuffer* FloatColour(int columns, int rows, float value) {
    PixelBuffer* image = NewPixelBuffer(columns, rows, 4, -32);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            for (int w = 0; w < 3; w++) reinterpret_cast<float*>(image->rowTable[r])[4 * c + w] = value;
    // With a low level of 1000 and a high of 3000, the overlay test can tell values scaled to the
    // levels from raw bytes.
    for (DisplayLevels& l : image->levels) l = {0, 1000, 3000};
    return image;
}

// The pointer leads into the image's own row, so it shows later changes and is valid only until
// the image is freed.
const float* PixelAt(const PixelBuffer* image, int column, int row) {
    return reinterpret_cast<const float*>(image->rowTable[row]) + 4 * column;
}

TEST(MoonSequence, CornerImagesLieInTheirCornersWithGreenTransparent) {
    PixelBuffer* output = FloatColour(10, 8, 5);
    PixelBuffer* corner = NewPixelBuffer(3, 2, 4, 8);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            uint8_t* p = corner->rowTable[r] + 4 * c;
            p[0] = 51, p[1] = 102, p[2] = 255;   // B, G, R
        }
    // Only the overlay's first pixel is pure green; the others have G = 102 and must be drawn.
    uint8_t* green = corner->rowTable[0];
    green[0] = 0, green[1] = 255, green[2] = 0;
    // A 3 x 2 overlay in the lower right of 10 x 8 covers columns 7 to 9 and rows 6 and 7, so the
    // green pixel falls on (7, 6), and (6, 6) is just outside.
    ASSERT_EQ(DrawCornerOverlay(output, corner, 3), 1);   // lower right
    EXPECT_EQ(PixelAt(output, 7, 6)[0], 5.0f);            // the green pixel left the output alone
    // Bytes 0 to 255 are spread over the output's display levels: 51 becomes 1000 + 51 * 2000 /
    // 255 = 1400, and 255 becomes the high level, 3000.
    EXPECT_FLOAT_EQ(PixelAt(output, 8, 6)[0], 1000 + 51 * 2000.0f / 255);
    EXPECT_FLOAT_EQ(PixelAt(output, 9, 7)[2], 3000.0f);
    EXPECT_EQ(PixelAt(output, 6, 6)[0], 5.0f);
    ASSERT_EQ(DrawCornerOverlay(output, corner, 0), 1);   // upper left
    EXPECT_FLOAT_EQ(PixelAt(output, 1, 0)[1], 1000 + 102 * 2000.0f / 255);

    // One column wider than the output, so the overlay is refused whole and not clipped.
    PixelBuffer* large = NewPixelBuffer(11, 2, 4, 8);
    EXPECT_EQ(DrawCornerOverlay(output, large, 1), 0);
    EXPECT_EQ(DrawCornerOverlay(output, nullptr, 0), 0);
    PixelBuffer* grey = NewPixelBuffer(2, 2, 1, 8);
    EXPECT_EQ(DrawCornerOverlay(output, grey, 0), 0);
    for (PixelBuffer* b : {output, corner, large, grey}) FreePixelBuffer(b);
}

// The code is passed to the shell inside double quotes, so it must hold no double quote, dollar
// sign or backquote. Error output is joined to the result, so a Python failure shows up in the
// comparison; an empty string means that nothing could be read.
std::string Python(const std::string& code) {
    std::string output;
    if (FILE* pipe = popen(("/usr/bin/python3 -c \"" + code + "\" 2>&1").c_str(), "r")) {
        char buffer[1024];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(MoonSequence, StatisticsLineEqualsColorsysOnTheSameMeans) {
    PixelBuffer* image = FloatColour(4, 2, 0);
    // Dim pixels (B, G, R) with mean below 500, bright ones from 2000, one
    // between and one below the low level.
    const float values[8][3] = {{300, 400, 450}, {320, 410, 470}, {2500, 2600, 2100}, {2300, 2900, 2400},
                                {1000, 1000, 1000}, {50, 50, 50}, {310, 390, 460}, {2600, 2000, 2200}};
    for (int i = 0; i < 8; i++)
        for (int w = 0; w < 3; w++) reinterpret_cast<float*>(image->rowTable[i / 4])[4 * (i % 4) + w] = values[i][w];
    // The first entry's levels span all the channels, and its 0.5 is the factor in the script's k.
    // The next three entries give each channel its own range, in the order B, G, R.
    image->levels[0] = {0.5f, 100, 3000};
    image->levels[1] = {0, 200, 3000};   // B
    image->levels[2] = {0, 250, 3100};   // G
    image->levels[3] = {0, 300, 2900};   // R
    MoonStatistics s;
    ASSERT_EQ(MeasureMoonColours(image, &s), 1);
    EXPECT_EQ(s.dim, 3);
    EXPECT_EQ(s.bright, 3);
    // The order of steps matters because the stretch is not linear: average each class first, then
    // scale by the channel's levels, stretch, and convert to HSV. For the dim class R averages
    // (450 + 470 + 460) / 3 = 460, which scales to (460 - 300) / 2600, about 0.0615.
    const std::string expected = Python(
        "import colorsys, math\n"
        "e = 2.718281828459045; k = math.exp(-0.5 * e)\n"
        "st = lambda t: math.log(1 + t * k) / math.log(1 + k)\n"
        "n = lambda v, lo, hi: min(max((v - lo) / (hi - lo), 0), 1)\n"
        "def cls(px):\n"
        "    b = sum(p[0] for p in px) / len(px); g = sum(p[1] for p in px) / len(px); r = sum(p[2] for p in px) / len(px)\n"
        "    return colorsys.rgb_to_hsv(st(n(r, 300, 2900)), st(n(g, 250, 3100)), st(n(b, 200, 3000)))\n"
        "dim = cls([(300, 400, 450), (320, 410, 470), (310, 390, 460)])\n"
        "bright = cls([(2500, 2600, 2100), (2300, 2900, 2400), (2600, 2000, 2200)])\n"
        "f = lambda t: '|'.join('%.5f' % v for v in t)\n"
        "print('|m.fit|3|' + f(dim) + '|3|' + f(bright))");
    ASSERT_FALSE(expected.empty());
    // Python ends its line with a bare newline, while the statistics line ends in CR LF, so the
    // ending is cut off and replaced.
    EXPECT_EQ(MoonStatisticsLine("m.fit", s), expected.substr(0, expected.find('\n')) + "\r\n");

    // No bright pixels and levels that span nothing: zeros, never a NaN.
    PixelBuffer* flat = FloatColour(3, 3, 200);
    // Equal low and high levels would make the scaling divide by zero. All nine pixels count as
    // dim, and the empty bright class must not divide by its count of 0.
    for (DisplayLevels& l : flat->levels) l = {0, 0, 0};
    ASSERT_EQ(MeasureMoonColours(flat, &s), 1);
    EXPECT_EQ(MoonStatisticsLine("f", s), "|f|9|0.00000|0.00000|0.00000|0|0.00000|0.00000|0.00000\r\n");
    EXPECT_EQ(MeasureMoonColours(nullptr, &s), 0);
    FreePixelBuffer(flat);
    FreePixelBuffer(image);
}

}  // namespace
