// PixelBuffers: pixel types and refused sizes, the packing of rows into
// blocks, release after a refused block, header copies, histogram binning and
// the band-weight curve.
#include "core/pixelbuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

// Each bin starts at -7, a number no count can be, so a bin that a call leaves unwritten shows up
// in a comparison or a total, and a refused call can be seen to have kept its hands off the array.
struct Histograms {
    std::vector<int32_t> grey = std::vector<int32_t>(kHistogramBins, -7);
    std::vector<int32_t> red = std::vector<int32_t>(kHistogramBins, -7);
    std::vector<int32_t> green = std::vector<int32_t>(kHistogramBins, -7);
    std::vector<int32_t> blue = std::vector<int32_t>(kHistogramBins, -7);
};

// Bins left at -7 pull the sum down: with six samples counted and one bin unwritten the answer is
// -1 instead of 6.
long long Total(const std::vector<int32_t>& histogram) {
    long long sum = 0;
    for (int32_t count : histogram) sum += count;
    return sum;
}

// Writes one sample of a grey image from a double, in the image's own type.
void SetGreySample(PixelBuffer* b, int row, int column, double v) {
    // The row pointer counts bytes, so each case casts it before indexing: column 2 is byte 4 of a
    // 16-bit row and byte 8 of a 32-bit one. The value must fit the integer type, because
    // converting an out-of-range double to an integer is undefined.
    uint8_t* at = b->rowTable[row];
    switch (b->bits) {
    case 16: reinterpret_cast<uint16_t*>(at)[column] = uint16_t(v); break;
    case -16: reinterpret_cast<int16_t*>(at)[column] = int16_t(v); break;
    case 32: reinterpret_cast<int32_t*>(at)[column] = int32_t(v); break;
    case -32: reinterpret_cast<float*>(at)[column] = float(v); break;
    // FAIL returns from this helper alone, which has to be void for that; the calling test is
    // marked as failed but runs on.
    default: FAIL() << "not a grey type with a histogram";
    }
}

}  // namespace

TEST(PixelBuffer, EachPixelTypeIsMadeZeroedWithItsDefaults) {
    // The expected upper display level is 255 for the 8-bit types and 65535 for the others, signed
    // and float ones included.
    struct Case { const char* name; int channels, bits, pixelBytes; float high; };
    const Case cases[] = {
        {"palette", 1, 8, 1, 255.0f},       {"unsigned 16", 1, 16, 2, 65535.0f},
        {"signed 16", 1, -16, 2, 65535.0f}, {"signed 32", 1, 32, 4, 65535.0f},
        {"float grey", 1, -32, 4, 65535.0f}, {"colour", 4, 8, 4, 255.0f},
        {"float colour", 4, -32, 16, 65535.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is the channels times the bytes of one sample, with the sign of the bits
        // ignored: 4 channels of -32 bits give 4 * 4 = 16.
        EXPECT_EQ(PixelBytes(c.channels, c.bits), c.pixelBytes);
        PixelBuffer* b = NewPixelBuffer(37, 5, c.channels, c.bits);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->channels, c.channels);
        EXPECT_EQ(b->bits, c.bits);
        EXPECT_EQ(b->columns, 37);
        EXPECT_EQ(b->rows, 5);
        // Rows carry no padding. The odd width shows it: 37 palette pixels take 37 bytes, where
        // rounding up to a multiple of four would give 40.
        EXPECT_EQ(b->rowBytes, 37 * c.pixelBytes);
        EXPECT_EQ(b->state, kBufferStateNew);
        EXPECT_EQ(b->anchorCode, 0);
        // The exact comparison holds because the default is kept in full double precision; 0.01
        // passed through a float would differ.
        EXPECT_EQ(b->resolution, 0.01);
        EXPECT_EQ(b->x, 0.0);
        EXPECT_EQ(b->flags, 0u);
        EXPECT_EQ(b->instrument[0], 0);
        EXPECT_EQ(b->featherRadius, 0.0f);
        for (const DisplayLevels& l : b->levels) {
            EXPECT_EQ(l.gamma, 0.0f);
            EXPECT_EQ(l.low, 0.0f);
            EXPECT_EQ(l.high, c.high);
        }
        for (uint32_t colour : b->palette) ASSERT_EQ(colour, 0u);
        // ASSERT stops at the first stray byte; with EXPECT a float colour image could report 592
        // * 5 = 2960 of them.
        for (int r = 0; r < b->rows; r++)
            for (int i = 0; i < b->rowBytes; i++) ASSERT_EQ(b->rowTable[r][i], 0) << "row " << r;
        EXPECT_EQ(FreePixelBuffer(b), 1);
    }
}

