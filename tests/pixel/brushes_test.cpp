// Brush kernels and blends against worked values, the feathered mask's
// spread and cache, and the dabs: feather factors, square rings, restoring
// and cloning, all clipped to the image.
#include "pixel/brushes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/items.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "tests/core/test_items.h"

using namespace testitems;

TEST(BrushKernel, CoverageWeights) {
    struct Case {
        double dx, dy, R, expected;
    };
    const Case cases[] = {
        {0, 0, 1, 0.70556},   // the exact integral: every corner inside
        {1, 0, 1, 0.125},     // corner means
        {1, 1, 1, 0.0625},
        {0, 0, 3, 0.9634},
        {3, 0, 3, 0.0386},
        {-1, -1, 3, 0.5848},  // the square brush's centre and third ring
        {1, 1, 3, 0.5848},
        {2, 2, 3, 0.0640},
        {3, 3, 3, 0},         // all four corners outside
    };
    for (const Case& c : cases) EXPECT_NEAR(DiscCoverageWeight(c.dx, c.dy, c.R), c.expected, 5e-5) << c.dx << "," << c.dy << " R " << c.R;
    EXPECT_EQ(DiscCoverageWeight(0, 0, 0), 0);
}

TEST(BrushKernel, BlendPixelPerType) {
    uint8_t target[16], source[16];
    // (4,8): B 10 and 21 at 0.5 give 16 (15.5 + 0.5 truncated); the fourth byte stays.
    const uint8_t t8[4] = {10, 100, 200, 7}, s8[4] = {21, 0, 255, 9};
    std::memcpy(target, t8, 4), std::memcpy(source, s8, 4);
    BlendPixel(target, source, 4, 8, 0.5);
    EXPECT_EQ(target[0], 16);
    EXPECT_EQ(target[1], 50);
    EXPECT_EQ(target[2], 228);
    EXPECT_EQ(target[3], 7);
    // A palette index is copied at 1 and never blended.
    target[0] = 3, source[0] = 9;
    BlendPixel(target, source, 1, 8, 0.7);
    EXPECT_EQ(target[0], 3);
    BlendPixel(target, source, 1, 8, 1);
    EXPECT_EQ(target[0], 9);
    // (1,32) is signed.
    int32_t a = -100, b = 100;
    std::memcpy(target, &a, 4), std::memcpy(source, &b, 4);
    BlendPixel(target, source, 1, 32, 0.25);
    std::memcpy(&a, target, 4);
    EXPECT_EQ(a, -49);   // -50 + 0.5 truncated toward zero
    // w at or below 0, or NaN: nothing.
    float f = 1, g = 5;
    BlendPixel(reinterpret_cast<uint8_t*>(&f), reinterpret_cast<uint8_t*>(&g), 1, -32, NAN);
    BlendPixel(reinterpret_cast<uint8_t*>(&f), reinterpret_cast<uint8_t*>(&g), 1, -32, 0);
    EXPECT_EQ(f, 1);
}

namespace {

class BrushTest : public DocumentTest {
protected:
    // A PixelArray with a (1,-32) image of zeros, resolution 1, bottom-left at (0, 0).
    Cell* FloatItem(int columns, int rows) {
        Cell* item = AddPixelArray(doc, columns, rows, 0, 0, 0, 1.0);
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
        slot->b = WordOfPtr(NewPixelBuffer(columns, rows, 1, -32));
        return item;
    }
};

float At(const PixelBuffer* b, int column, int row) { return reinterpret_cast<const float*>(b->rowTable[row])[column]; }
void Set(PixelBuffer* b, int column, int row, float v) { reinterpret_cast<float*>(b->rowTable[row])[column] = v; }

}  // namespace

TEST_F(BrushTest, FeatherMaskSpreadsAndIsCached) {
    Cell* item = FloatItem(9, 9);
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotNew);
    ASSERT_NE(mask, nullptr);
    Set(mask, 4, 4, 1);
    mask->featherRadius = 1;
    mask->flags |= kFeatherMaskedPixels;
    PixelBuffer* feathered = BuildFeatherMask(item);
    ASSERT_NE(feathered, nullptr);
    EXPECT_NEAR(At(feathered, 4, 4), 0.4847, 5e-5);
    EXPECT_NEAR(At(feathered, 5, 4), 0.0859, 5e-5);
    EXPECT_NEAR(At(feathered, 3, 3), 0.0429, 5e-5);
    double sum = 0;
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 9; c++) sum += At(feathered, c, r);
    EXPECT_NEAR(sum, 1, 1e-6);
    // Unchanged key: the same buffer, not rebuilt.
    Set(feathered, 0, 0, 0.5);
    EXPECT_EQ(BuildFeatherMask(item), feathered);
    EXPECT_EQ(At(feathered, 0, 0), 0.5f);
    EXPECT_EQ(WeightSource(item), feathered);
    // A new radius rebuilds it.
    mask->featherRadius = 2;
    PixelBuffer* wider = BuildFeatherMask(item);
    ASSERT_NE(wider, nullptr);
    EXPECT_EQ(At(wider, 0, 0), 0);
    EXPECT_LT(At(wider, 4, 4), 0.4847f);
}

