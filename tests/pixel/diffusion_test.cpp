// The sharpness and saturation filters: the worked saturation example,
// effects of 0, the reuse of a cached luminance diffusion, the radius
// limits, masks that leave everything out, and black pixels.
#include "pixel/diffusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/items.h"
#include "pixel/brushes.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

constexpr int kAllRegions = 0;   // the region curve gives 1 everywhere

class DiffusionTest : public DocumentTest {
protected:
    // A PixelArray whose current image is a (4,-32) picture with B, G, R
    // from the function, and whose alternate image is a copy of it.
    Cell* ColourItem(int columns, int rows, const std::function<void(int, int, float*)>& paint) {
        Cell* item = AddPixelArray(doc, columns, rows, 0, 0, 0, 1.0);
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
        PixelBuffer* image = NewPixelBuffer(columns, rows, 4, -32);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) paint(c, r, reinterpret_cast<float*>(image->rowTable[r]) + 4 * c);
        slot->b = WordOfPtr(image);
        AlternateImageSlot(item, kSlotNew);
        return item;
    }
};

float* Px(Cell* item, int c, int r) { return reinterpret_cast<float*>(GetCurrentImage(item)->rowTable[r]) + 4 * c; }
float* Alt(Cell* item, int c, int r) { return reinterpret_cast<float*>(AlternateImageSlot(item, kSlotOwn)->rowTable[r]) + 4 * c; }

void Pattern(int c, int r, float* p) {
    p[0] = float(100 + 37 * ((c * 7 + r * 3) % 11)), p[1] = float(80 + 23 * ((c + 2 * r) % 7)), p[2] = float(60 + 5 * c + 3 * r);
}

}  // namespace

TEST_F(DiffusionTest, SaturationKeepsTheSumAndLeavesGrey) {
    Cell* item = ColourItem(2, 1, [](int c, int, float* p) {
        if (c == 0) p[0] = 20, p[1] = 50, p[2] = 100;
        else p[0] = p[1] = p[2] = 70;
    });
    AdjustSaturation(item, 0, 1.0, 0, 65535, kAllRegions);   // e = 1 / (1 + 1) = 0.5
    EXPECT_NEAR(Px(item, 0, 0)[0], 12.1429, 1e-3);
    EXPECT_NEAR(Px(item, 0, 0)[1], 48.5714, 1e-3);
    EXPECT_NEAR(Px(item, 0, 0)[2], 109.2857, 1e-3);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(Px(item, 1, 0)[i], 70, 1e-3);
    // Starting again from the alternate image, effect 0 gives it back.
    AdjustSaturation(item, 0, 0, 0, 65535, kAllRegions);
    EXPECT_NEAR(Px(item, 0, 0)[0], 20, 1e-4);
}

TEST_F(DiffusionTest, LuminanceCacheGivesWhatARecomputeGives) {
    Cell* item = ColourItem(24, 20, Pattern);
    DiffuseLuminance(item, 3, 0.2, 0, 400, kAllRegions);
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn)->state, kDiffusedSourceState);
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn)->featherRadius, 3.0f);
    DiffuseLuminance(item, 3, 0.7, 0, 400, kAllRegions);   // cached diffusion, new effect
    std::vector<float> cached;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 24; c++) cached.insert(cached.end(), Px(item, c, r), Px(item, c, r) + 3);
    AlternateImageSlot(item, kSlotOwn)->state = 0;   // forces a new diffusion
    DiffuseLuminance(item, 3, 0.7, 0, 400, kAllRegions);
    size_t i = 0;
    bool changed = false;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 24; c++)
            for (int w = 0; w < 3; w++, i++) {
                EXPECT_FLOAT_EQ(Px(item, c, r)[w], cached[i]);
                changed = changed || std::fabs(Px(item, c, r)[w] - Alt(item, c, r)[w]) > 0.5;
            }
    EXPECT_TRUE(changed);   // sharpening did something
    // The diffusion keeps the total luminance.
    double before = 0, after = 0;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 24; c++) before += Alt(item, c, r)[0] + Alt(item, c, r)[1] + Alt(item, c, r)[2], after += Alt(item, c, r)[3];
    EXPECT_NEAR(after, before, before * 1e-5);
}

