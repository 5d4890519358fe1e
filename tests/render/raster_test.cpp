// The raster primitives of lines and fills on the screen and on a Canvas:
// pen widths, round ends and parallel copies as sets of pixels, exact
// clipping, dashes and XOR, the rectangle fills, the twin targets setting
// the same pixels, the trigonometric tables, lines far outside or huge
// (under the sanitizers nothing may be written outside the buffer), the
// display-stretch table and a golden picture.
#include "render/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "pixel/displaystretch.h"
#include "render/circles.h"
#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace raster_test {

// The back buffer: 200 x 150 pixels whose top-left is at (-40, -30), so that
// screen coordinates and buffer positions differ.
constexpr ScreenRect kDesktop = {-40, -30, 160, 120};
// A PixelRect includes its right and bottom edges while a ScreenRect stops before them, so 160 and
// 120 in kDesktop become 159 and 119 here.
constexpr PixelRect kWholeBuffer = {-40, -30, 159, 119};
constexpr uint32_t kInk = 0xFFFFFF;

// Takes x before y, the reverse of the raster calls, which take y first. With the top-left at
// (-40, -30), At(30, 20) is row 50, column 70, index 50 * 200 + 70 = 10070. There is no range
// check, so the point must lie in the buffer.
uint32_t& At(int32_t x, int32_t y) {
    return BackBufferPixels[size_t(y - BackBufferBounds.top) * size_t(BackBufferSize.width) +
                            size_t(x - BackBufferBounds.left)];
}

std::vector<uint32_t> Snapshot() {
    return std::vector<uint32_t>(BackBufferPixels, BackBufferPixels + BackBufferSize.width * BackBufferSize.height);
}

// Writes straight into the buffer and takes no notice of ClipRect, so a test can set a small clip
// first and still start from an even background.
void Clear(uint32_t value = 0) { std::fill_n(BackBufferPixels, BackBufferSize.width * BackBufferSize.height, value); }

// A snapshot with everything outside the rectangle cleared.
std::vector<uint32_t> Masked(const std::vector<uint32_t>& picture, const PixelRect& keep) {
    // The row length 200 and kWholeBuffer are fixed here, so the picture has to be a snapshot of
    // the kDesktop buffer. The edges of keep count as inside, as they do for ClipRect.
    std::vector<uint32_t> out = picture;
    for (int32_t y = kWholeBuffer.top; y <= kWholeBuffer.bottom; y++)
        for (int32_t x = kWholeBuffer.left; x <= kWholeBuffer.right; x++)
            if (x < keep.left || x > keep.right || y < keep.top || y > keep.bottom)
                out[size_t(y - kWholeBuffer.top) * 200 + size_t(x - kWholeBuffer.left)] = 0;
    return out;
}

// Counts pixels that are not 0, which equals the pixels drawn only after a Clear to 0 and with a
// colour other than 0.
size_t CountInk() {
    size_t n = 0;
    for (uint32_t p : Snapshot()) n += p != 0;
    return n;
}

class RasterTest : public LockedBufferTest {
protected:
    RasterTest() : LockedBufferTest(kDesktop) {}
};

// The coordinates stand in the order of the RasterThickLine arguments, y before x. In "flat", 10,
// -30, 14, 150 runs from column -30 to column 150 while y goes from 10 to 14.
struct Line {
    const char* name;
    int32_t y1, x1, y2, x2;
};

// Lines of every kind of slope, some leaving the buffer.
const Line kLines[] = {
    {"flat", 10, -30, 14, 150},     {"steep", -25, 20, 110, 31},   {"diagonal", 0, 0, 60, 60},
    {"anti-diagonal", 80, 5, 5, 80}, {"shallow down-left", 90, 140, 70, -35}, {"steep up", 115, 60, -28, 40},
    {"horizontal", 40, -50, 40, 170}, {"vertical", -40, 70, 130, 70}, {"short", 50, 50, 51, 53},
    {"point", 60, 60, 60, 60},      {"leaving", 30, 100, 300, 400},
};


// ---- Tables

