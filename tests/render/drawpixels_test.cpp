// Pixel-array painting: sample colours of every pixel type through levels and
// stretch tables, degenerate levels and curves, separator frames and value
// labels by cell size, mask outlines and dot screens, the float grey palette,
// the Canvas span and transparent colour, the item entries with their view
// mapping, documents' runaway numbers (nothing written outside the client
// area), and golden pictures of every type at small and large zooms.
#include "render/drawpixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "pixel/displaystretch.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/strokefont.h"
#include "tests/core/test_items.h"
#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace drawpixels_test {

using namespace testitems;

constexpr int kWidth = 320, kHeight = 240;
constexpr ScreenRect kDesktop = {0, 0, kWidth, kHeight};
constexpr uint32_t kPaper = 0x204060;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Indexes the back buffer as rows of kWidth words with row 0 at the top, so At(12, 12) is word 12
// * 320 + 12 = 3852. There is no range check: callers keep x and y inside 320 x 240.
uint32_t& At(int32_t x, int32_t y) { return BackBufferPixels[size_t(y) * kWidth + size_t(x)]; }

void Fill(uint32_t value) { std::fill_n(BackBufferPixels, kWidth * kHeight, value); }

template <class T>
void Set(PixelBuffer* b, int column, int row, T value) {
    // T must have the size of one pixel of the buffer, because it sets both the byte offset and
    // the length written: a uint16_t at column 2 lands on bytes 4 and 5 of the row.
    std::memcpy(b->rowTable[row] + size_t(column) * sizeof(T), &value, sizeof(T));
}

void SetColour(PixelBuffer* b, int column, int row, float blue, float green, float red, float z) {
    // The floats lie in memory as blue, green, red and a fourth value, 16 bytes a pixel. The
    // fourth can carry the bits of a display word, as ColourTypes shows.
    const float v[4] = {blue, green, red, z};
    std::memcpy(b->rowTable[row] + size_t(column) * 16, v, 16);
}

float WordAsFloat(uint32_t w) {
    float f;
    // Copies the bits instead of converting the number, so 0x00FF8000 comes back as the same 32
    // bits once the float is stored in a pixel.
    std::memcpy(&f, &w, 4);
    return f;
}

// Opens a test desk that fills the back buffer and covers it with kPaper, so a test can tell
// painted pixels from untouched ones. Buffers made through Buffer() belong to the fixture and must
// not be freed by a test.
class PixelPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside the helper only leaves the helper. The macro passes it on, so
        // SetUp stops before it uses an unopened desk.
        ASSERT_NO_FATAL_FAILURE(OpenTestDesk(&desk, kDesktop, 7, true));
        target = desk.handle;
        window = desk.window;
        Fill(kPaper);
    }
    void TearDown() override {
        for (PixelBuffer* b : buffers) FreePixelBuffer(b);
        CloseTestDesk(&desk);
        // Settings outlive a test: without this, the "Pix RGB Hex" value set by the label test
        // would reach the tests after it.
        ClearSettingsList();
    }
    PixelBuffer* Buffer(int columns, int rows, int channels, int bits) {
        PixelBuffer* b = NewPixelBuffer(columns, rows, channels, bits);
        // Recorded at once, so the buffer is freed even when a failed ASSERT leaves the test
        // early.
        buffers.push_back(b);
        return b;
    }
    // Paints the whole buffer with its left and top edges at (L, T).
    int Render(PixelBuffer* b, double c, double L, double T) {
        // The clip rectangle has inclusive corners, hence 319 and 239. The column and row counts
        // come from the buffer itself, so here they agree with its storage; the runaway cases test
        // counts that don't.
        return RenderPixelArray(window, 0, 0, kWidth - 1, kHeight - 1, c, L, T, b->columns, b->rows, b);
    }
    // The colour a one-pixel image shows.
    uint32_t ColourOf(PixelBuffer* b) {
        Fill(kPaper);
        // A cell of 4 pixels with its edge at 10 paints pixels 11 to 14, so (12, 12) lies inside
        // it, and the cell is too small for a frame or a label. EXPECT is used because ASSERT
        // needs a function returning void.
        EXPECT_EQ(Render(b, 4.0, 10.0, 10.0), 1);
        return At(12, 12);
    }
    TestDesk desk;
    WindowHandle target = nullptr;
    EditingWindow* window = nullptr;
    std::vector<PixelBuffer*> buffers;
};

// ---- Colours of samples

struct GreyCase {
    const char* name;
    int bits;
    float low, high, curve;
    // A double holds the sample values of all four types without loss. As a float, 2147483647
    // would round up to 2147483648, which no longer fits int32_t.
    double value;
    uint32_t expected;
};

