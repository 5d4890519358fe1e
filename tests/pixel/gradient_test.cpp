// Corner gradients taken out of float images, boxes clipped to narrow
// images, and the centroid of the bright part of an image.
#include "pixel/gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace gradient_test {

PixelBuffer* Grey(int columns, int rows, double (*value)(int, int)) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, 1, -32);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) reinterpret_cast<float*>(b->rowTable[r])[c] = float(value(c, r));
    return b;
}

float At(const PixelBuffer* b, int c, int r) { return reinterpret_cast<const float*>(b->rowTable[r])[c]; }


TEST(RemoveGradient, TakesOutAPlaneThroughTheCorners) {
    // 1000 x 1000: box side 38, threshold 144. A slope of 0.5 per column
    // and 0.25 per row: the corner levels differ by about the slope times
    // the distance between the boxes, and the plane goes, leaving the
    // centre where it was.
    PixelBuffer* b = Grey(1000, 1000, [](int c, int r) { return 1000 + 0.5 * c + 0.25 * r; });
    const float centre = At(b, 500, 500);
    RemoveGradient(b);
    EXPECT_NEAR(At(b, 500, 500), centre, 1e-3);
    // What is left is flat to within the corner boxes' 10 % points.
    EXPECT_NEAR(At(b, 0, 0), centre, 20);
    EXPECT_NEAR(At(b, 999, 999), centre, 20);
    EXPECT_NEAR(At(b, 999, 0) - At(b, 0, 0), 0, 20);   // before: 499.5
    EXPECT_NEAR(At(b, 0, 999) - At(b, 0, 0), 0, 20);   // before: 249.75
    FreePixelBuffer(b);

    PixelBuffer* flat = Grey(100, 100, [](int, int) { return 300.0; });
    RemoveGradient(flat);
    EXPECT_EQ(At(flat, 0, 99), 300);
    FreePixelBuffer(flat);
}

TEST(RemoveGradient, NarrowImagesAndOtherTypes) {
    // 2000 x 3: box side 3 fits the height; 20000 x 1 needs the box clipped
    // to the one row.
    PixelBuffer* narrow = Grey(20000, 1, [](int c, int) { return double(c); });
    RemoveGradient(narrow);
    EXPECT_LT(std::fabs(At(narrow, 19999, 0) - At(narrow, 0, 0)), 19999 / 2.0);
    FreePixelBuffer(narrow);
    PixelBuffer* tiny = Grey(20, 20, [](int c, int) { return double(c); });   // below 667 pixels
    RemoveGradient(tiny);
    EXPECT_EQ(At(tiny, 19, 0), 19);
    FreePixelBuffer(tiny);
    PixelBuffer* words = NewPixelBuffer(100, 100, 1, 16);
    reinterpret_cast<uint16_t*>(words->rowTable[0])[0] = 7;
    RemoveGradient(words);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(words->rowTable[0])[0], 7);
    FreePixelBuffer(words);
    RemoveGradient(nullptr);
}

TEST(FindBrightCentroid, CentreOfTheBrightPixels) {
    PixelBuffer* b = NewPixelBuffer(100, 80, 4, -32);
    b->levels[kLevelsLuminance] = {0, 0, 1000};
    // A bright square over columns 60..69 and rows 20..29; a bright pixel far
    // away that the disc search leaves out.
    for (int r = 20; r < 30; r++)
        for (int c = 60; c < 70; c++) {
            float* p = reinterpret_cast<float*>(b->rowTable[r]) + 4 * c;
            p[0] = p[1] = p[2] = 100;
        }
    float* stray = reinterpret_cast<float*>(b->rowTable[75]) + 4 * 5;
    stray[0] = stray[1] = stray[2] = 100;
    FindBrightCentroid(b, 0);
    EXPECT_NEAR(b->referenceX, (64.5 * 100 + 5) / 101, 1e-9);
    EXPECT_NEAR(b->referenceY, (24.5 * 100 + 75) / 101, 1e-9);
    FindBrightCentroid(b, 10);
    EXPECT_NEAR(b->referenceX, 64.5, 1e-9);
    EXPECT_NEAR(b->referenceY, 24.5, 1e-9);

    PixelBuffer* dark = NewPixelBuffer(10, 10, 4, -32);
    dark->levels[kLevelsLuminance] = {0, 100, 1000};
    dark->referenceX = dark->referenceY = 3;
    FindBrightCentroid(dark, 0);
    EXPECT_EQ(dark->referenceX, 0);
    EXPECT_EQ(dark->referenceY, 0);
    FreePixelBuffer(b), FreePixelBuffer(dark);
}