TEST(PixelBuffer, RefusesUnknownTypesAndSizesBeforeAllocating) {
    // Each case breaks one rule: a pairing of channels and bits that does not exist, a side below
    // 1, or a side above the limit. Sixteen bits, for example, exist for one channel but not for
    // four.
    struct Case { const char* name; int columns, rows, channels, bits; };
    const Case cases[] = {
        {"three channels", 10, 10, 3, 8},     {"24 bits", 10, 10, 1, 24},
        {"unsigned colour 16", 10, 10, 4, 16}, {"signed 8", 10, 10, 1, -8},
        {"float colour 32", 10, 10, 4, 32},    {"no columns", 0, 10, 1, 8},
        {"no rows", 10, 0, 1, 8},              {"negative columns", -5, 10, 1, 8},
        {"columns over 16 bits", 32768, 1, 1, 8}, {"rows over 16 bits", 1, 32768, 1, 8},
        {"columns far over", 1 << 20, 1, 4, -32},
    };
    // With the next block refused, a request that got as far as allocating
    // would use up the refusal; the request after it shows it did not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailPixelBlockForTest(1);
        EXPECT_EQ(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits), nullptr);
        // A null from the call before could also come from the armed refusal. This request is
        // valid and needs a block, so it must run into a refusal that is still pending; if it
        // succeeds, the bad request had already reached the allocation.
        EXPECT_EQ(NewPixelBuffer(1, 1, 1, 8), nullptr) << "the refusal was not used up";
        // Disarms the refusal so that it cannot spill into the next case or the valid requests
        // after the loop.
        FailPixelBlockForTest(0);
    }
    EXPECT_EQ(PixelBytes(2, 8), 0);

    // A side equal to the limit is still accepted, across or down, while 32768 was refused above.
    PixelBuffer* widest = NewPixelBuffer(kPixelSizeLimit, 1, 4, -32);
    PixelBuffer* tallest = NewPixelBuffer(1, kPixelSizeLimit, 1, 8);
    EXPECT_NE(widest, nullptr);
    EXPECT_NE(tallest, nullptr);
    FreePixelBuffer(widest);
    FreePixelBuffer(tallest);
    EXPECT_EQ(FreePixelBuffer(nullptr), 0);
}