TEST_F(PixelPaintTest, GreySamplesThroughLevelsAndCurves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected grey is the sample's place between low and high: 11 between 10 and 12 is half
    // way, 0x80. Equal levels act as a threshold, so with 100 and 100 a sample of 99 is black and
    // 100 is white. With levels of -1e30 and 1e30 even the largest int32_t stays at the middle.
    // NaN levels give white for 16-bit samples but black for floats.
    const GreyCase cases[] = {
        {"16-bit middle", 16, 0, 65535, 0, 32768, 0x808080},
        {"16-bit top", 16, 0, 65535, 0, 65535, 0xFFFFFF},
        {"16-bit below low", 16, 1000, 65535, 0, 999, 0},
        {"16-bit above high", 16, 0, 1000, 0, 5000, 0xFFFFFF},
        {"16-bit narrow levels", 16, 10, 12, 0, 11, 0x808080},
        {"16-bit equal levels below", 16, 100, 100, 0, 99, 0},
        {"16-bit equal levels at", 16, 100, 100, 0, 100, 0xFFFFFF},
        {"16-bit inverted levels", 16, 500, 100, 0, 50, 0},
        {"16-bit NaN levels", 16, nan, nan, 0, 5, 0xFFFFFF},
        {"16-bit NaN curve is linear", 16, 0, 65535, nan, 32768, 0x808080},
        {"16-bit huge curve saturates", 16, 0, 65535, 1e30f, 32768, 0},
        {"signed middle", -16, -1000, 1000, 0, 0, 0x808080},
        {"signed below", -16, -1000, 1000, 0, -2000, 0},
        {"32-bit wide levels", 32, -2e9f, 2e9f, 0, 0, 0x808080},
        {"32-bit levels wider than 2^32", 32, -3e9f, 3e9f, 0, 0, 0x808080},
        {"32-bit levels beyond 2^40", 32, -1e30f, 1e30f, 0, 2147483647, 0x808080},
        {"float middle", -32, 0, 1, 0, 0.5, 0x808080},
        {"float NaN sample", -32, 0, 1, 0, kNaN, 0},
        {"float infinite sample", -32, 0, 1, 0, kInf, 0xFFFFFF},
        {"float equal levels above", -32, 1, 1, 0, 2, 0xFFFFFF},
        {"float equal levels below", -32, 1, 1, 0, 0.5, 0},
        {"float NaN levels", -32, nan, nan, 0, 0.5, 0},
    };
    for (const GreyCase& c : cases) {
        PixelBuffer* b = Buffer(1, 1, 1, c.bits);
        // The order differs from GreyCase: the curve comes first in a levels entry, then low and
        // high.
        b->levels[kLevelsLuminance] = {c.curve, c.low, c.high};
        switch (c.bits) {
        case 16: Set<uint16_t>(b, 0, 0, uint16_t(c.value)); break;
        case -16: Set<int16_t>(b, 0, 0, int16_t(c.value)); break;
        case 32: Set<int32_t>(b, 0, 0, int32_t(c.value)); break;
        // Among the bit depths in the table only -32, the float type, gets here.
        default: Set<float>(b, 0, 0, float(c.value)); break;
        }
        EXPECT_EQ(ColourOf(b), c.expected) << c.name;
    }
}

TEST_F(PixelPaintTest, ColourTypes) {
    PixelBuffer* palette = Buffer(1, 1, 1, 8);
    palette->palette[7] = 0x123456;
    palette->rowTable[0][0] = 7;
    EXPECT_EQ(ColourOf(palette), 0x123456u);

    PixelBuffer* colour24 = Buffer(1, 1, 4, 8);
    Set<uint32_t>(colour24, 0, 0, 0x00A0B0C0);   // bytes blue C0, green B0, red A0
    EXPECT_EQ(ColourOf(colour24), 0xA0B0C0u);

    PixelBuffer* floats = Buffer(1, 1, 4, -32);
    for (int l = kLevelsBlue; l <= kLevelsRed; l++) floats->levels[l] = {0, 0, 100};
    // Red gets twice the range of the others, so equal samples must differ on screen: 50 of 200 is
    // a quarter, 0x40, while green's 50 of 100 is a half, 0x80. Levels taken from the wrong
    // channel would show.
    floats->levels[kLevelsRed] = {0, 0, 200};
    SetColour(floats, 0, 0, 100, 50, 50, 0);   // blue full, green half, red a quarter
    EXPECT_EQ(ColourOf(floats), 0x4080FFu);

    // The same buffer in the display-word state shows its fourth float's bits.
    SetColour(floats, 0, 0, 0, 0, 0, WordAsFloat(0x00FF8000));
    // Blue, green and red are all zero now, so the expected 0xFF8000 can come from nowhere but the
    // fourth float.
    floats->state = kBufferStateProfile;
    EXPECT_EQ(ColourOf(floats), 0xFF8000u);
}

TEST_F(PixelPaintTest, StretchTablesFollowTheBuffersCurve) {
    PixelBuffer* b = Buffer(1, 1, 1, 16);
    b->levels[kLevelsLuminance] = {2.0f, 0, 65535};
    Set<uint16_t>(b, 0, 0, 32768);
    uint32_t bent = ColourOf(b);
    // The key records the curve for which the shared table was last built, and painting brings
    // both up to date. That is why the checks follow ColourOf.
    EXPECT_EQ(StretchTableKey, 2.0);
    std::vector<uint8_t> expected(65536);
    BuildStretchTable(expected.data(), 2.0);
    EXPECT_EQ(std::memcmp(StretchTable, expected.data(), 65536), 0);
    EXPECT_NE(bent, 0x808080u);

    // Same buffer and sample, new curve: the table must be rebuilt. If the one for 2.0 were kept,
    // the middle sample would not return to 0x808080.
    b->levels[kLevelsLuminance].gamma = 0;
    EXPECT_EQ(ColourOf(b), 0x808080u);
    EXPECT_EQ(StretchTableKey, 0.0);

    PixelBuffer* colour = Buffer(1, 1, 4, -32);
    // Three different curves on equal samples of one half show that the channels have separate
    // tables and keys; a shared table would give three equal bytes.
    colour->levels[kLevelsRed] = {-1.0f, 0, 1};
    colour->levels[kLevelsGreen] = {0.0f, 0, 1};
    colour->levels[kLevelsBlue] = {1.0f, 0, 1};
    SetColour(colour, 0, 0, 0.5f, 0.5f, 0.5f, 0);
    uint32_t c = ColourOf(colour);
    EXPECT_EQ(RedStretchKey, -1.0);
    EXPECT_EQ(GreenStretchKey, 0.0);
    EXPECT_EQ(BlueStretchKey, 1.0);
    EXPECT_GT((c >> 16) & 0xFF, 0x80u);   // the concave curve brightens
    EXPECT_EQ((c >> 8) & 0xFF, 0x80u);
    EXPECT_LT(c & 0xFF, 0x80u);           // the convex one darkens
}