TEST(RasterTables, SineAndAtanFollowTheirDefinitions) {
    // Entry i is the sine of i / 256 of a quarter turn in units of 1 / 65536, rounded: entry 128
    // is 0.70711 * 65536, or 46341. The sine of the full quarter turn would be 65536, one more
    // than 16 bits hold, so the last entry is held at 65535.
    for (int i = 0; i <= 256; i++) {
        double sine = std::floor(65536.0 * std::sin(i * M_PI / 512.0) + 0.5);
        EXPECT_EQ(SineTable[i], std::min(sine, 65535.0)) << i;
    }
    // The index is a ratio in 1 / 256 and the result counts 131072 to a quarter turn. A ratio of 1
    // is half of that, 65536, which is held at 65535; the loop therefore stops at 255 and entry
    // 256 is checked on its own below.
    for (int k = 0; k < 256; k++)
        EXPECT_EQ(AtanTable[k], std::floor(std::atan(k / 256.0) * 131072.0 / (M_PI / 2) + 0.5)) << k;
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[255], 65535);
    EXPECT_EQ(SineTable[256], 65535);
    EXPECT_EQ(AtanTable[256], 65535);
}

TEST(DisplayStretch, LinearAndCurvedTables) {
    static uint8_t table[65536];
    // Factors close to 0 give the straight table, index / 256 rounded down, so entry 300 is 1 and
    // entry 65535 is 255. At 1.0 the middle entry sinks to 50 and at -1.0 it rises to 196, both
    // ending at 254. Factors of 1e308 either way leave 0 in the last entry, and a NaN gives 255
    // there, as the straight table does.
    const struct {
        double s;
        int index, expected;
    } cases[] = {
        {0.0005, 0, 0},   {0.0005, 300, 1},   {0.0005, 65535, 255}, {-0.001, 65535, 255}, {-0.001, 511, 1},
        {1.0, 0, 0},      {1.0, 32768, 50},   {1.0, 65534, 254},    {1.0, 65535, 254},    {-1.0, 256, 5},
        {-1.0, 32768, 196}, {-1.0, 65535, 254}, {1e308, 65535, 0}, {-1e308, 65535, 0},        {0.0 / 0.0, 65535, 255},
    };
    for (const auto& c : cases) {
        BuildStretchTable(table, c.s);
        EXPECT_EQ(table[c.index], c.expected) << "s " << c.s << " entry " << c.index;
    }
}

// ---- Lines

