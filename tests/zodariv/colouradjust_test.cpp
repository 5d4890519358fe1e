// The Colors tab's adjustments: the channel curve's worked values, 8-bit
// clamping against float freedom, hue turns, saturation and lightness
// extremes, no accumulation, the selection weighting and the palette.
#include "zodariv/colouradjust.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

class ColourAdjustTest : public testitems::DocumentTest {
protected:
    // A (4,8) image of one pixel B, G, R.
    Cell* OnePixel(uint8_t b, uint8_t g, uint8_t r) {
        PixelBuffer* image = NewPixelBuffer(1, 1, 4, 8);
        image->rowTable[0][0] = b, image->rowTable[0][1] = g, image->rowTable[0][2] = r, image->rowTable[0][3] = 77;
        return ArrayWith(doc, image);
    }
    static const uint8_t* Px(Cell* item) { return GetCurrentImage(item)->rowTable[0]; }
};

TEST_F(ColourAdjustTest, OffsetAndScaleOnBytes) {
    struct Case {
        const char* name;
        double offset, scale;
        int expected;   // red from 200
    } cases[] = {
        {"offset +0.5", 0.5, 0, 255},
        {"offset -0.5", -0.5, 0, 72},
        {"scale 0.99", 0, 0.99, 255},
        {"scale -1 then offset", 0.25, -1, 63},
        {"clamped offset", -3, 0, 0},
    };
    for (const Case& c : cases) {
        Cell* item = OnePixel(10, 20, 200);
        AdjustRgbOffsetScale(item, c.offset, 0, 0, c.scale, 0, 0);
        EXPECT_EQ(Px(item)[2], c.expected) << c.name;
        EXPECT_EQ(Px(item)[0], 10) << c.name;
        EXPECT_EQ(Px(item)[3], 77) << c.name;   // the fourth byte stays
    }
    // Twice the same value gives the same image: each call starts from the alternate.
    Cell* item = OnePixel(10, 20, 200);
    AdjustRgbOffsetScale(item, -0.5, 0, 0, 0, 0, 0);
    AdjustRgbOffsetScale(item, -0.5, 0, 0, 0, 0, 0);
    EXPECT_EQ(Px(item)[2], 72);
    // Grey images are left alone.
    PixelBuffer* grey = NewPixelBuffer(1, 1, 1, 16);
    Sample<uint16_t>(grey, 0, 0) = 500;
    Cell* greyItem = ArrayWith(doc, grey);
    AdjustRgbOffsetScale(greyItem, 0.5, 0.5, 0.5, 0, 0, 0);
    EXPECT_EQ(Sample<uint16_t>(GetCurrentImage(greyItem), 0, 0), 500);
}

TEST_F(ColourAdjustTest, FloatChannelsUseTheLevelsAndAreNotClamped) {
    PixelBuffer* image = NewPixelBuffer(1, 1, 4, -32);
    for (int k = 0; k < 3; k++) image->levels[kLevelsBlue + k] = {1, 100, 1100};
    Sample<float>(image, 0, 0, 2) = 600;   // red n = 0.5
    Cell* item = ArrayWith(doc, image);
    AdjustRgbOffsetScale(item, 0.75, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(Sample<float>(GetCurrentImage(item), 0, 0, 2), 1350);   // 1.25 of the span, above high
}

TEST_F(ColourAdjustTest, HueTurnsSaturationAndLightness) {
    auto adjusted = [&](double h, double s, double l) {
        Cell* item = OnePixel(40, 80, 200);
        AdjustHueSatLightness(item, h, s, l);
        const uint8_t* p = Px(item);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(adjusted(1.25, 0, 0), adjusted(0.25, 0, 0));
    EXPECT_EQ(adjusted(-1.5, 0, 0), adjusted(-0.5, 0, 0));
    EXPECT_NE(adjusted(0.25, 0, 0), adjusted(0, 0, 0));
    const std::vector<int> same = adjusted(0, 0, 0), source = {40, 80, 200};   // truncation may lose one
    for (int k = 0; k < 3; k++) EXPECT_NEAR(same[k], source[k], 1) << k;
    const std::vector<int> grey = adjusted(0, -1, 0);
    EXPECT_EQ(grey[0], grey[2]);   // saturation -1: grey
    EXPECT_EQ(grey[1], grey[2]);
    const std::vector<int> full = adjusted(0, 1, 0);
    EXPECT_EQ(*std::min_element(full.begin(), full.end()), 0);   // saturation 1: fully saturated
    EXPECT_EQ(adjusted(0, 0, 1)[2], 255);                        // lightness 1: full value
}

TEST_F(ColourAdjustTest, TheSelectionWeighsAndAPaletteChangesItsEntries) {
    PixelBuffer* image = NewPixelBuffer(3, 1, 4, 8);
    for (int c = 0; c < 3; c++) image->rowTable[0][4 * c + 2] = 200;
    Cell* item = ArrayWith(doc, image);
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotNew);
    Sample<float>(mask, 1, 0) = 1, Sample<float>(mask, 2, 0) = 0.5f;
    AdjustRgbOffsetScale(item, -0.5, 0, 0, 0, 0, 0);
    const uint8_t* row = GetCurrentImage(item)->rowTable[0];
    EXPECT_EQ(row[2], 200);              // outside the selection
    EXPECT_EQ(row[6], 72);
    EXPECT_EQ(row[10], 136);             // half way: (200/255 - 0.25) * 255 = 136.x
    // Palette: entries change, indices stay.
    PixelBuffer* pal = NewPixelBuffer(1, 1, 1, 8);
    pal->palette[3] = 0xC80A14;   // red 200, green 10, blue 20
    pal->rowTable[0][0] = 3;
    Cell* palItem = ArrayWith(doc, pal);
    AdjustRgbOffsetScale(palItem, -0.5, 0, 0, 0, 0, 0);
    EXPECT_EQ(GetCurrentImage(palItem)->palette[3], 0x480A14u);
    EXPECT_EQ(GetCurrentImage(palItem)->rowTable[0][0], 3);
}

}  // namespace