TEST_F(PixelPaintTest, FloatGreyPaletteBecomesARampUnlessItHoldsFalseColours) {
    PixelBuffer* grey = Buffer(1, 1, 1, -32);
    grey->levels[kLevelsLuminance] = {0, 0, 1};
    Set<float>(grey, 0, 0, 1.0f);
    EXPECT_EQ(ColourOf(grey), 0xFFFFFFu);
    // Painting has written into the buffer's own palette: entry i holds i in all three bytes, for
    // example 0x808080 at 128.
    for (int i = 0; i < 256; i++) EXPECT_EQ(grey->palette[i], uint32_t(i) * 0x010101u);

    PixelBuffer* falseColour = Buffer(1, 1, 1, -32);
    falseColour->levels[kLevelsLuminance] = {0, 0, 1};
    // A blue entry at 255 and a red one at 0 make this palette differ from a grey ramp, so
    // painting must keep it. The sample 0.0 then shows entry 0, red.
    falseColour->palette[255] = 0x0000FF;
    falseColour->palette[0] = 0xFF0000;
    Set<float>(falseColour, 0, 0, 0.0f);
    EXPECT_EQ(ColourOf(falseColour), 0xFF0000u);
    // The ramp would have put 0x808080 here; the entry is still 0, so the palette was not
    // rewritten.
    EXPECT_EQ(falseColour->palette[128], 0u);
}

// ---- Sampling geometry, separators and labels

// The columns painted black along a row.
std::set<int32_t> BlackColumns(int32_t row, int32_t from, int32_t to) {
    // Black means the whole word is 0. The test's samples are all white and the paper is not
    // black, so a column found here belongs to a separator.
    std::set<int32_t> black;
    for (int32_t x = from; x <= to; x++)
        if (At(x, row) == 0) black.insert(x);
    return black;
}

TEST_F(PixelPaintTest, SeparatorsFrameCellsWiderThan16Pixels) {
    PixelBuffer* b = Buffer(3, 3, 1, 16);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) Set<uint16_t>(b, c, r, 65535);
    Fill(kPaper);
    // At exactly 16 pixels a cell there is no frame yet; the limit is exceeded by the 17 used
    // below.
    ASSERT_EQ(Render(b, 16.0, 10.25, 10.25), 1);
    EXPECT_TRUE(BlackColumns(18, 0, kWidth - 1).empty());
    EXPECT_EQ(At(11, 11), 0xFFFFFFu);    // the first pixel right of the edge
    EXPECT_EQ(At(58, 58), 0xFFFFFFu);    // trunc(10.25 + 48): the last pixel painted
    EXPECT_EQ(At(59, 58), kPaper);

    Fill(kPaper);
    ASSERT_EQ(Render(b, 17.0, 10.25, 10.25), 1);
    // With the edge at 10.25 the cells end at 27.25, 44.25 and 61.25, so they cover pixels 11 to
    // 27, 28 to 44 and 45 to 61. The first and last pixel of a cell are black, which gives these
    // six. The rows match because both offsets and both counts are equal.
    const std::set<int32_t> frame = {11, 27, 28, 44, 45, 61};
    EXPECT_EQ(BlackColumns(18, 0, kWidth - 1), frame);
    std::set<int32_t> blackRows;
    for (int32_t y = 0; y < kHeight; y++)
        if (At(18, y) == 0) blackRows.insert(y);
    EXPECT_EQ(blackRows, frame);
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
}

size_t CountColour(uint32_t colour) {
    size_t n = 0;
    // Compares the full 32-bit word, so a pixel with anything in its top byte would not count as
    // the plain colour.
    for (int i = 0; i < kWidth * kHeight; i++) n += BackBufferPixels[i] == colour;
    return n;
}

TEST_F(PixelPaintTest, LabelsOnlyInCellsWiderThan50Pixels) {
    PixelBuffer* b = Buffer(2, 1, 1, 16);
    Set<uint16_t>(b, 0, 0, 7);
    Set<uint16_t>(b, 1, 0, 12345);
    Fill(kPaper);
    // 50 is the last size without labels and 51 the first with them. The label colour, pure green,
    // can't come from grey samples or the paper, so counting it counts label pixels.
    ASSERT_EQ(Render(b, 50.0, 10.0, 10.0), 1);
    EXPECT_EQ(CountColour(0x00FF00), 0u);
    Fill(kPaper);
    ASSERT_EQ(Render(b, 51.0, 10.0, 10.0), 1);
    size_t ink = CountColour(0x00FF00);
    EXPECT_GT(ink, 10u);
    // Both cells hold a label, centred in the cell.
    size_t left = 0, right = 0;
    // The cells meet at 10 + 51 = 61 and the second ends at 10 + 102 = 112, so the loops cover
    // both and x < 61 splits them.
    for (int32_t y = 10; y < 62; y++)
        for (int32_t x = 10; x < 113; x++)
            if (At(x, y) == 0x00FF00) (x < 61 ? left : right)++;
    EXPECT_GT(left, 0u);
    EXPECT_GT(right, left);   // "12345" is longer than "7"
}