TEST_F(RasterTest, WidthsZeroOneAndTwoThree) {
    // A pen is made odd by setting its lowest bit, so 0 draws like 1 and 2 like 3. Each width
    // starts from a cleared buffer, and the pairs are compared once all four pictures exist.
    for (const Line& l : kLines) {
        std::vector<uint32_t> pictures[4];
        for (int width = 0; width < 4; width++) {
            Clear();
            EXPECT_EQ(RasterThickLine(kInk, width, l.y1, l.x1, l.y2, l.x2), 1) << l.name;
            pictures[width] = Snapshot();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << l.name << ": widths 0 and 1";
        EXPECT_EQ(pictures[2], pictures[3]) << l.name << ": widths 2 and 3";
    }
    Clear();
    // Both end points are drawn, so columns 10 to 20 make 11 pixels, not 10.
    RasterThickLine(kInk, -7, 50, 10, 50, 20);
    EXPECT_EQ(CountInk(), 11u) << "a negative width draws a one-pixel line";
}

TEST_F(RasterTest, ZeroLengthLineIsOnePixelOrOneDisc) {
    for (int width : {0, 1}) {
        Clear();
        EXPECT_EQ(RasterThickLine(kInk, width, 20, 30, 20, 30), 1);
        EXPECT_EQ(CountInk(), 1u) << width;
        EXPECT_EQ(At(30, 20), kInk);
    }
    // Wider pens (2 is a pen of 3) leave one disc of half the pen.
    for (int width : {2, 3, 7, 30}) {
        Clear();
        // The expected disc gets the pen already made odd: 2 becomes 3 and 30 becomes 31, the size
        // the line must arrive at by itself.
        RasterDisc(kInk, width | 1, 20, 30);
        std::vector<uint32_t> disc = Snapshot();
        Clear();
        EXPECT_EQ(RasterThickLine(kInk, width, 20, 30, 20, 30), 1);
        EXPECT_EQ(Snapshot(), disc) << width;
    }
    Clear();
    RasterThickLine(kInk, 2, 20, 30, 20, 30);
    EXPECT_EQ(CountInk(), 5u) << "a pen of 2 or 3 ends in the five-pixel plus";
}

TEST_F(RasterTest, WidthFiveHorizontalLineFillsRowsThreeToSeven) {
    EXPECT_EQ(RasterThickLine(kInk, 5, 5, 10, 5, 20), 1);
    // Rows 3 to 7 of columns 10 to 20, and discs of radius 2 (half-widths
    // 1, 2, 2, 2, 1 from the top) on both ends.
    const int discHalf[5] = {1, 2, 2, 2, 1};
    for (int32_t y = -30; y <= 119; y++) {
        for (int32_t x = -40; x <= 159; x++) {
            bool body = y >= 3 && y <= 7 && x >= 10 && x <= 20;
            // The discs stick out past the body by the half-width of their row: row 3 reaches from
            // column 9 to 21, row 5 from 8 to 22. The row test also keeps y - 3 within the five
            // entries of discHalf.
            bool ends = false;
            if (y >= 3 && y <= 7)
                for (int32_t end : {10, 20}) ends = ends || std::abs(x - end) <= discHalf[y - 3];
            ASSERT_EQ(At(x, y), body || ends ? kInk : 0u) << x << "," << y;
        }
    }
}

// Builds the expected picture from one-pixel lines and two discs, then draws the thick line in one
// call and compares. The diagonal needs five copies for a pen of 3: a copy moved by (-1, 1)
// touches the middle line only at pixel corners, and the copy at (-1, 0) fills the holes between
// them.
TEST_F(RasterTest, ThickLinesAreShiftedCopiesOfTheThinLine) {
    const struct {
        const char* name;
        Line line;
        int width;
        std::vector<std::pair<int, int>> shifts;   // (dx, dy) of the copies
    } cases[] = {
        // A flat pen of 3: one copy above and one below.
        {"flat", {"", 10, 10, 13, 60}, 3, {{0, 0}, {0, 1}, {0, -1}}},
        // 45 degrees: a major step back then a minor step up, and opposite.
        {"diagonal", {"", 10, 10, 40, 40}, 3, {{0, 0}, {-1, 0}, {-1, 1}, {1, 0}, {1, -1}}},
        {"steep", {"", 10, 20, 70, 25}, 3, {{0, 0}, {1, 0}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        const Line& l = c.line;
        Clear();
        for (auto [dx, dy] : c.shifts) RasterThickLine(kInk, 1, l.y1 + dy, l.x1 + dx, l.y2 + dy, l.x2 + dx);
        RasterDisc(kInk, c.width, l.y1, l.x1);
        RasterDisc(kInk, c.width, l.y2, l.x2);
        std::vector<uint32_t> expected = Snapshot();
        Clear();
        RasterThickLine(kInk, c.width, l.y1, l.x1, l.y2, l.x2);
        EXPECT_EQ(Snapshot(), expected) << c.name;
    }
}

TEST_F(RasterTest, ThickLineHasNoGapsAndKeepsItsWidth) {
    // Every pixel within the pen's half-width of the segment is set, and
    // none beyond half a pixel more.
    const struct {
        Line line;
        int width;
    } cases[] = {
        {{"", 20, 10, 45, 130}, 9}, {{"", 10, 30, 100, 60}, 15}, {{"", 90, 20, 20, 90}, 7}, {{"", 50, 0, 60, 100}, 21},
    };
    for (const auto& c : cases) {
        Clear();
        const Line& l = c.line;
        RasterThickLine(kInk, c.width, l.y1, l.x1, l.y2, l.x2);
        // An integer division, so a pen of 9 has a half of 4 and a pen of 21 a half of 10, leaving
        // the centre line out of the count.
        double half = (c.width | 1) / 2;
        // length2 is the divisor below, so no case may have two equal end points.
        double ax = l.x1, ay = l.y1, bx = l.x2 - ax, by = l.y2 - ay, length2 = bx * bx + by * by;
        for (int32_t y = -30; y <= 119; y++) {
            for (int32_t x = -40; x <= 159; x++) {
                // t is the place on the segment nearest to the pixel, 0 at the first end and 1 at
                // the second. Clamping it measures pixels beyond an end from the end point itself,
                // which is the shape of the round ends.
                double t = std::clamp(((x - ax) * bx + (y - ay) * by) / length2, 0.0, 1.0);
                double distance = std::hypot(x - ax - t * bx, y - ay - t * by);
                // For a pen of 9 pixels up to 3.2 away must be ink and those more than 4.8 away
                // must be empty. In the band between, the pixel is compared with itself and so
                // passes either way.
                uint32_t expected = distance <= half - 0.8 ? kInk : distance > half + 0.8 ? 0u : At(x, y);
                ASSERT_EQ(At(x, y), expected) << c.width << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(RasterTest, ClippedLineIsTheWholeLineCut) {
    // The fixed seed gives the same sequence of clips on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-35, 115);
    for (const Line& l : kLines) {
        for (int width : {0, 3, 8}) {
            // The rounds of the previous width left a small clip behind; without this the
            // reference picture would itself be cut.
            ClipRect = kWholeBuffer;
            Clear();
            RasterThickLine(kInk, width, l.y1, l.x1, l.y2, l.x2);
            std::vector<uint32_t> whole = Snapshot();
            for (int round = 0; round < 12; round++) {
                int x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
                // Sorting the corners keeps the clip from being empty: as its edges are inclusive,
                // two equal coordinates still leave one column or row.
                PixelRect clip = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
                ClipRect = clip;
                Clear();
                RasterThickLine(kInk, width, l.y1, l.x1, l.y2, l.x2);
                // Pixel for pixel the same, so clipping may not restart the line at the point
                // where it enters the clip: that would round the slope differently and move pixels
                // inside.
                ASSERT_EQ(Snapshot(), Masked(whole, clip)) << l.name << " width " << width << " clip " << clip.left
                                                           << "," << clip.top << "," << clip.right << "," << clip.bottom;
            }
        }
    }
}

TEST_F(RasterTest, ShortLinesInsideTheClipTakeTheAnalysersPixels) {
    // A plain one-pixel line with both ends inside the clip skips the
    // clipping analyser; a dashed line always runs it and touches every one
    // of its pixels (the dashes' gaps store 0). Both must touch the same
    // pixels for every direction and length.
    constexpr uint32_t kPaper = 0x123456;
    // Returns a flag for each pixel that no longer has the paper's colour. The paper is not 0, so
    // the gaps of a dashed line, which store 0, count as touched as well.
    auto touched = [](uint32_t colour, int32_t y2, int32_t x2) {
        Clear(kPaper);
        RasterThickLine(colour, 1, 40, 60, y2, x2);
        std::vector<bool> set;
        for (uint32_t p : Snapshot()) set.push_back(p != kPaper);
        return set;
    };
    // The 19 x 19 end points around (60, 40) take in each direction, lengths up to 9 on both axes
    // and the line of a single point.
    for (int32_t dy = -9; dy <= 9; dy++) {
        for (int32_t dx = -9; dx <= 9; dx++) {
            std::vector<bool> analysed = touched(kColourDashes | kInk, 40 + dy, 60 + dx);
            ASSERT_EQ(touched(kInk, 40 + dy, 60 + dx), analysed) << "to " << dx << "," << dy;
            // XOR also shows a pixel written twice in one line: the second write would bring the
            // paper back and the pixel would count as untouched.
            ASSERT_EQ(touched(kColourXor | kInk, 40 + dy, 60 + dx), analysed) << "XOR to " << dx << "," << dy;
        }
    }
}

TEST_F(RasterTest, LineMissingTheClipDrawsNothing) {
    // The clip ends at column 50 and row 50, both included. A pen of 7 reaches 3 pixels, so a line
    // starting at column 53 touches column 50 and one at 54 does not. The pen of 37 reaches 18
    // rows down from row -20, to row -2, and still misses row 0.
    ClipRect = {0, 0, 50, 50};
    const struct {
        const char* name;
        Line line;
        int width;
        int result;
    } cases[] = {
        {"right of it", {"", 10, 60, 40, 70}, 0, 0},
        {"ends would reach it", {"", 10, 54, 40, 70}, 7, 0},      // half 3: the box starts at 51
        {"pen reaches it", {"", 10, 53, 40, 70}, 7, 1},           // the round end touches column 50
        {"above it, wide", {"", -20, 0, -20, 50}, 37, 0},
        {"below it", {"", 51, -5, 80, 60}, 1, 0},
    };
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(RasterThickLine(kInk, c.width, c.line.y1, c.line.x1, c.line.y2, c.line.x2), c.result) << c.name;
        EXPECT_EQ(CountInk() > 0, c.result == 1) << c.name;
    }
}

TEST_F(RasterTest, DashesAndXor) {
    Clear(0x123456);
    // Bit 30 of the colour asks for dashes, bit 31 for XOR, and the bits from 24 up hold the
    // phase. Phase 0 begins with eight columns off and then eight on; phase 8 swaps them. Without
    // XOR the gaps are stored as 0, with XOR they leave the background as it was.
    const struct {
        const char* name;
        uint32_t colour;
        int32_t from;   // first column drawn; the line ends at column 131
        uint32_t on, off;
        bool onAtFirst;   // columns 108-115 and 124-131 on (else 100-107 and 116-123)
    } cases[] = {
        {"phase 0", 0x40FF0000, 100, 0xFF0000, 0x000000, true},
        {"phase 0 XOR", 0xC0FF0000, 100, 0x123456 ^ 0xFF0000, 0x123456, true},
        {"phase 8", 0x48FF0000, 100, 0xFF0000, 0x000000, false},
        {"phase 8 XOR", 0xC8FF0000, 100, 0x123456 ^ 0xFF0000, 0x123456, false},
    };
    for (const auto& c : cases) {
        Clear(0x123456);
        EXPECT_EQ(RasterThickLine(c.colour, 0, 50, c.from, 50, 131), 1) << c.name;
        for (int32_t x = 100; x <= 131; x++) {
            bool firstPattern = (x >= 108 && x <= 115) || (x >= 124 && x <= 131);
            bool on = firstPattern == c.onAtFirst;
            EXPECT_EQ(At(x, 50), on ? c.on : c.off) << c.name << " column " << x;
        }
    }
    // The phase counts from the line's start, not from the first pixel that
    // the clip lets through: a clipped line keeps its dashes in place.
    Clear(0x123456);
    RasterThickLine(0x40FF0000, 0, 50, 100, 50, 131);
    std::vector<uint32_t> whole = Snapshot();
    // Column 110 is ten pixels into the line and so within the dash of columns 108 to 115. If the
    // count began at the clip, it would fall in a gap.
    ClipRect = {110, 0, 159, 119};
    Clear(0x123456);
    RasterThickLine(0x40FF0000, 0, 50, 100, 50, 131);
    for (int32_t x = 110; x <= 131; x++) EXPECT_EQ(At(x, 50), whole[size_t(50 + 30) * 200 + size_t(x + 40)]) << x;
    // Vertical dashes run along y.
    ClipRect = kWholeBuffer;
    Clear();
    RasterThickLine(0x40FF0000, 1, 0, 5, 31, 5);
    EXPECT_EQ(At(5, 7), 0u);
    EXPECT_EQ(At(5, 8), 0xFF0000u);
    EXPECT_EQ(At(5, 15), 0xFF0000u);
    EXPECT_EQ(At(5, 16), 0u);
}

TEST_F(RasterTest, XorTwiceRestoresTheBuffer) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(-60, 180);
    // A random background with a clear top byte, so that a pixel not put back exactly is unlikely
    // to go unnoticed.
    for (size_t i = 0; i < size_t(200 * 150); i++) BackBufferPixels[i] = random() & 0xFFFFFF;
    std::vector<uint32_t> before = Snapshot();
    for (int round = 0; round < 200; round++) {
        int32_t y1 = coordinate(random), x1 = coordinate(random), y2 = coordinate(random), x2 = coordinate(random);
        // Takes turns between XorColour, a dashed XOR colour and one that flips just the lowest
        // bit, while round & 1 switches between widths 0 and 1.
        uint32_t colour = round % 3 == 0 ? XorColour : round % 3 == 1 ? 0xC3ABCDEFu : 0x80000001u;
        RasterThickLine(colour, round & 1, y1, x1, y2, x2);
        RasterThickLine(colour, round & 1, y1, x1, y2, x2);
        ASSERT_EQ(Snapshot(), before) << "round " << round;
    }
    // Random lines may miss the buffer, so the rounds above would also pass if nothing were drawn.
    // These lines all cross it, and the first drawing has to change something before the second
    // restores it.
    for (const Line& l : kLines) {
        RasterThickLine(XorColour, 0, l.y1, l.x1, l.y2, l.x2);
        EXPECT_NE(Snapshot(), before) << l.name;
        RasterThickLine(XorColour, 0, l.y1, l.x1, l.y2, l.x2);
        EXPECT_EQ(Snapshot(), before) << l.name;
    }
}

TEST_F(RasterTest, Pixels) {
    At(3, 4) = 0x00123456;
    // The cases run on one pixel and each starts from the value the last one left: FF0000, then 0,
    // then FF0000 again, then FF00FF, which the call outside the buffer leaves alone. Their order
    // cannot be changed without changing the expected values.
    const struct {
        const char* name;
        uint32_t colour;
        int32_t y, x;
        int result;
        uint32_t expected;
    } cases[] = {
        {"replace", 0x00FF0000, 4, 3, 1, 0xFF0000},
        {"xor", 0x80FF0000, 4, 3, 1, 0x00FF0000 ^ 0x00FF0000},
        {"xor again", 0x80FF0000, 4, 3, 1, 0xFF0000},
        {"dash bit xors a pixel", 0x400000FF, 4, 3, 1, 0xFF00FF},
        {"outside", 0x00FF0000, 120, 3, 0, 0xFF00FF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RasterPixel(c.colour, c.y, c.x), c.result) << c.name;
        EXPECT_EQ(At(3, 4), c.expected) << c.name;
    }
    ClipRect = {0, 0, 2, 2};
    EXPECT_EQ(RasterPixel(kInk, 4, 3), 0) << "outside the ClipRect";
}

TEST_F(RasterTest, RectangleFills) {
    ClipRect = {0, 0, 99, 79};
    // The rectangles stop before right and bottom, the expected fills include them: 10 to 15 fills
    // columns 10 to 14. "cut" is trimmed to the clip at column 0 and row 79. In "huge", right
    // minus left would not fit in 32 bits.
    const struct {
        const char* name;
        ScreenRect rect;
        int result;
        PixelRect filled;
    } cases[] = {
        {"inside", {10, 20, 15, 22}, 1, {10, 20, 14, 21}},
        {"cut", {-10, 70, 5, 300}, 1, {0, 70, 4, 79}},
        {"right equals left", {10, 10, 10, 20}, 0, kEmptyPixelRect},
        {"bottom above top", {10, 20, 20, 10}, 0, kEmptyPixelRect},
        {"outside the clip", {120, 0, 150, 10}, 0, kEmptyPixelRect},
        {"huge", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, {0, 0, 99, 79}},
    };
    for (const auto& c : cases) {
        Clear();
        // The top bit of 0x80ABCDEF does not mean XOR in a fill: the word is stored as it is
        // given.
        EXPECT_EQ(FillScreenRect(0x80ABCDEF, c.rect), c.result) << c.name;
        for (int32_t y = -30; y <= 119; y++)
            for (int32_t x = -40; x <= 159; x++) {
                bool in = x >= c.filled.left && x <= c.filled.right && y >= c.filled.top && y <= c.filled.bottom;
                ASSERT_EQ(At(x, y), in ? 0x80ABCDEFu : 0u) << c.name << " " << x << "," << y;
            }
    }
    Clear();
    ClipRect = {-100, 5, 7, 6};   // reaches past the buffer's left edge
    EXPECT_EQ(FillClipRect(0x777777), 1);
    // The buffer starts at column -40, so 48 columns, -40 to 7, are filled in each of the two
    // rows.
    EXPECT_EQ(CountInk(), size_t(48 * 2));
    EXPECT_EQ(At(-40, 5), 0x777777u);
    EXPECT_EQ(At(7, 6), 0x777777u);
}

// The calls use coordinates that lie in the buffer, so the results of 0 and the empty picture come
// from the lock and not from clipping.
TEST_F(RasterTest, NothingIsDrawnWithoutTheScreenLock) {
    AcquireSpinLock(&ScreenLock, 0);
    EXPECT_EQ(RasterPixel(kInk, 0, 0), 0);
    EXPECT_EQ(RasterThickLine(kInk, 5, 0, 0, 50, 50), 0);
    EXPECT_EQ(FillClipRect(kInk), 0);
    EXPECT_EQ(FillScreenRect(kInk, {0, 0, 10, 10}), 0);
    EXPECT_EQ(CountInk(), 0u);
    ASSERT_EQ(AcquireSpinLock(&ScreenLock, 1000), 0);
}

// ---- Far outside, huge, at the edges: the sanitizers watch every write.

TEST_F(RasterTest, ExtremeLinesStayInsideTheBuffer) {
    ClipRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};   // the buffer still bounds every write
    // The distance from lo to hi is 4294967295, more than a signed 32-bit value holds, so plain
    // int32_t differences would overflow for these lines.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    // The widest pen reaches 2^30 - 1 pixels to each side. From a line at -2^29 that goes well
    // past the buffer, so all of it is covered; from the point at INT32_MAX it ends at 2^30, far
    // short of the buffer, so nothing is drawn.
    const struct {
        const char* name;
        Line line;
        int width;
        int covers;   // 1: every pixel set, 0: none, -1: some
    } cases[] = {
        {"corner to corner of the plane", {"", lo, lo, hi, hi}, 1, -1},
        {"across, widest pen", {"", lo, lo, hi, hi}, INT32_MAX, 1},
        {"flat far above, widest pen", {"", -(1 << 29), lo, -(1 << 29) + 7, hi}, INT32_MAX, 1},
        {"steep far left, widest pen", {"", lo, -(1 << 29), hi, -(1 << 29) + 3}, INT32_MAX, 1},
        {"flat far above, narrow", {"", -(1 << 29), lo, -(1 << 29) + 7, hi}, 9, 0},
        {"horizontal along the top edge", {"", -30, lo, -30, hi}, 0, -1},
        {"vertical along the right edge", {"", lo, 159, hi, 159}, 3, -1},
        {"point at the corner", {"", 119, 159, 119, 159}, 40001, -1},
        {"edges of the range", {"", hi, hi, hi, hi}, INT32_MAX, 0},
        {"nearly horizontal, long", {"", 0, lo, 1, hi}, 2, -1},
    };
    for (const auto& c : cases) {
        Clear();
        RasterThickLine(0x00C0FFEE, c.width, c.line.y1, c.line.x1, c.line.y2, c.line.x2);
        size_t ink = CountInk();
        // For -1 the count is compared with itself and always passes; the check after it then asks
        // for at least one pixel.
        size_t expected = c.covers == 1 ? size_t(200 * 150) : c.covers == 0 ? 0 : ink;
        EXPECT_EQ(ink, expected) << c.name;
        EXPECT_TRUE(c.covers != -1 || ink > 0) << c.name;
    }
}

// ---- The Canvas twins

TEST_F(RasterTest, CanvasTwinsSetTheSamePixels) {
    // A Canvas the size of the buffer, with a border of guard pixels around
    // it that no member may touch.
    const int width = 200, height = 150, border = 3, stride = width + 2 * border;
    std::vector<uint32_t> store(size_t(stride) * (height + 2 * border), 0xDEADBEEF);
    std::vector<uint32_t> guard = store;
    // The pixel pointer skips three guard rows and three guard columns, 3 * 206 + 3 = 621 pixels
    // into the store. The Canvas takes its last row and column instead of its height and width,
    // and its row length in bytes, 206 * 4 = 824.
    Canvas canvas = {0x000000, -1, store.data() + border * stride + border, height - 1, width - 1, stride * 4};
    // Copies 200 pixels from each row and leaves out the guard columns, so the result lines up
    // with a Snapshot of the screen buffer.
    auto canvasPixels = [&] {
        std::vector<uint32_t> out;
        for (int y = 0; y < height; y++)
            out.insert(out.end(), canvas.pixels + y * stride, canvas.pixels + y * stride + width);
        return out;
    };
    auto screenPixels = [&] {
        // The screen at (-40, -30) is the Canvas's (0, 0).
        return Snapshot();
    };
    for (const Line& l : kLines) {
        // This width is the pen and hides the Canvas width of the same name inside the loop;
        // canvasPixels still uses the outer 200.
        for (int width : {0, 2, 5, 12}) {
            CanvasClear(&canvas);
            Clear();
            EXPECT_EQ(CanvasThickLine(&canvas, kInk, width, l.y1 + 30, l.x1 + 40, l.y2 + 30, l.x2 + 40),
                      RasterThickLine(kInk, width, l.y1, l.x1, l.y2, l.x2))
                << l.name;
            ASSERT_EQ(canvasPixels(), screenPixels()) << l.name << " width " << width;
        }
    }
    CanvasClear(&canvas);
    Clear();
    // The two rectangles are the same area, moved by the buffer's origin: the Canvas's -5 to 30 is
    // -45 to -10 on the screen, and 10 to 400 is -20 to 370. Both run past the left and bottom
    // edges and must be cut alike.
    EXPECT_EQ(CanvasFillRect(&canvas, 0x80112233, {-5, 10, 30, 400}), FillScreenRect(0x80112233, {-45, -20, -10, 370}));
    EXPECT_EQ(canvasPixels(), screenPixels());
    // Row 149 and column 199 are the last ones inside; the calls that follow try the first row
    // below and the first column to the left.
    EXPECT_EQ(CanvasSetPixel(&canvas, 0x80FF0000, 149, 199), 1) << "the Canvas stores the word";
    EXPECT_EQ(canvas.pixels[149 * stride + 199], 0x80FF0000u);
    EXPECT_EQ(CanvasSetPixel(&canvas, kInk, 150, 0), 0);
    EXPECT_EQ(CanvasSetPixel(&canvas, kInk, 0, -1), 0);
    canvas.background = 0x00A0B0C0;
    EXPECT_EQ(CanvasClear(&canvas), 1);
    EXPECT_EQ(canvas.pixels[0], 0x00A0B0C0u);
    EXPECT_EQ(canvas.pixels[149 * stride + 199], 0x00A0B0C0u);
    // The guard border is untouched.
    for (int y = 0; y < height + 2 * border; y++)
        for (int x = 0; x < stride; x++)
            if (y < border || y >= height + border || x < border || x >= width + border) {
                ASSERT_EQ(store[size_t(y) * stride + x], guard[size_t(y) * stride + x]) << x << "," << y;
            }

    // With no pixel memory the line and the pixel report 0, while CanvasClear still reports 1.
    Canvas empty = {0, -1, nullptr, 10, 10, 44};
    EXPECT_EQ(CanvasThickLine(&empty, kInk, 3, 0, 0, 5, 5), 0);
    EXPECT_EQ(CanvasSetPixel(&empty, kInk, 1, 1), 0);
    EXPECT_EQ(CanvasClear(&empty), 1);
}

// ---- A golden picture

TEST_F(RasterTest, GoldenLines) {
    // Replaces the 200 x 150 buffer with one of 64 x 64 at the origin. Masked and kWholeBuffer no
    // longer fit it, and the clip is set to the new size before anything is drawn.
    ASSERT_EQ(RebuildBackBuffer({0, 0, 64, 64}), 1);
    ClipRect = {0, 0, 63, 63};
    FillClipRect(0x202020);
    // A fan of eight lines from (4, 60), in steps of a seventh of a quarter turn. The pen grows
    // with the angle: width 0 runs flat to (60, 60) and width 7 straight up to (4, 4).
    for (int i = 0; i < 8; i++) {
        double angle = i * M_PI / 14;
        int32_t x = int32_t(4 + 56 * std::cos(angle)), y = int32_t(60 - 56 * std::sin(angle));
        RasterThickLine(0xE0E060, i, 60, 4, y, x);
    }
    FillScreenRect(0x3050A0, {40, 4, 60, 20});
    RasterThickLine(0x40FFFFFF | (5u << 24), 1, 2, 2, 2, 61);
    // XOR depends on what is already there, so this line has to stay after the fan, the filled
    // rectangle and the dashed line for the picture to match.
    RasterThickLine(XorColour, 0, 0, 63, 63, 30);
    RasterThickLine(0x60C060, 6, 30, 50, 50, 56);
    RasterPixel(0xFF0000, 62, 62);
    EXPECT_TRUE(MatchesGolden("lines", BackBufferPixels, 64, 64, 64));
}

}  // namespace raster_test