TEST(PixelBuffer, RowsArePackedIntoBlocksWithoutStraddling) {
    // A float colour row of 4000 pixels takes 64,000 bytes. The first block shares its space with
    // the header and holds 130 rows, each later one 131. The other 3870 rows need 30 blocks, as 29
    // would hold 3799, which makes 31 in all.
    struct Case { const char* name; int columns, rows, channels, bits, firstBlockRows, rowsPerBlock, blocks; };
    const Case cases[] = {
        {"small 16-bit image", 100, 100, 1, 16, 100, 41943, 1},
        {"4000 x 4000 float colour", 4000, 4000, 4, -32, 130, 131, 31},
        {"widest rows", 32767, 40, 4, -32, 15, 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* b = NewPixelBuffer(c.columns, c.rows, c.channels, c.bits);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->firstBlockRows, c.firstBlockRows);
        EXPECT_EQ(b->rowsPerBlock, c.rowsPerBlock);

        // Rows of one block follow each other without gaps; a new block starts
        // exactly where the packing says. Filling every row whole lets the
        // sanitizer catch a row that runs past its block, and the marks read
        // back catch rows that overlap.
        int blocks = 1;
        // The header lies at the start of the first block, so the room for the first rows is
        // measured from the buffer itself and not from row 0.
        const uint8_t* blockStart = reinterpret_cast<const uint8_t*>(b);
        for (int r = 0; r < b->rows; r++) {
            // With 130 rows in the first block and 131 in the others, new blocks start at rows
            // 130, 261, 392 and so on. Row 0 does not count as a start, which is why the block
            // count begins at 1.
            bool starts = r >= b->firstBlockRows && (r - b->firstBlockRows) % b->rowsPerBlock == 0;
            if (starts) {
                blocks++;
                // Separate blocks may lie anywhere in memory, so the new start is taken from the
                // row table and the rows behind it are measured against it.
                blockStart = b->rowTable[r];
            } else if (r > 0) {
                ASSERT_EQ(b->rowTable[r], b->rowTable[r - 1] + b->rowBytes) << "row " << r;
            }
            // The bound is checked before the fill, so a bad row pointer ends the test instead of
            // being written through.
            ASSERT_LE(b->rowTable[r] + b->rowBytes, blockStart + kPixelBlockBytes) << "row " << r;
            // The mark is the row number modulo 256, so row 300 is filled with 44 and neighbouring
            // rows differ.
            std::memset(b->rowTable[r], r & 255, b->rowBytes);
        }
        EXPECT_EQ(blocks, c.blocks);
        // The marks are read in a second pass, once all rows are filled, because a later row that
        // overlaps an earlier one spoils its mark only when it is written.
        for (int r = 0; r < b->rows; r++) {
            ASSERT_EQ(b->rowTable[r][0], r & 255) << "row " << r;
            ASSERT_EQ(b->rowTable[r][b->rowBytes - 1], r & 255) << "row " << r;
        }
        EXPECT_EQ(FreePixelBuffer(b), 1);
    }
}