TEST(PixelLabels, ValueTexts) {
    struct Case {
        double value;
        const char* text;
    };
    // The texts keep at most five significant digits and drop trailing zeros: 1234.56 rounds to
    // 1234.6, 12.3401 to 12.34, and 10000.4 has no digit left for its fraction.
    const Case cases[] = {
        {12345.0, "12345"}, {10000.0, "10000"}, {10000.4, "10000"}, {1234.56, "1234.6"},
        {1000.0, "1000"},   {12.3401, "12.34"}, {0.5, "0.5"},       {-3.25, "-3.25"},
        {0.0, "0"},
    };
    for (const Case& c : cases) {
        char text[64];
        FormatPixelValue(text, sizeof text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST_F(PixelPaintTest, ColourLabelsDarkenTheDominantColourAndFollowTheHexSetting) {
    PixelBuffer* red = Buffer(1, 1, 4, 8);
    Set<uint32_t>(red, 0, 0, 0xFF0000);
    Fill(kPaper);
    ASSERT_EQ(Render(red, 120.0, 10.0, 10.0), 1);
    // 0x55 is a third of 0xFF. A red label in full red would vanish on the red cell, so the
    // dominant channel's text is darkened, while the green and blue texts keep full strength.
    EXPECT_GT(CountColour(0x550000), 0u);
    EXPECT_GT(CountColour(0xFF0000), 110u * 110u);   // the pixel itself, within its frame
    EXPECT_GT(CountColour(0x00FF00), 0u);
    EXPECT_GT(CountColour(0x0000FF), 0u);

    PixelBuffer* orange = Buffer(1, 1, 1, 8);
    // No sample is written: the test counts on a new buffer's pixel being 0, which selects this
    // entry.
    orange->palette[0] = 0xFF8000;
    Fill(kPaper);
    ASSERT_EQ(Render(orange, 120.0, 10.0, 10.0), 1);
    // Kept as the picture with the setting absent. It must equal the picture for "No", and "Yes"
    // must change it.
    std::vector<uint32_t> missing(BackBufferPixels, BackBufferPixels + kWidth * kHeight);
    ASSERT_EQ(SetSetting("Pix RGB Hex", "No"), 1);
    Fill(kPaper);
    Render(orange, 120.0, 10.0, 10.0);
    EXPECT_TRUE(std::equal(missing.begin(), missing.end(), BackBufferPixels));
    ASSERT_EQ(SetSetting("Pix RGB Hex", "Yes"), 1);
    Fill(kPaper);
    Render(orange, 120.0, 10.0, 10.0);
    EXPECT_FALSE(std::equal(missing.begin(), missing.end(), BackBufferPixels));
    // The region starts at (10, 10) and is 121 pixels wide and high, so it takes in the cell's
    // pixels 11 to 130 plus one line of paper at the left and top. The stride stays kWidth because
    // it is cut from the full back buffer.
    EXPECT_TRUE(MatchesGolden("pixel_labels_hex", &At(10, 10), 121, 121, kWidth));
}

// ---- Masks

// The outline a mask of classes should get at `cell` pixels a cell with its
// edges at L and T: pixels whose class differs from the left or upper
// neighbour's (0 beyond the image's left and top edges, and taken as 0 above
// the last column and the last row), dashed along the diagonal.
uint32_t ExpectedOutline(const std::vector<std::vector<int>>& classes, double cell, double L, double T, int32_t x,
                         int32_t y, int phase, uint32_t under) {
    const int32_t rows = int32_t(classes.size()), columns = int32_t(classes[0].size());
    // The first pixel lies right of the edge and the last is the truncated far edge. For 6 x 4
    // cells of 4 pixels at 20.5 and 30.5 that is columns 21 to 44 and rows 31 to 46.
    const int32_t left = int32_t(L) + 1, top = int32_t(T) + 1;
    const int32_t right = int32_t(L + cell * columns), bottom = int32_t(T + cell * rows);
    auto at = [&](int32_t sx, int32_t sy) {
        if (sx < left || sy < top || sx > right || sy > bottom) return 0;
        // The clamp matters when the far edge is a whole number: with L = 10, a cell of 5 and 3
        // columns, x = 25 gives index 3, which must count as column 2.
        int32_t row = std::min(int32_t((sy - T) / cell), rows - 1);
        int32_t column = std::min(int32_t((sx - L) / cell), columns - 1);
        return classes[size_t(row)][size_t(column)];
    };
    if (x < left || y < top || x > right || y > bottom) return under;   // only the image's pixels change
    int k = at(x, y);
    // This closes the outline at the right and bottom. There a selected cell has equal neighbours
    // to the left and above, and without the forced 0 its last column and row would stay unmarked.
    int up = y == bottom || x == right ? 0 : at(x, y - 1);
    if (k == at(x - 1, y) && k == up) return under;
    // Dashes are four pixels long and repeat after eight: sums of 0 to 3 modulo 8 are black, 4 to
    // 7 white. The phase shifts them along the diagonal.
    return ((x + y + phase) & 4) ? 0xFFFFFF : 0;
}

TEST_F(PixelPaintTest, FloatMaskOutlineIsDashedAndClosedAtTheImageEdges) {
    // A mask 6 x 4 at 4 pixels a cell: a selected block inside and one
    // touching the right and bottom edges.
    const std::vector<std::vector<int>> classes = {
        {0, 0, 0, 0, 0, 0},
        {0, 2, 2, 0, 0, 0},
        {0, 2, 2, 0, 2, 2},
        {0, 0, 0, 0, 2, 2},
    };
    PixelBuffer* mask = Buffer(6, 4, 1, -32);
    // Halving turns class 2 into the float 1.0, a full selection, and leaves 0 at 0.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++) Set<float>(mask, c, r, classes[size_t(r)][size_t(c)] / 2.0f);
    // The eight states from 254 down to 247 stand for phases 0 to 7, one whole dash period. The
    // mask itself stays the same; only the dashes move.
    for (int state = 254; state >= 247; state--) {
        mask->state = uint8_t(state);
        Fill(kPaper);
        ASSERT_EQ(Render(mask, 4.0, 20.5, 30.5), 1);
        int mismatches = 0;
        // The area is larger than the image, which ends at (44, 46), so stray pixels around it
        // count as mismatches too.
        for (int32_t y = 0; y < 70; y++)
            for (int32_t x = 0; x < 60; x++)
                mismatches += At(x, y) != ExpectedOutline(classes, 4, 20.5, 30.5, x, y, 254 - state, kPaper);
        EXPECT_EQ(mismatches, 0) << "state " << state;
    }
    // Hidden masks draw nothing.
    mask->state = 246;
    Fill(kPaper);
    // A hidden float mask still returns 1 although it paints nothing, so the return value alone
    // does not tell whether pixels changed.
    ASSERT_EQ(Render(mask, 4.0, 20.5, 30.5), 1);
    EXPECT_EQ(CountColour(kPaper), size_t(kWidth * kHeight));
}

TEST_F(PixelPaintTest, ByteMaskOutlineAndDots) {
    const std::vector<std::vector<int>> classes = {{0, 200, 0}, {200, 200, 0}};
    PixelBuffer* mask = Buffer(3, 2, 1, 8);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) mask->rowTable[r][c] = uint8_t(classes[size_t(r)][size_t(c)]);
    // State 250 is phase 254 - 250 = 4, the value handed to ExpectedOutline below.
    mask->state = 250;
    Fill(kPaper);
    ASSERT_EQ(Render(mask, 5.0, 10.5, 10.5), 1);
    int mismatches = 0;
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 40; x++)
            mismatches += At(x, y) != ExpectedOutline(classes, 5, 10.5, 10.5, x, y, 4, kPaper);
    EXPECT_EQ(mismatches, 0);

    // Hidden: dots on every other row where the byte is 128 or more.
    mask->state = 200;
    Fill(kPaper);
    ASSERT_EQ(Render(mask, 5.0, 10.5, 10.5), 1);
    for (int32_t y = 11; y <= 20; y++)
        for (int32_t x = 11; x <= 25; x++) {
            // Truncation finds the cell: y = 15 gives 0.9, row 0, and y = 16 gives 1.1, row 1.
            bool selected = classes[size_t((y - 10.5) / 5)][size_t((x - 10.5) / 5)] >= 128;
            int32_t u = x - 10 + y;
            // Dots sit where u is even, on rows an even distance from 10, and alternate between
            // white and black. In row 12, x = 16 has u = 18 and is white; x = 17 is skipped; x =
            // 18 has u = 20 and is black.
            uint32_t expected = (y - 10) % 2 || !selected || u % 2 ? kPaper : (u & 2) ? 0xFFFFFF : 0;
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }
}

// ---- Canvas

TEST(PixelCanvas, SpansFromFirstToLastPixelCentreAndKeepsTheTransparentColour) {
    std::vector<uint32_t> pixels(100 * 60, 0x111111);
    // The second value is the transparent colour. 59 and 99 are the last row and column, not
    // counts, and the final value is the row length in bytes.
    Canvas canvas = {0xFFFFFF, 0x00FF00, pixels.data(), 59, 99, 100 * 4};
    PixelBuffer* b = NewPixelBuffer(10, 10, 4, 8);
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) {
            // Odd cells hold the transparent colour. Even ones carry red from the column, blue
            // from the row and a filled top byte, which must not reach the Canvas. None of these
            // colours equals the background 0x111111.
            uint32_t word = (c + r) % 2 ? 0x00FF00 : 0xFF000000u | uint32_t(c * 20) << 16 | uint32_t(r * 20);
            std::memcpy(b->rowTable[r] + c * 4, &word, 4);
        }
    ASSERT_EQ(BlitPixelArray(&canvas, 0, 0, 99, 59, 4.0, 5.0, 3.0, 10, 10, b), 1);
    std::set<int> columns, rows;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 100; x++)
            if (pixels[size_t(y) * 100 + size_t(x)] != 0x111111) {
                columns.insert(x);
                rows.insert(y);
            }
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), 5);
    // Ten pixels at 4 apart have centres from 5 to 5 + 9 * 4 = 41, so the span is 37 columns, not
    // the 40 that whole cells would take.
    EXPECT_EQ(*columns.rbegin(), 41);   // 37 columns
    EXPECT_EQ(*rows.begin(), 3);
    EXPECT_EQ(*rows.rbegin(), 39);
    // Rows count upwards: the image's top row lies at the Canvas's highest
    // rows, low 24 bits only, transparent pixels left alone.
    EXPECT_EQ(pixels[size_t(39) * 100 + 5], 0x000000u);
    // Red is 1 * 20 = 0x14 and blue 9 * 20 = 0xB4. The column's centre is at 5 + 4 = 9, and image
    // row 9 lies at the lowest Canvas row, 3.
    EXPECT_EQ(pixels[size_t(3) * 100 + 9], 0x1400B4u);          // image row 9, column 1
    EXPECT_EQ(pixels[size_t(39) * 100 + 9], 0x111111u);          // column 1 of row 0 is transparent
    // A place beyond the last column and a NaN cell size both return 0, but a null buffer at a
    // visible place returns 1.
    EXPECT_EQ(BlitPixelArray(&canvas, 0, 0, 99, 59, 4.0, 200.0, 3.0, 10, 10, b), 0);
    EXPECT_EQ(BlitPixelArray(&canvas, 0, 0, 99, 59, 4.0, 5.0, 3.0, 10, 10, nullptr), 1);
    EXPECT_EQ(BlitPixelArray(&canvas, 0, 0, 99, 59, kNaN, 5.0, 3.0, 10, 10, b), 0);
    FreePixelBuffer(b);
}