// The diffused luminance is what each pixel keeps plus what its neighbours
// send it: checked against the sending written out pixel by pixel, with a
// mask that leaves some pixels out and partly weights others, near every
// edge of a small image.
TEST_F(DiffusionTest, LuminanceDiffusionIsEveryPixelSendingItsShares) {
    const int columns = 17, rows = 13, n = 3;
    Cell* item = ColourItem(columns, rows, Pattern);
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotNew);
    ASSERT_NE(mask, nullptr);
    auto weight = [](int c, int r) { return c % 5 == 0 ? 0.0f : 0.4f + 0.2f * float(r % 3); };
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) reinterpret_cast<float*>(mask->rowTable[r])[c] = weight(c, r);
    DiffuseLuminance(item, n, 0.5, 0, 400, kAllRegions);

    double k[2 * n + 1][2 * n + 1], total = 0;
    for (int dy = -n; dy <= n; dy++)
        for (int dx = -n; dx <= n; dx++) total += k[dy + n][dx + n] = DiscCoverageWeight(dy, dx, n);
    std::vector<double> expected(size_t(rows * columns), 0.0);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const double S = double(Alt(item, c, r)[0]) + Alt(item, c, r)[1] + Alt(item, c, r)[2];
            const double A = weight(c, r) * S;
            double rest = S;
            for (int dy = -n; dy <= n; dy++)
                for (int dx = -n; dx <= n; dx++) {
                    if (r + dy < 0 || r + dy >= rows || c + dx < 0 || c + dx >= columns) continue;
                    const double share = weight(c + dx, r + dy) * k[dy + n][dx + n] / total * A;
                    rest -= share;
                    expected[size_t((r + dy) * columns + c + dx)] += share;
                }
            expected[size_t(r * columns + c)] += rest;
        }
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const double want = expected[size_t(r * columns + c)];
            EXPECT_NEAR(Alt(item, c, r)[3], want, std::fabs(want) * 1e-5) << c << "," << r;
        }
}

TEST_F(DiffusionTest, RadiusLimitsAndEffectZero) {
    struct Case {
        double radius, same;
    };
    for (const Case& c : {Case{0.3, 1}, Case{20, 12}}) {
        SCOPED_TRACE(c.radius);
        Cell* a = ColourItem(30, 30, Pattern);
        Cell* b = ColourItem(30, 30, Pattern);
        DiffuseLuminance(a, c.radius, 0.5, 0, 400, kAllRegions);
        DiffuseLuminance(b, c.same, 0.5, 0, 400, kAllRegions);
        EXPECT_EQ(AlternateImageSlot(a, kSlotOwn)->featherRadius, float(c.radius));
        for (int r = 0; r < 30; r++)
            for (int x = 0; x < 30; x++) EXPECT_EQ(Px(a, x, r)[1], Px(b, x, r)[1]);
    }
    Cell* item = ColourItem(10, 10, [](int c, int r, float* p) { Pattern(c, r, p); if (c == 3) p[1] = -50; });
    DiffuseLuminance(item, 2, 0, 0, 400, kAllRegions);
    EXPECT_NEAR(Px(item, 4, 4)[0], Alt(item, 4, 4)[0], 1e-3);
    DiffuseChrominance(item, 2, 0, 0, 400, kAllRegions);
    EXPECT_NEAR(Px(item, 4, 4)[2], Alt(item, 4, 4)[2], 1e-3);
    EXPECT_EQ(Px(item, 3, 4)[1], 0);   // a negative channel is taken as 0
}

TEST_F(DiffusionTest, MaskedOutAndBlackPixels) {
    // A selection mask of 0 everywhere: no pixel takes part.
    Cell* item = ColourItem(10, 10, Pattern);
    ASSERT_NE(SelectionMaskSlot(item, kSlotNew), nullptr);
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) Px(item, c, r)[0] = -7;   // what the current image held
    DiffuseLuminance(item, 2, 0.8, 0, 400, kAllRegions);
    EXPECT_EQ(Px(item, 5, 5)[0], -7);
    AdjustSaturation(item, 0, 0.8, 0, 400, kAllRegions);
    EXPECT_EQ(Px(item, 5, 5)[0], Alt(item, 5, 5)[0]);

    // A black image: every sum is 0, and every pixel stays black, not NaN.
    Cell* black = ColourItem(8, 8, [](int, int, float* p) { p[0] = p[1] = p[2] = 0; });
    DiffuseLuminance(black, 2, 0.8, 0, 400, kAllRegions);
    DiffuseChrominance(black, 2, 0.8, 0, 400, kAllRegions);
    AdjustSaturation(black, 0, 0.8, 0, 400, kAllRegions);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Px(black, 4, 4)[i], 0);
    DiffuseLuminance(black, 2, -0.8, 0, 400, kAllRegions);
    EXPECT_EQ(Px(black, 4, 4)[0], 0);
}
