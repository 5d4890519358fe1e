// "Center Point": the Moon centre of an image of any pixel type, the zero
// point put on a pixel of the image (and refused for a position that is no
// number), and the image menu's row that opens the dialog for the array
// under the cursor or the current one.
#include "astro/mooncentre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pixelbuffer.h"
#include "pixel/displaystretch.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "tests/commands/commandscript.h"

extern int MoonCenterDialogOpenings;   // the native stand-in's record (astro/posix)
extern Cell* MoonCenterDialogArray;

namespace {

using namespace commandscript;

// An image of the type with a bright disc of radius 9 about (column, row)
// on a sky (black unless given), with noise of up to ± noise on every pixel
// when asked, and the display levels a reader gives a file without levels
// of its own.
PixelBuffer* DiscImage(int channels, int bits, double column, double row, float sky = 0, float noise = 0) {
    PixelBuffer* grey = NewPixelBuffer(80, 50, 1, -32);
    uint32_t seed = 12345;
    for (int r = 0; r < 50; r++)
        for (int c = 0; c < 80; c++) {
            seed = seed * 1664525u + 1013904223u;
            const float wobble = noise * (float(seed >> 8) / float(1 << 24) * 2 - 1);
            reinterpret_cast<float*>(grey->rowTable[r])[c] =
                ((c - column) * (c - column) + (r - row) * (r - row) <= 81 ? 3000.0f : sky) + wobble;
        }
    PixelBuffer* image = ConvertPixelType(grey, channels, bits, 1);
    FitFloatDisplayLevels(image);   // only the float types have levels to fit
    return image;
}

// Puts the image into the array as its current image (the old one freed).
void UseImage(Cell* array, PixelBuffer* image) {
    Cell* slot = FindSubCell(array, kSlotCurrentImage);
    FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
    slot->b.ptr = image;
}

class MoonCentreTest : public CommandTest {};

TEST_F(MoonCentreTest, FindsTheDiscCentreInEveryPixelTypeAndKeepsTheType) {
    struct Case {
        const char* name;
        int channels, bits;
    } cases[] = {{"float colour", 4, -32}, {"float grey", 1, -32}, {"16-bit grey", 1, 16}, {"24-bit colour", 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* array = AddPixelArray(head, 80, 50, 0, 0, 0, 0.01);
        UseImage(array, DiscImage(c.channels, c.bits, 57, 18));
        double column = -1, row = -1;
        EXPECT_EQ(FindMoonCentre(array, &column, &row), 1);
        EXPECT_NEAR(column, 57, 1e-9);
        EXPECT_NEAR(row, 18, 1e-9);
        PixelBuffer* image = GetCurrentImage(array);
        EXPECT_EQ(image->channels, c.channels);
        EXPECT_EQ(image->bits, c.bits);
        EXPECT_EQ(image->referenceX, column);   // kept as the image's centroid
        EXPECT_EQ(image->referenceY, row);
    }
}

TEST_F(MoonCentreTest, FindsTheDiscOnABrightNoisySky) {
    // A sky a few percent of the disc's brightness, as a Moon shot at dusk
    // or through haze has, must not count as part of the disc.
    struct Case {
        float sky, noise;
    } cases[] = {{0, 0}, {0, 15}, {150, 15}, {300, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        Cell* array = AddPixelArray(head, 80, 50, 0, 0, 0, 0.01);
        UseImage(array, DiscImage(4, -32, 57, 18, c.sky, c.noise));
        double column = -1, row = -1;
        EXPECT_EQ(FindMoonCentre(array, &column, &row), 1);
        EXPECT_NEAR(column, 57, 0.01);
        EXPECT_NEAR(row, 18, 0.01);
    }
}

TEST_F(MoonCentreTest, AnImageWithNothingBrightOrNoArrayGivesNoCentre) {
    Cell* array = AddPixelArray(head, 80, 50, 0, 0, 0, 0.01);
    PixelBuffer* flat = NewPixelBuffer(80, 50, 4, -32);   // all zero, levels zero
    UseImage(array, flat);
    double column = -1, row = -1;
    EXPECT_EQ(FindMoonCentre(array, &column, &row), 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(FindMoonCentre(nullptr, &column, &row), 0);
}

TEST_F(MoonCentreTest, TheZeroPointLandsOnTheWorldPointOfThePixel) {
    // 80 x 50 pixels of 0.01 from (2, 1): the top row is row 0.
    Cell* array = AddPixelArray(head, 80, 50, 0, 2, 1, 0.01);
    struct Case {
        double column, row, x, y;
    } cases[] = {{0, 49, 2, 1}, {57, 18, 2.57, 1.31}, {12.5, 0.25, 2.125, 1.4875}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(SetMoonZeroPoint(window, array, c.column, c.row), 1);
        EXPECT_NEAR(window->ZeroPoint.x, c.x, 1e-12);
        EXPECT_NEAR(window->ZeroPoint.y, c.y, 1e-12);
    }
    // What is no number changes nothing.
    window->ZeroPoint = {0.5, 0.25};
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (double bad : {inf, -inf, nan}) {
        EXPECT_EQ(SetMoonZeroPoint(window, array, bad, 3), 0);
        EXPECT_EQ(SetMoonZeroPoint(window, array, 3, bad), 0);
    }
    EXPECT_EQ(SetMoonZeroPoint(window, nullptr, 1, 1), 0);
    EXPECT_EQ(window->ZeroPoint.x, 0.5);
    EXPECT_EQ(window->ZeroPoint.y, 0.25);
}

TEST_F(MoonCentreTest, TheMenuRowOpensTheDialogForTheArrayUnderTheCursorElseTheCurrentOne) {
    const int before = MoonCenterDialogOpenings;
    Cell* first = AddPixelArray(head, 40, 20, 0, 1, 1, 0.05);    // (1, 1) to (3, 2)
    Cell* second = AddPixelArray(head, 40, 20, 0, 5, 1, 0.05);   // (5, 1) to (7, 2)
    SelectPixelArray(window, second);
    MoveTo(1.5, 1.5);
    EXPECT_EQ(Command(CMD_ARRAY_MOON_CENTER, kSourceKey), 1);
    EXPECT_EQ(MoonCenterDialogOpenings, before + 1);
    EXPECT_EQ(MoonCenterDialogArray, first);
    EXPECT_EQ(window->CurrentPixelArray, second);   // a picked array does not become the current one
    MoveTo(4, 3);   // over no image
    EXPECT_EQ(Command(CMD_ARRAY_MOON_CENTER, kSourceKey), 1);
    EXPECT_EQ(MoonCenterDialogOpenings, before + 2);
    EXPECT_EQ(MoonCenterDialogArray, second);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
}

TEST_F(MoonCentreTest, TheMenuRowBeepsWithoutAnImage) {
    const int before = MoonCenterDialogOpenings;
    EXPECT_EQ(Command(CMD_ARRAY_MOON_CENTER, kSourceKey), 1);
    EXPECT_EQ(MoonCenterDialogOpenings, before);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

}  // namespace