TEST(PixelCanvas, FloatTypesUseTheLuminanceCurveAndPaintOverflowWhite) {
    std::vector<uint32_t> pixels(8 * 8, 0x111111);
    // A transparent colour of -1 must match no pixel. Reduced to 24 bits it would be 0xFFFFFF, and
    // the white overflow pixel expected below would then be left out.
    Canvas canvas = {0xFFFFFF, -1, pixels.data(), 7, 7, 8 * 4};
    PixelBuffer* grey = NewPixelBuffer(2, 1, 1, -32);
    grey->levels[kLevelsLuminance] = {0, 0, 1};
    grey->state = 250;   // an outline state on screen; a Canvas paints it as grey
    const float values[2] = {0.5f, 3.0f};
    std::memcpy(grey->rowTable[0], values, 8);
    ASSERT_EQ(BlitPixelArray(&canvas, 0, 0, 7, 7, 1.0, 0.0, 0.0, 2, 1, grey), 1);
    EXPECT_EQ(pixels[0], 0x808080u);
    EXPECT_EQ(pixels[1], 0xFFFFFFu);
    FreePixelBuffer(grey);
}

// ---- Item entries and runaway numbers

PixelArrayData ItemData(PixelBuffer* image, PixelBuffer* mask, double x1, double y1, double resolution) {
    PixelArrayData d{};
    d.kind = 7;
    d.image = image;
    d.selectionMask = mask;
    d.resolution = resolution;
    // The mask gives the size when there is no image, so at least one of the two must be non-null.
    d.columns = image ? image->columns : mask->columns;
    d.rows = image ? image->rows : mask->rows;
    d.x1 = x1;
    d.y1 = y1;
    // x1 and x2 are the centres of the first and last pixel, hence columns - 1: three columns from
    // 5.0 at resolution 1 end at 7.0, not 8.0.
    d.x2 = x1 + (d.columns - 1) * resolution;
    d.y2 = y1 + (d.rows - 1) * resolution;
    return d;
}