namespace {

TEST(Lrgb, SplitThenCombineGivesTheColoursBack) {
    PixelBuffer* rgb = NewPixelBuffer(2, 1, 4, 8);
    const uint8_t px[8] = {10, 20, 31, 99, 200, 100, 0, 5};
    std::memcpy(rgb->rowTable[0], px, 8);
    PixelBuffer* parts[4];
    ASSERT_EQ(SplitLrgbBuffers(rgb, parts), 1);
    const int expected[4] = {20, 31, 20, 10};   // L, R, G, B of the first pixel
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(parts[i]->channels, 1);
        EXPECT_EQ(parts[i]->state, kBufferStateNew);
        EXPECT_EQ(parts[i]->rowTable[0][0], expected[i]) << i;
    }
    EXPECT_EQ(parts[1]->palette[7], 0x070000u);   // the red ramp
    LrgbFrames frames{parts[1], parts[2], parts[3], nullptr, nullptr};
    PixelBuffer* back = CombineLrgbBuffers(frames);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels, 4);
    const uint8_t* b = back->rowTable[0];
    EXPECT_EQ(std::vector<int>(b, b + 8), (std::vector<int>{10, 20, 31, 0, 200, 100, 0, 0}));   // fourth byte 0
    for (PixelBuffer* p : parts) FreePixelBuffer(p);
    FreePixelBuffer(back);
    FreePixelBuffer(rgb);
}

TEST(Lrgb, FramesColourFillAndRefusals) {
    auto grey = [](float v, int columns = 1) {
        PixelBuffer* b = NewPixelBuffer(columns, 1, 1, -32);
        for (int c = 0; c < columns; c++) reinterpret_cast<float*>(b->rowTable[0])[c] = v;
        return b;
    };
    PixelBuffer* colour = NewPixelBuffer(1, 1, 4, -32);
    float* cp = reinterpret_cast<float*>(colour->rowTable[0]);
    cp[0] = 1, cp[1] = 2, cp[2] = 3;
    PixelBuffer *r = grey(30), *g = grey(20), *l = grey(7), *wide = grey(50, 2);
    // Red and green frames with a colour image: blue from the colour image.
    PixelBuffer* out = CombineLrgbBuffers(LrgbFrames{r, g, nullptr, nullptr, colour});
    const float* o = reinterpret_cast<const float*>(out->rowTable[0]);
    EXPECT_EQ(std::vector<float>(o, o + 3), (std::vector<float>{1, 20, 30}));
    FreePixelBuffer(out);
    // Luminance alone sets all three; a frame of another size is dropped.
    out = CombineLrgbBuffers(LrgbFrames{wide, nullptr, nullptr, l, nullptr});
    o = reinterpret_cast<const float*>(out->rowTable[0]);
    EXPECT_EQ(std::vector<float>(o, o + 3), (std::vector<float>{7, 7, 7}));
    FreePixelBuffer(out);
    // 16-bit integer frames: no colour type holds them.
    PixelBuffer* g16 = NewPixelBuffer(1, 1, 1, 16);
    EXPECT_EQ(CombineLrgbBuffers(LrgbFrames{g16, g16, g16, nullptr, nullptr}), nullptr);
    EXPECT_EQ(CombineLrgbBuffers(LrgbFrames{}), nullptr);
    PixelBuffer* parts[4];
    EXPECT_EQ(SplitLrgbBuffers(g16, parts), 0);
    for (PixelBuffer* p : {colour, r, g, l, wide, g16}) FreePixelBuffer(p);
}

}  // namespace