TEST(RenderFlat, UniformAndRadialBackgrounds) {
    // 1000 x 1000: the circle of radius 706 finds no pixel; it takes the
    // level inside it, so the corners keep the background too.
    PixelBuffer* flat = Grey(1000, 1000, [](int, int) { return 100.0; });
    ASSERT_EQ(RenderFlat(flat), flat);
    for (const DisplayLevels& l : flat->levels) {
        EXPECT_EQ(l.low, 0);
        EXPECT_EQ(l.high, 100);
    }
    EXPECT_NEAR(At(flat, 500, 500), 100, 1e-4);
    EXPECT_NEAR(At(flat, 0, 0), 100, 1e-4);
    EXPECT_NEAR(At(flat, 999, 999), 100, 1e-4);
    FreePixelBuffer(flat);

    // A background falling with the distance from the centre comes back,
    // however many stars sit on it.
    PixelBuffer* radial = Grey(300, 200, [](int c, int r) {
        double d = std::hypot(c - 149.5, r - 99.5);
        return (c * 7 + r * 13) % 50 == 0 ? 60000.0 : 5000 - 10 * d;
    });
    RenderFlat(radial);
    for (int c : {150, 170, 200, 240}) EXPECT_NEAR(At(radial, c, 100), 5000 - 10 * std::hypot(c - 149.5, 0.5), 12) << c;
    FreePixelBuffer(radial);

    PixelBuffer* words = NewPixelBuffer(10, 10, 1, 16);
    EXPECT_EQ(RenderFlat(words), words);
    EXPECT_EQ(words->levels[0].high, 65535);
    FreePixelBuffer(words);
}

TEST(BuildProfileView, BarsRiseByBrightness) {
    PixelBuffer* b = NewPixelBuffer(3, 400, 4, -32);
    for (DisplayLevels& l : b->levels) l = {0, 0, 255};
    float* white = reinterpret_cast<float*>(b->rowTable[300]) + 4;
    white[0] = white[1] = white[2] = 1000;   // shows as 255, 255, 255
    BuildProfileView(b, 0.25);
    EXPECT_EQ(b->state, kBufferStateProfile);
    auto word = [&](int row) {
        uint32_t w;
        std::memcpy(&w, reinterpret_cast<float*>(b->rowTable[row]) + 4 + 3, 4);
        return w;
    };
    // n = 765 x 400 div 3072 + 1 = 100 rows: 300 up to 201, dark at the pixel.
    EXPECT_EQ(word(300), 0x020202u);
    EXPECT_EQ(word(201), 0xFEFEFEu);   // k = 100: 100 x (255 x 65536 div 100) div 65536
    EXPECT_EQ(word(200), 0u);
    EXPECT_EQ(word(250), 0x828282u);   // k = 51: 130
    FreePixelBuffer(b);

    PixelBuffer* grey = NewPixelBuffer(3, 3, 1, -32);
    BuildProfileView(grey, 0.75);
    EXPECT_EQ(grey->state, kBufferStateProfile);
    grey->state = 0;
    BuildProfileView(grey, 1000);   // no bar could be drawn: refused
    EXPECT_EQ(grey->state, 0);
    FreePixelBuffer(grey);
}

}  // namespace gradient_test