// The leak checker of the sanitizer build fails the test when a refused
// creation keeps any block.
TEST(PixelBuffer, RefusedBlockFreesEverythingTaken) {
    // Blocks are counted from 1. Refusing block 17 leaves 16 to give back, while refusing the
    // first leaves none; 31 is the last block of this image according to the packing test.
    struct Case { const char* name; int refusedBlock; };
    const Case cases[] = {{"first block", 1}, {"second block", 2}, {"a middle block", 17}, {"last block", 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailPixelBlockForTest(c.refusedBlock);
        EXPECT_EQ(NewPixelBuffer(4000, 4000, 4, -32), nullptr);
        FailPixelBlockForTest(0);
    }
    // Success here and the failure at 31 above together pin the number of blocks requested to
    // exactly 31.
    FailPixelBlockForTest(32);  // one more than the image needs
    PixelBuffer* b = NewPixelBuffer(4000, 4000, 4, -32);
    // The refusal was not reached and is still pending, so it has to be withdrawn before anything
    // else allocates.
    FailPixelBlockForTest(0);
    ASSERT_NE(b, nullptr);
    FreePixelBuffer(b);
}

TEST(PixelBuffer, HeaderCopyKeepsTheShapeAndRowsOfTheTarget) {
    // The two buffers differ in channels, bits, columns and rows, so a shape field copied by
    // mistake cannot go unnoticed.
    PixelBuffer* from = NewPixelBuffer(20, 30, 1, 16);
    PixelBuffer* to = NewPixelBuffer(5, 6, 4, -32);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    from->anchorCode = kAnchorCentreX | kAnchorTop;
    from->state = kBufferStateChanged;
    from->resolution = 0.5;
    from->referenceY = 12.25;
    std::strcpy(from->telescope, "Refractor");
    from->levels[kLevelsRed].low = 3.0f;
    // The last palette entry is used because a copy that stops short of the end would miss it.
    from->palette[255] = 0xFF8000;
    // The target must keep its own row table. Taking over the source's pointer would make both
    // buffers use the same rows and lose the way to the target's own.
    uint8_t** rows = to->rowTable;

    EXPECT_EQ(CopyPixelHeader(to, from), 1);
    EXPECT_EQ(to->anchorCode, kAnchorCentreX | kAnchorTop);
    EXPECT_EQ(to->state, kBufferStateChanged);
    EXPECT_EQ(to->resolution, 0.5);
    EXPECT_EQ(to->referenceY, 12.25);
    EXPECT_STREQ(to->telescope, "Refractor");
    EXPECT_EQ(to->levels[kLevelsRed].low, 3.0f);
    EXPECT_EQ(to->palette[255], 0xFF8000u);
    EXPECT_EQ(to->channels, 4);
    EXPECT_EQ(to->bits, -32);
    EXPECT_EQ(to->columns, 5);
    EXPECT_EQ(to->rows, 6);
    EXPECT_EQ(to->rowTable, rows);
    // Still 5 pixels of 16 bytes; the source has 20 * 2 = 40.
    EXPECT_EQ(to->rowBytes, 80);
    EXPECT_EQ(CopyPixelHeader(nullptr, from), 0);
    EXPECT_EQ(CopyPixelHeader(to, nullptr), 0);
    FreePixelBuffer(from);
    FreePixelBuffer(to);
}

TEST(Histogram, GreySamplesFallIntoTheirBins) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The expected bins follow (value + 65536) / 8, rounded down and held within 0 to 16383: 8
    // gives 65544 / 8 = 8193, and -1 gives 65535 / 8 = 8191. Floats are first rounded to a whole
    // number, ties to even, so 7.5 becomes 8 and 6.5 becomes 6.
    struct Case { const char* name; int bits; double value; int bin; };
    const Case cases[] = {
        {"unsigned 0", 16, 0, 8192},              {"unsigned 65535", 16, 65535, 16383},
        {"unsigned 8 starts a bin", 16, 8, 8193},  {"signed -32768", -16, -32768, 4096},
        {"signed 32767", -16, 32767, 12287},      {"signed -1", -16, -1, 8191},
        {"32-bit -65536", 32, -65536, 0},         {"32-bit -65528", 32, -65528, 1},
        {"32-bit below range", 32, -70000, 0},    {"32-bit 65535", 32, 65535, 16383},
        {"32-bit largest", 32, 2147483647.0, 16383}, {"32-bit smallest", 32, -2147483648.0, 0},
        {"float 70000", -32, 70000, 16383},       {"float -70000", -32, -70000, 0},
        {"float 2.5 rounds", -32, 2.5, 8192},     {"float 7.5 ties to even", -32, 7.5, 8193},
        {"float 6.5 ties to even", -32, 6.5, 8192}, {"float -0.6", -32, -0.6, 8191},
        {"float just below top", -32, 65535.6, 16383}, {"float -65536.4", -32, -65536.4, 0},
        {"float huge", -32, 3e38, 16383},         {"float infinity", -32, inf, 16383},
        {"float minus infinity", -32, -inf, 0},   {"float NaN", -32, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* b = NewPixelBuffer(3, 2, 1, c.bits);
        ASSERT_NE(b, nullptr);
        // The sample goes into the last column of the last row, so a loop that ends one short in
        // either direction misses it.
        SetGreySample(b, 1, 2, c.value);
        Histograms h;
        ASSERT_EQ(ComputeHistogram(b, h.grey.data()), 1);
        // The other five pixels stay 0 and fall into bin 8192. A sample that lands there too makes
        // six; any other bin holds just the one.
        EXPECT_EQ(h.grey[c.bin], c.bin == 8192 ? 6 : 1);
        EXPECT_EQ(Total(h.grey), 6);

        // A grey image gives its colour histograms as copies.
        Histograms all;
        ASSERT_EQ(ComputeColourHistograms(b, all.grey.data(), all.red.data(), all.green.data(), all.blue.data()), 1);
        EXPECT_EQ(all.grey, h.grey);
        EXPECT_EQ(all.red, h.grey);
        EXPECT_EQ(all.green, h.grey);
        EXPECT_EQ(all.blue, h.grey);
        FreePixelBuffer(b);
    }
}

TEST(Histogram, EveryRowOfAManyBlockImageCounts) {
    // 2000-byte rows, 4194 to a block: three blocks.
    PixelBuffer* b = NewPixelBuffer(1000, 9000, 1, 16);
    ASSERT_NE(b, nullptr);
    for (int r = 0; r < b->rows; r++)
        for (int c = 0; c < b->columns; c++) SetGreySample(b, r, c, r);
    Histograms h;
    ASSERT_EQ(ComputeHistogram(b, h.grey.data()), 1);
    for (int bin = 0; bin < kHistogramBins; bin++) {
        // Row r holds the value r, so eight neighbouring rows of 1000 pixels share a bin and give
        // 8000. As 9000 / 8 is exactly 1125, the bins 8192 to 9316 are all full and none is partly
        // filled.
        int expected = bin >= 8192 && bin < 8192 + 9000 / 8 ? 8 * 1000 : 0;
        ASSERT_EQ(h.grey[bin], expected) << "bin " << bin;
    }
    FreePixelBuffer(b);
}

TEST(Histogram, FloatColourCountsEachPixelAtTheMeanOfBGR) {
    // Each colour is clamped before the mean is taken. With 1e9, -1e9 and 0 the distances from
    // -65536 are 131071, 0 and 65536; their mean of about 65535.67 lies in bin 8191, whereas the
    // plain mean of 0 would give 8192.
    struct Case { const char* name; float b, g, r; int grey, blue, green, red; };
    const Case cases[] = {
        {"black", 0, 0, 0, 8192, 8192, 8192, 8192},
        {"mixed", 800, -800, 240, 8202, 8292, 8092, 8222},
        {"clamped each way", 1e9f, -1e9f, 0, 8191, 16383, 0, 8192},
        {"NaN counts as the bottom", std::nanf(""), 65535, 65535, 10922, 0, 16383, 16383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* b = NewPixelBuffer(1, 1, 4, -32);
        ASSERT_NE(b, nullptr);
        // The samples of a pixel lie in the order blue, green, red, z.
        float* pixel = reinterpret_cast<float*>(b->rowTable[0]);
        pixel[0] = c.b;
        pixel[1] = c.g;
        pixel[2] = c.r;
        pixel[3] = 1e6f;  // z is not a colour
        Histograms one;
        ASSERT_EQ(ComputeHistogram(b, one.grey.data()), 1);
        EXPECT_EQ(one.grey[c.grey], 1);
        EXPECT_EQ(Total(one.grey), 1);

        Histograms h;
        ASSERT_EQ(ComputeColourHistograms(b, h.grey.data(), h.red.data(), h.green.data(), h.blue.data()), 1);
        EXPECT_EQ(h.grey, one.grey);
        EXPECT_EQ(h.blue[c.blue], 1);
        EXPECT_EQ(h.green[c.green], 1);
        EXPECT_EQ(h.red[c.red], 1);
        // One pixel adds one count to each colour, so three in all; a stray count or an unwritten
        // bin changes the sum.
        EXPECT_EQ(Total(h.blue) + Total(h.green) + Total(h.red), 3);
        FreePixelBuffer(b);
    }
}

TEST(Histogram, EightBitTypesAndMissingArguments) {
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        PixelBuffer* b = NewPixelBuffer(4, 4, channels, 8);
        ASSERT_NE(b, nullptr);
        // Pixels that are not zero show that the empty histograms come from the type and not from
        // a blank image.
        std::memset(b->rowTable[2], 200, b->rowBytes);
        Histograms h;
        EXPECT_EQ(ComputeHistogram(b, h.grey.data()), 1);
        // An 8-bit image is accepted and the array is cleared whole, but no pixel is counted.
        EXPECT_EQ(h.grey, std::vector<int32_t>(kHistogramBins, 0));
        Histograms all;
        EXPECT_EQ(ComputeColourHistograms(b, all.grey.data(), all.red.data(), all.green.data(), all.blue.data()), 1);
        for (const auto* one : {&all.grey, &all.red, &all.green, &all.blue})
            EXPECT_EQ(*one, std::vector<int32_t>(kHistogramBins, 0));
        FreePixelBuffer(b);
    }

    // This type does have a histogram, so the zeros answered below can come only from the missing
    // argument.
    PixelBuffer* b = NewPixelBuffer(4, 4, 1, 16);
    Histograms h;
    EXPECT_EQ(ComputeHistogram(nullptr, h.grey.data()), 0);
    EXPECT_EQ(ComputeHistogram(b, nullptr), 0);
    EXPECT_EQ(ComputeColourHistograms(nullptr, h.grey.data(), h.red.data(), h.green.data(), h.blue.data()), 0);
    // One missing target is enough to refuse the whole call, and the check comes before the grey
    // array is touched.
    EXPECT_EQ(ComputeColourHistograms(b, h.grey.data(), nullptr, h.green.data(), h.blue.data()), 0);
    EXPECT_EQ(h.grey[0], -7) << "a refused call writes nothing";
    FreePixelBuffer(b);
}

TEST(BandWeightCurve, ModesFollowTheirQuadraticSteps) {
    // lo 0.25 and hi 0.75: low bin 4096, high 12288, middle 8192, quarter 2048.
    struct Case { const char* name; int mode, bin; float weight; };
    const Case cases[] = {
        {"low: kept below lo", 1, 0, 1},       {"low: at lo", 1, 4096, 1},
        {"low: a quarter in", 1, 5120, 0.875f}, {"low: half way", 1, 6144, 0.5f},
        {"low: three quarters", 1, 7168, 0.125f}, {"low: at middle", 1, 8192, 0},
        {"low: above", 1, 16383, 0},
        {"band: at lo", 2, 4096, 0},           {"band: rising", 2, 6144, 0.5f},
        {"band: middle", 2, 8192, 1},          {"band: falling", 2, 10240, 0.5f},
        {"band: at hi", 2, 12288, 0},          {"band: below", 2, 100, 0},
        {"high: at middle", 3, 8192, 0},       {"high: rising", 3, 10240, 0.5f},
        {"high: at hi", 3, 12288, 1},          {"high: top", 3, 16383, 1},
        {"inverted band middle", -2, 8192, 0}, {"inverted band outside", -2, 1000, 1},
        {"inverted low", -1, 7168, 0.875f},    {"any other mode", 7, 5000, 1},
        {"no mode", 0, 12000, 1},
    };
    std::vector<float> w(kHistogramBins);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildBandWeightCurve(0.25, 0.75, c.mode, w.data());
        EXPECT_NEAR(w[c.bin], c.weight, 1e-6);
    }
}

TEST(BandWeightCurve, DegenerateBandsStayBetweenZeroAndOne) {
    // An empty band has slopes of no width, and levels outside 0 to 1 would point beyond the array
    // if used as they are. The lowest int has no positive counterpart, so its sign cannot simply
    // be turned; it is written as a subtraction because 2147483648 does not fit an int.
    struct Case { const char* name; double lo, hi; int mode; };
    const Case cases[] = {
        {"empty band", 0.5, 0.5, 2},         {"reversed band", 0.8, 0.2, 1},
        {"levels out of range", -3, 9, 3},   {"everything", 0, 1, -2},
        {"lowest mode number", 0.1, 0.9, -2147483647 - 1},
    };
    std::vector<float> w(kHistogramBins);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildBandWeightCurve(c.lo, c.hi, c.mode, w.data());
        // Both comparisons are false for NaN, so a division of zero by zero in the curve fails
        // here too.
        for (int i = 0; i < kHistogramBins; i++) ASSERT_TRUE(w[i] >= 0 && w[i] <= 1) << "bin " << i;
    }
}
