// The painters of lines, tracks, arcs and spirals: point marks, the width
// modes of a track as exact pixel rows, styled lines as pieces, arcs on the
// integer and polyline paths, spirals, items far off and huge under the
// sanitizers, and golden pictures of every kind with its styles and modes.
#include "render/drawlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/render/painter_fixture.h"

namespace {

using DrawLinesTest = PainterTest;

}  // namespace

// ---- Point marks

TEST_F(DrawLinesTest, PointMarkIsAnXOfTheAttentionColour) {
    window->Zoom = 200.0;   // pen 2 (drawn 3 wide), half size 5
    ASSERT_EQ(DrawPointMark(window, WX(50), WY(40)), 1);
    // Both strokes run corner to corner through the centre.
    for (int k = -5; k <= 5; k++) {
        EXPECT_EQ(At(50 + k, 40 + k), kMark) << k;
        EXPECT_EQ(At(50 + k, 40 - k), kMark) << k;
    }
    PixelRect box = InkBox();
    EXPECT_GE(box.left, 50 - 7);
    EXPECT_LE(box.right, 50 + 7);
    EXPECT_GE(box.top, 40 - 7);
    EXPECT_LE(box.bottom, 40 + 7);
    EXPECT_FALSE(Set(50, 40 - 4 + 0) && Set(50 + 3, 40) && Set(50, 40 + 3)) << "an X, not a blob";
    // Mirror symmetric both ways.
    for (int dy = -7; dy <= 7; dy++)
        for (int dx = -7; dx <= 7; dx++) ASSERT_EQ(Set(50 + dx, 40 + dy), Set(50 - dx, 40 + dy)) << dx << "," << dy;
}

TEST_F(DrawLinesTest, PointMarkSizesFollowTheZoom) {
    const struct {
        double zoom;
        int half;   // the reach of the strokes from the centre
    } cases[] = {{10.0, 0}, {40.0, 1}, {100.0, 2}, {400.0, 10}};
    for (const auto& c : cases) {
        Clear();
        window->Zoom = c.zoom;
        ASSERT_EQ(DrawPointMark(window, WX(80), WY(60)), 1) << c.zoom;
        EXPECT_TRUE(Set(80, 60)) << c.zoom;
        EXPECT_TRUE(Set(80 - c.half, 60 - c.half)) << c.zoom;
        EXPECT_TRUE(Set(80 + c.half, 60 + c.half)) << c.zoom;
        EXPECT_FALSE(Set(80 + c.half + 1 + int(c.zoom * 0.01), 60 + c.half + 1 + int(c.zoom * 0.01))) << c.zoom;
    }
}

TEST_F(DrawLinesTest, PointMarkOutsideOrAbsurdIsRejectedSafely) {
    window->Zoom = 100.0;
    EXPECT_EQ(DrawPointMark(window, WX(-20), WY(60)), 0);
    EXPECT_EQ(DrawPointMark(window, WX(60), WY(200)), 0);
    EXPECT_EQ(DrawPointMark(window, 1e300, 5), 0);
    EXPECT_EQ(DrawPointMark(window, std::numeric_limits<double>::quiet_NaN(), 5), 0);
    EXPECT_EQ(CountSet(), 0);
    // Partly visible: drawn, clipped.
    EXPECT_EQ(DrawPointMark(window, WX(-1), WY(0)), 1);
    EXPECT_TRUE(Set(0, 0));
    // A zoom so large that the mark covers everything many times over.
    Clear();
    window->Zoom = 1e12;
    EXPECT_EQ(DrawPointMark(window, 0.5e-10, 0.5e-10), 1);
}