TEST_F(PixelPaintTest, ItemIsPlacedThroughTheView) {
    PixelBuffer* b = Buffer(3, 2, 1, 8);
    // Six different indices with six different colours let the check below tell swapped or
    // mirrored rows and columns from a correct picture.
    for (int i = 0; i < 6; i++) {
        b->palette[i] = 0x100000u * uint32_t(i + 1);
        b->rowTable[i / 3][i % 3] = uint8_t(i);
    }
    window->Zoom = 10.0;
    window->ViewOrigin = {1.0, 2.0};
    PixelArrayData d = ItemData(b, nullptr, 5.0, 6.0, 1.0);   // lower-left pixel centre
    ASSERT_EQ(DrawPixelArrayItem(window, &d), 1);
    // Column c's centre at screen x (5 + c - 1) * 10, row r's at 240 - (7 - r - 2) * 10.
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(At((4 + c) * 10, kHeight - (5 - r) * 10), b->palette[r * 3 + c]) << r << "," << c;
    // Column 0 has its centre at 40 and half a cell is 5 pixels, so the image begins near 35 and
    // 34 is still paper.
    EXPECT_EQ(At(34, 190), kPaper);
    EXPECT_EQ(At(75, 190), kPaper);

    // The view maps x = 1000 to (1000 - 1) * 10 = 9990, far right of the 320 columns, and the item
    // reports 0.
    d.x1 = d.x2 = 1000.0;
    EXPECT_EQ(DrawPixelArrayItem(window, &d), 0);
    window->Zoom = 0;
    EXPECT_EQ(DrawPixelArrayItem(window, &d), 0);
}