TEST_F(BrushTest, DabsFollowFeatherAndShape) {
    struct Case {
        const char* name;
        int radius;
        double feather;
        int column, row;      // a pixel to look at, as an offset from the centre
        float expected;
    };
    const float colour = 100;
    const Case cases[] = {
        {"feather 1: the kernel weight", 3, 1, 3, 0, float(100 * 0.0386)},
        {"feather 0: full wherever the kernel is not 0", 3, 0, 3, 0, 100},
        {"feather 0 leaves the outside corners", 3, 0, 3, 3, 0},
        {"square ring 3", -3, 1, 3, -3, float(100 * 0.0640)},
        {"square centre weighs as the diagonal", -3, 1, 0, 0, float(100 * 0.5848)},
        {"half feather doubles the weight", 3, 0.5, 3, 0, float(100 * 0.0386 * 2)},
        {"radius 0 paints the centre", 0, 1, 0, 0, 100},
        {"radius 0 leaves the neighbour", 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* item = FloatItem(11, 11);
        PaintBrushDab(item, &colour, 5, 5, c.radius, c.feather);
        EXPECT_NEAR(At(GetCurrentImage(item), 5 + c.column, 5 + c.row), c.expected, 0.01);
        EXPECT_EQ(GetCurrentImage(item)->state, kBufferStateChanged);
    }
    // A dab at a corner, far out or with a huge radius writes only inside.
    Cell* item = FloatItem(4, 4);
    PaintBrushDab(item, &colour, 0, 0, 2, 1);
    PaintBrushDab(item, &colour, -1000000, 5, 3, 1);
    PaintBrushDab(item, &colour, 2, 2, -2147483647 - 1, 0);
    EXPECT_EQ(At(GetCurrentImage(item), 3, 3), 100);
    PaintBrushDab(nullptr, &colour, 0, 0, 1, 1);
    PaintBrushDab(item, nullptr, 0, 0, 1, 1);
}

TEST_F(BrushTest, RestoreAndClone) {
    Cell* item = FloatItem(10, 10);
    PixelBuffer* image = GetCurrentImage(item);
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) Set(image, c, r, float(10 * r + c));
    ASSERT_NE(AlternateImageSlot(item, kSlotNew), nullptr);   // the undo copy
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) Set(image, c, r, -1);
    // World (4, 4) is column 4, row 5 from the top.
    RestoreBrushDab(item, 4, 4, 2, 1);
    EXPECT_EQ(At(image, 4, 5), 54);                         // full at the centre
    EXPECT_NEAR(At(image, 5, 5), -1 + 0.75 * (55 + 1), 1e-4);   // 1 - d f, d = 1/4
    EXPECT_EQ(At(image, 6, 5), -1);                          // d = 1 is outside
    RestoreBrushDab(item, 1, 1, 0.4, 1);                     // below half a pixel
    EXPECT_EQ(At(image, 1, 8), -1);
    RestoreBrushDabAtPixel(item, 0, 0, 0, 1);
    EXPECT_EQ(At(image, 0, 0), 0);

    // Cloning from world (1, 1) to (7, 7) at radius 1 and feather 0: every
    // pixel of the 3 x 3 dab has a kernel weight and takes its source pixel
    // fully; a source beyond the image clones nothing.
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) Set(image, c, r, float(10 * r + c));
    CloneBrushDab(nullptr, item, 7, 7, 1, 1, 1, 0);
    EXPECT_EQ(At(image, 7, 2), 81);   // column 1, row 8
    EXPECT_EQ(At(image, 8, 2), 82);
    EXPECT_EQ(At(image, 8, 3), 92);
    EXPECT_EQ(At(image, 9, 2), 29);   // outside the dab
    CloneBrushDab(nullptr, item, 5, 5, 50, 50, 1, 0);
    EXPECT_EQ(At(image, 5, 4), 45);
}
