// The colour chooser's picture, swatches and component rules.
#include "dialogs/colourchooser.h"

#include <gtest/gtest.h>

namespace {

// Checks the colour picture pixel by pixel, then the mapping from a control's client area onto it,
// and last the arithmetic behind swatches, scroll bars and typed values. The two tests share no
// state; the picture belongs to the caller, which deletes it.
TEST(ColourChooserTest, PicturePixelsRunFromBlackThroughTheHueToWhite) {
    ColourPicture* picture = BuildColourChooserPicture();
    ASSERT_EQ(picture->pixels.size(), size_t(768 * 256));
    EXPECT_EQ(picture->header.size, 40u);
    // A negative height means rows run from the top down, which the index in at() relies on.
    EXPECT_EQ(picture->header.height, -256);
    EXPECT_EQ(picture->header.xPelsPerMeter, 3937);
    auto at = [&](int x, int y) { return picture->pixels[size_t(y) * 768 + size_t(x)]; };
    struct { const char* name; int x, y; uint32_t rgb; } cases[] = {
        {"top left", 0, 0, 0xFFFEFE},
        {"bottom left", 0, 255, 0x000000},
        {"middle of column 0", 0, 127, 0xFF0000},
        {"pure green at the start of sector 3", 256, 127, 0x00FF00},
        {"pure blue at the start of sector 5", 512, 127, 0x0000FF},
        {"dark half of blue", 512, 191, 0x000080},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.rgb) << c.name;
    // Mapping the control's client area onto the picture.
    EXPECT_EQ(PictureColourAt(picture, 0, 0, 468, 156), 0xFFFEFEu);
    // The x of -5 is held to column 0. Row 155 * 255 / 156 is 253, and 2 * (255 - 253) gives the
    // red of 4.
    EXPECT_EQ(PictureColourAt(picture, -5, 155, 468, 156), 0x040000u);   // row 253: u = 4
    delete picture;
}

TEST(ColourChooserTest, SwatchesGreysScrollsAndTypedComponents) {
    EXPECT_EQ(SwatchColour(5063), 0xFFFFFF);
    // Offset 36 splits into 2, 1 and 0, each times 85: 170, 85, 0.
    EXPECT_EQ(SwatchColour(5000 + 16 * 2 + 4 * 1), 0xAA5500);
    EXPECT_EQ(SwatchColour(5064), 0);
    EXPECT_EQ(SwatchColour(5079), 0xFFFFFF);
    EXPECT_EQ(SwatchColour(5080), -1);
    // An initial red of 170 sits at position 85.
    EXPECT_EQ(255 - 170, 85);
    EXPECT_EQ(ScrollComponentPosition(85, 0, 0), 84);
    // Positions stay within 0 to 255.
    EXPECT_EQ(ScrollComponentPosition(250, 3, 0), 255);
    EXPECT_EQ(ScrollComponentPosition(5, 2, 0), 0);
    EXPECT_EQ(ScrollComponentPosition(5, 4, 300), 255);
    EXPECT_EQ(ScrollComponentPosition(5, 8, 300), 5);
    // Only the low byte counts: 300 - 256 is 44.
    EXPECT_EQ(TypedComponent("300"), 44);
    EXPECT_EQ(TypedComponent("-1"), 255);
    EXPECT_EQ(ColourOfComponents(170, 85, 0), 0xAA5500u);
}

}  // namespace
