// Keystone and pin/barrel resampling: sizes, the plain copy of zero
// amounts, which rows and columns are widened, converted sources, and the
// refusals of degenerate amounts and oversized results.
#include "zodariv/geometric.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Builds float sources whose samples encode their own column, so that a value in the output tells
// which source position it was read from. The tests hand such a buffer, or one numbered by rows,
// to CorrectDistortion with a horizontal amount, a vertical amount and a kind. The result is a
// separate buffer, or null when refused, and the test frees both it and the source.
PixelBuffer* Ramp(int columns, int rows) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, 4, -32);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            for (int k = 0; k < 4; k++) Sample<float>(b, c, r, k) = float(c + 1 + 100 * k);
    return b;
}

TEST(Distortion, SizesAndRefusals) {
    PixelBuffer* source = Ramp(100, 80);
    struct Case {
        const char* name;
        int h, v;
        DistortionKind kind;
        int columns, rows;   // 0: refused
    } cases[] = {
        {"trapezoid 10", 10, 0, kDistortionTrapezoid, 120, 80},
        {"trapezoid -10, 3", -10, 3, kDistortionTrapezoid, 120, 86},
        {"pin/barrel -3, 5", -3, 5, kDistortionPinBarrel, 106, 90},
        {"trapezoid -50: the scale's denominator reaches 0", -50, 0, kDistortionTrapezoid, 0, 0},
        {"trapezoid vertical 40: the same", 0, 40, kDistortionTrapezoid, 0, 0},
        {"beyond the widest image", 16400, 0, kDistortionPinBarrel, 0, 0},
    };
    for (const Case& c : cases) {
        PixelBuffer* out = CorrectDistortion(source, c.h, c.v, c.kind);
        if (c.columns == 0) {
            EXPECT_EQ(out, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(out, nullptr) << c.name;
        EXPECT_EQ(out->columns, c.columns) << c.name;
        EXPECT_EQ(out->rows, c.rows) << c.name;
        FreePixelBuffer(out);
    }
    PixelBuffer* tiny = Ramp(1, 5);
    // A single column is too narrow to interpolate, so it is refused even with zero amounts.
    EXPECT_EQ(CorrectDistortion(tiny, 0, 0, kDistortionTrapezoid), nullptr);
    FreePixelBuffer(tiny);
    FreePixelBuffer(source);
}

TEST(Distortion, ZeroAmountsCopyAllButTheLastColumnAndRow) {
    PixelBuffer* source = Ramp(6, 5);
    for (DistortionKind kind : {kDistortionTrapezoid, kDistortionPinBarrel}) {
        PixelBuffer* out = CorrectDistortion(source, 0, 0, kind);
        ASSERT_NE(out, nullptr);
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 6; c++) {
                // Interpolation needs a next column and a next row, so the last of each stays at
                // zero.
                const bool edge = r == 4 || c == 5;
                EXPECT_EQ(Sample<float>(out, c, r, 2), edge ? 0.0f : Sample<float>(source, c, r, 2)) << c << "," << r;
                // The fourth channel is not carried over, although the source holds values above
                // 300 there.
                EXPECT_EQ(Sample<float>(out, c, r, 3), 0.0f);   // z
            }
        FreePixelBuffer(out);
    }
    FreePixelBuffer(source);
}

TEST(Distortion, TrapezoidWidensTheTopRowAndPinBarrelTheMiddle) {
    PixelBuffer* source = Ramp(100, 100);
    PixelBuffer* out = CorrectDistortion(source, 10, 0, kDistortionTrapezoid);
    ASSERT_NE(out, nullptr);
    // Top row read with scale 1 / 1.4: output column j + 10 reads X = (j - 50) / 1.4 + 50.
    const int j = 90;
    const double X = (j - 50) / 1.4 + 50;
    // The output is 10 columns wider on each side, hence j + 10. X is 40 / 1.4 + 50 = 78.57, and
    // the ramp's values start at 1, so about 79.57 is expected.
    EXPECT_NEAR(Sample<float>(out, j + 10, 0, 0), X + 1, 0.01);
    // Near the bottom almost unscaled: row 98 has u = 0.96 (the last row is never interpolated).
    EXPECT_NEAR(Sample<float>(out, j + 10, 98, 0), (j - 50) / (0.04 * 0.2 + 1) + 50 + 1, 0.01);
    FreePixelBuffer(out);
    // Pin/barrel vertical 5: the middle column is rescaled about the middle
    // row with 1 / 1.1; horizontal 0 leaves the rows alone.
    PixelBuffer* tall = NewPixelBuffer(100, 100, 4, -32);
    // Numbered by rows this time, because the vertical amount moves samples up and down.
    for (int r = 0; r < 100; r++)
        for (int c = 0; c < 100; c++) Sample<float>(tall, c, r, 1) = float(r + 1);
    out = CorrectDistortion(tall, 0, 5, kDistortionPinBarrel);
    ASSERT_NE(out, nullptr);
    const int k = 80;
    // Row 80 reads from 30 / 1.1 + 50 = 77.27, so the sample is about 78.27.
    EXPECT_NEAR(Sample<float>(out, 50, k + 5, 1), (k - 50) / 1.1 + 50 + 1, 0.01);
    // At the outer column the vertical scale is practically 1, so row 80 reads itself.
    EXPECT_NEAR(Sample<float>(out, 0, k + 5, 1), k + 1, 0.05);
    FreePixelBuffer(out);
    FreePixelBuffer(tall);
    FreePixelBuffer(source);
}

TEST(Distortion, OtherTypesAreConvertedAndLeftAlone) {
    PixelBuffer* rgb = NewPixelBuffer(4, 4, 4, 8);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) rgb->rowTable[r][4 * c + 2] = uint8_t(10 * c);
    PixelBuffer* out = CorrectDistortion(rgb, 1, 0, kDistortionTrapezoid);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->channels, 4);
    EXPECT_EQ(out->bits, -32);
    EXPECT_EQ(rgb->rowTable[0][6], 10);   // the source unchanged
    FreePixelBuffer(out);
    FreePixelBuffer(rgb);
}

}  // namespace