TEST_F(PixelPaintTest, PreviewDrawsOnlyTheMask) {
    Cell* doc = NewDocument();
    Cell* item = AddPixelArray(doc, 4, 4, 0, 10.0, 10.0, 1.0);
    // Made without Buffer(), so TearDown does not free it; the item's chain holds the pointer from
    // the append below.
    PixelBuffer* mask = NewPixelBuffer(4, 4, 1, -32);
    Set<float>(mask, 1, 1, 1.0f);
    mask->state = 254;
    ChainAppendValue(LastNumberCell(item), kSlotSelectionMask, 0, WordOfInt(4 | 4 << 16), WordOfPtr(mask));
    window->Zoom = 8.0;
    ASSERT_EQ(DrawPixelArrayPreview(window, item), 1);
    size_t drawn = CountColour(0xFFFFFF) + CountColour(0);
    EXPECT_GT(drawn, 0u);
    // Dash colours and paper together account for the whole screen, so no other colour from the
    // image got in.
    EXPECT_EQ(drawn + CountColour(kPaper), size_t(kWidth * kHeight));

    Cell* plain = AddPixelArray(doc, 4, 4, 0, 10.0, 10.0, 1.0);
    EXPECT_EQ(DrawPixelArrayPreview(window, plain), 0);
    CloseDocument(doc);
}

struct RunawayCase {
    const char* name;
    double zoom, x1, y1, resolution;
    // 0 keeps the buffer's own size; other values replace the counts in the item while the buffer
    // stays 16 x 16.
    int32_t claimedColumns, claimedRows;
    int maskColumns, maskRows;   // 0: no mask
    int channels, bits;
};

// Nothing outside the client area changes whatever the item says, and the
// draw ends (under the sanitizers also: nothing read outside the buffers).
TEST_F(PixelPaintTest, RunawayNumbersStayInsideTheClientArea) {
    // The client area is smaller than the desktop, leaving margins of 40 columns and 30 rows on
    // either side in the same memory, where a stray write can be seen.
    constexpr ScreenRect kClient = {40, 30, 280, 210};
    target = ShrinkTestDesk(&desk, kDesktop, kClient);
    const RunawayCase cases[] = {
        {"huge zoom", 1e12, 0.0, 0.0, 1.0, 0, 0, 0, 0, 1, 16},
        {"huge zoom with labels", 1e6, 1e-4, 1e-4, 1.0, 0, 0, 0, 0, 4, -32},
        {"tiny zoom", 1e-300, 0.0, 0.0, 1.0, 0, 0, 0, 0, 1, 16},
        {"tiny pixels", 1.0, 10.0, 10.0, 1e-300, 0, 0, 0, 0, 1, 32},
        {"NaN position", 4.0, kNaN, 10.0, 1.0, 0, 0, 0, 0, 1, 16},
        {"infinite resolution", 4.0, 10.0, 10.0, kInf, 0, 0, 0, 0, 1, 8},
        {"far away", 4.0, -1e300, 1e300, 1.0, 0, 0, 0, 0, 1, 16},
        {"straddling the client", 3.0, -20.0, -20.0, 1.0, 0, 0, 0, 0, 1, -16},
        {"claims more pixels than it has", 2.0, 5.0, 5.0, 1.0, 32767, 32767, 0, 0, 1, 16},
        {"mask smaller than image", 5.0, 5.0, 5.0, 1.0, 0, 0, 3, 2, 1, 16},
        {"mask larger than image", 5.0, 5.0, 5.0, 1.0, 0, 0, 90, 70, 4, 8},
        {"large cells with mask", 300.0, 0.2, 0.2, 1.0, 0, 0, 16, 16, 1, -32},
    };
    for (const RunawayCase& c : cases) {
        PixelBuffer* image = Buffer(16, 16, c.channels, c.bits);
        PixelBuffer* mask = c.maskColumns ? Buffer(c.maskColumns, c.maskRows, 1, -32) : nullptr;
        if (mask) {
            mask->state = 254;
            Set<float>(mask, 0, 0, 1.0f);
        }
        Fill(kPaper);
        window->Zoom = c.zoom;
        // Output is opened and finished around each case, and the last finish leaves none open,
        // which the check after the loop relies on.
        ASSERT_EQ(BeginScreenOutput(target), 1);
        PixelArrayData d = ItemData(image, mask, c.x1, c.y1, c.resolution);
        // Changed after ItemData, so x2 and y2 still describe 16 pixels while the counts claim
        // 32767. The painter gets numbers that contradict each other.
        if (c.claimedColumns) {
            d.columns = c.claimedColumns;
            d.rows = c.claimedRows;
        }
        // The result is ignored because some cases are visible and others are not; what counts is
        // that the margins keep their paper.
        DrawPixelArrayItem(window, &d);
        FinishScreenOutput(-1);
        EXPECT_EQ(CountChangedOutside(kClient, kWidth, kHeight, kPaper), 0) << c.name;
    }
    // Without the ScreenLock nothing is drawn.
    PixelBuffer* b = Buffer(2, 2, 1, 16);
    Fill(kPaper);
    EXPECT_EQ(Render(b, 4.0, 50.0, 50.0), 0);
    EXPECT_EQ(CountColour(kPaper), size_t(kWidth * kHeight));
}

// ---- Golden pictures: every type at a zoom below 1 (64 x 64 images in 32
// pixels) and above (3 x 3 images at 17.5 pixels a cell, framed), and masks
// over images.

void FillPattern(PixelBuffer* b) {
    for (int r = 0; r < b->rows; r++)
        for (int c = 0; c < b->columns; c++) {
            // Scales positions to 0 to 1, so the buffer needs at least two columns and two rows; a
            // single one would divide 0 by 0.
            double fx = double(c) / (b->columns - 1), fy = double(r) / (b->rows - 1);
            double ring = 0.5 + 0.5 * std::cos(12.0 * std::hypot(fx - 0.5, fy - 0.5));
            // Joins channels and bits into one key. The cast keeps a negative depth in the low
            // byte: -16 becomes 0xF0 and the key 0x1F0. Uncast, its sign bits would cover the
            // channel count.
            switch (b->channels << 8 | uint8_t(b->bits)) {
            case 1 << 8 | 16: Set<uint16_t>(b, c, r, uint16_t(65535 * fx * ring)); break;
            case 1 << 8 | uint8_t(-16): Set<int16_t>(b, c, r, int16_t(32767 * (fx - fy))); break;
            case 1 << 8 | 32: Set<int32_t>(b, c, r, int32_t(1e6 * fy * ring)); break;
            case 1 << 8 | uint8_t(-32): Set<float>(b, c, r, float(fx * fy + 0.2 * ring)); break;
            case 1 << 8 | 8: b->rowTable[r][c] = uint8_t(255 * ring); break;
            case 4 << 8 | 8: Set<uint32_t>(b, c, r, uint32_t(255 * fx) << 16 | uint32_t(255 * fy) << 8 | uint32_t(255 * ring)); break;
            // The four-channel float type. Its fourth float holds a display word with a green
            // ramp, so the buffer in the display-word state gives a picture unlike the one made
            // from its three colour floats.
            default: SetColour(b, c, r, float(ring), float(fy), float(fx), WordAsFloat(uint32_t(255 * fy) << 8)); break;
            }
        }
    // Levels are fitted to the range each pattern can reach, such as 1.2 for fx * fy + 0.2 * ring.
    // Types that fall to the default keep the levels of a new buffer.
    switch (b->channels << 8 | uint8_t(b->bits)) {
    case 1 << 8 | uint8_t(-16): b->levels[0] = {0, -32768, 32767}; break;
    case 1 << 8 | 32: b->levels[0] = {0.5f, 0, 1e6f}; break;
    case 1 << 8 | uint8_t(-32): b->levels[0] = {-0.5f, 0, 1.2f}; break;
    case 1 << 8 | 8:
        // Red rises while green falls, so the palette is plainly not a grey ramp: entry 128 is
        // 0x807F40.
        for (int i = 0; i < 256; i++) b->palette[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
        break;
    case 4 << 8 | uint8_t(-32):
        for (int l = 1; l < 4; l++) b->levels[l] = {0, 0, 1};
        break;
    default: break;
    }
}

TEST_F(PixelPaintTest, GoldenEveryTypeAtSmallAndLargeZooms) {
    struct Type {
        int channels, bits;
        uint8_t state;
    };
    const Type types[] = {{1, 16, 255}, {1, -16, 0}, {1, 32, 255}, {1, -32, 255},
                          {1, 8, 255},  {4, 8, 255}, {4, -32, 255}, {4, -32, 254}};
    Fill(0x303030);
    for (int i = 0; i < 8; i++) {
        PixelBuffer* big = Buffer(64, 64, types[i].channels, types[i].bits);
        FillPattern(big);
        big->state = types[i].state;
        // 64 pixels at 0.5 take 32 screen pixels, so a step of 39 leaves gaps and the eighth image
        // ends at 309, inside the 320 columns.
        Render(big, 0.5, 4 + i * 39, 4);
        PixelBuffer* small = Buffer(3, 3, types[i].channels, types[i].bits);
        FillPattern(small);
        small->state = types[i].state;
        // 17.5 pixels a cell is above the 16 for frames and below the 50 for labels. The two lines
        // of four start at 40 and 96 and end before the masks at 154.
        Render(small, 17.5, 4 + (i % 4) * 78, 40 + (i / 4) * 56);
    }
    // Masks over images: a float outline, a byte outline and a dot screen.
    for (int m = 0; m < 3; m++) {
        PixelBuffer* image = Buffer(40, 30, 1, 16);
        FillPattern(image);
        PixelBuffer* mask = Buffer(40, 30, 1, m == 0 ? -32 : 8);
        for (int r = 0; r < 30; r++)
            for (int c = 0; c < 40; c++) {
                // A disc in the middle plus a block touching the right and bottom edges, so the
                // picture also shows how outlines close at the image's border.
                bool in = std::hypot(c - 20.0, r - 15.0) < 11.0 || (c > 30 && r > 22);
                if (m == 0) Set<float>(mask, c, r, in ? 1.0f : 0.0f);
                else mask->rowTable[r][c] = in ? 255 : 0;
            }
        // 251 draws an outline for the float mask and the first byte mask; 128 is a hidden state,
        // in which a byte mask shows dots.
        mask->state = m == 2 ? 128 : 251;
        double L = 4 + m * 104, T = 154;
        // The image goes first: painted after the mask, it would cover the outline and the dots.
        Render(image, 2.5, L, T);
        Render(mask, 2.5, L, T);
    }
    EXPECT_TRUE(MatchesGolden("pixel_types", BackBufferPixels, kWidth, kHeight, kWidth));
}

}  // namespace drawpixels_test
