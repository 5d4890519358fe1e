// The Editor tab's pixel edits on small pictures: floods in 4 and 8
// directions, tolerance bands per pixel type, refusals, whole regions of any
// size, matching replacement, brush strokes and the separable gradient.
#include "zodariv/pixeledit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/options.h"
#include "core/sound.h"
#include "platform/posix/sound_fake.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

class PixelEditTest : public testitems::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ResetSoundFake();
    }
    int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    PixelToolFields At(int column, int row, const char* cursor, const char* left, double tolerance = 0) {
        PixelToolFields f;
        f.hasPosition = true, f.column = column, f.row = row;
        f.cursorValue = cursor, f.captureLeft = left, f.tolerance = tolerance;
        return f;
    }
};

TEST_F(PixelEditTest, QuadFloodStopsAtADiagonalGapThatOctoCrosses) {
    const std::vector<std::string> picture = {
        "1110",
        "1101",
        "0011",
    };
    struct Case {
        int octo;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"7770", "7701", "0011"}},
        {1, {"7770", "7707", "0077"}},
    };
    for (const Case& c : cases) {
        PixelBuffer* image = GreyPicture(picture);
        Cell* item = ArrayWith(doc, image);
        FloodContiguousPixels(At(0, 0, "000000 01", "000000 07"), kPixelButtonLeft, nullptr, item, image, c.octo);
        EXPECT_EQ(GreyRows(image), c.expected) << "octo " << c.octo;
        EXPECT_EQ(image->state, kBufferStateChanged);
    }
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(PixelEditTest, ToleranceBandsAndTheSeed) {
    // Tolerance 0 takes only the reference value; the seed (2) differs from
    // the cursor text's value (1) and is filled all the same.
    PixelBuffer* image = GreyPicture({"2112", "1331", "1111"});
    Cell* item = ArrayWith(doc, image);
    FloodContiguousPixels(At(0, 0, "000000 01", "000000 09"), kPixelButtonLeft, nullptr, item, image, 0);
    EXPECT_EQ(GreyRows(image), (std::vector<std::string>{"9992", "9339", "9999"}));
    // Tolerance 2 reaches 3 from 1.
    image = GreyPicture({"2112", "1331", "1511"});
    item = ArrayWith(doc, image);
    FloodContiguousPixels(At(1, 0, "000000 01", "000000 09", 2), kPixelButtonLeft, nullptr, item, image, 0);
    EXPECT_EQ(GreyRows(image), (std::vector<std::string>{"9999", "9999", "9599"}));

    // 2.7 acts as 2 on an unsigned 16-bit image and as 2.7 on a float one.
    PixelBuffer* g16 = NewPixelBuffer(3, 1, 1, 16);
    const uint16_t v16[3] = {100, 102, 103};
    for (int c = 0; c < 3; c++) Sample<uint16_t>(g16, c, 0) = v16[c];
    Cell* a16 = ArrayWith(doc, g16);
    FloodContiguousPixels(At(0, 0, "000000 0064", "000000 0001", 2.7), kPixelButtonLeft, nullptr, a16, g16, 0);
    EXPECT_EQ(Sample<uint16_t>(g16, 1, 0), 1);
    EXPECT_EQ(Sample<uint16_t>(g16, 2, 0), 103);
    PixelBuffer* f32 = NewPixelBuffer(3, 1, 1, -32);
    const float vf[3] = {100, 102.5f, 102.8f};
    for (int c = 0; c < 3; c++) Sample<float>(f32, c, 0) = vf[c];
    Cell* af = ArrayWith(doc, f32);
    FloodContiguousPixels(At(0, 0, "000000 42C80000", "000000 00000000", 2.7), kPixelButtonLeft, nullptr, af, f32, 0);
    EXPECT_EQ(Sample<float>(f32, 1, 0), 0.0f);
    EXPECT_EQ(Sample<float>(f32, 2, 0), 102.8f);   // 2.8 away
}

TEST_F(PixelEditTest, RefusalsBeepAndChangeNoSample) {
    // (4,8): a new colour that differs only in the fourth byte.
    PixelBuffer* rgb = NewPixelBuffer(2, 1, 4, 8);
    Sample<uint32_t>(rgb, 0, 0) = 0x00112233, Sample<uint32_t>(rgb, 1, 0) = 0x00112233;
    Cell* item = ArrayWith(doc, rgb);
    FloodContiguousPixels(At(0, 0, "112233 00112233", "112233 FF112233"), kPixelButtonLeft, nullptr, item, rgb, 0);
    ReplaceMatchingPixels(At(0, 0, "112233 00112233", "112233 FF112233"), kPixelButtonLeft, nullptr, item, rgb);
    EXPECT_EQ(Sample<uint32_t>(rgb, 1, 0), 0x00112233u);
    EXPECT_EQ(Beeps(), 2);
    // (1,-16): -1 at the cursor and FFFF as the new colour are the same.
    PixelBuffer* s16 = NewPixelBuffer(2, 1, 1, -16);
    Sample<int16_t>(s16, 0, 0) = -1;
    Cell* signedItem = ArrayWith(doc, s16);
    ReplaceMatchingPixels(At(0, 0, "000000 FFFF", "000000 FFFF"), kPixelButtonLeft, nullptr, signedItem, s16);
    EXPECT_EQ(Beeps(), 3);
    EXPECT_EQ(Sample<int16_t>(s16, 1, 0), 0);
    // No colour for the button, no position, a position outside the image.
    PixelToolFields f = At(0, 0, "000000 00", "000000 05");
    SetIndividualPixels(f, kPixelButtonRight, nullptr, signedItem, s16);
    f.column = 2;
    SetIndividualPixels(f, kPixelButtonLeft, nullptr, signedItem, s16);
    f.hasPosition = false;
    FloodContiguousPixels(f, kPixelButtonLeft, nullptr, signedItem, s16, 0);
    f.captureLeft = " 05";
    FloodContiguousPixels(f, kPixelButtonLeft, nullptr, signedItem, s16, 0);
    EXPECT_EQ(Beeps(), 7);
    EXPECT_EQ(Sample<int16_t>(s16, 0, 0), -1);
}

TEST_F(PixelEditTest, FloatColourFloodsNeighboursSharingAChannelWithTheNewColour) {
    PixelBuffer* image = NewPixelBuffer(3, 1, 4, -32);
    const float px[3][3] = {{1, 1, 1}, {5, 1, 1}, {1, 1, 1}};   // B, G, R; the middle shares G and R
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < 3; k++) Sample<float>(image, c, 0, k) = px[c][k];
    Cell* item = ArrayWith(doc, image);
    // New colour (5, 1, 1) z 2: B of the others differs, so they are in the
    // band (tolerance 4 around 1) and not filled yet.
    FloodContiguousPixels(At(0, 0, "000000 3F800000 3F800000 3F800000 00000000",
                             "000000 40A00000 3F800000 3F800000 40000000", 4),
                          kPixelButtonLeft, nullptr, item, image, 0);
    EXPECT_EQ(Sample<float>(image, 0, 0, 0), 5.0f);
    EXPECT_EQ(Sample<float>(image, 0, 0, 3), 2.0f);   // z written too
    EXPECT_EQ(Sample<float>(image, 2, 0, 0), 1.0f);   // behind the middle, which already holds the colour
}

TEST_F(PixelEditTest, FloodsFillWholeLargeAndRaggedRegions) {
    // A comb of 2000 x 2000: every other column is a wall open at alternate
    // ends, so the region is one path of about two million pixels.
    const int n = 2000;
    PixelBuffer* image = NewPixelBuffer(n, n, 1, 8);
    for (int c = 1; c < n; c += 2)
        for (int r = 0; r < n; r++) image->rowTable[r][c] = 1;
    for (int c = 1; c < n; c += 2) image->rowTable[(c / 2) % 2 ? 0 : n - 1][c] = 0;
    Cell* item = ArrayWith(doc, image);
    FloodContiguousPixels(At(0, 0, "000000 00", "000000 02"), kPixelButtonLeft, nullptr, item, image, 0);
    long long left = 0;
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) left += image->rowTable[r][c] == 0;
    EXPECT_EQ(left, 0);
    // An open field: 8-connected, the pending list far beyond 32,767 pixels.
    PixelBuffer* field = NewPixelBuffer(2000, 2000, 1, 16);
    Cell* fieldItem = ArrayWith(doc, field);
    FloodContiguousPixels(At(1000, 1000, "000000 0000", "000000 0001"), kPixelButtonLeft, nullptr, fieldItem, field, 1);
    long long filled = 0;
    for (int r = 0; r < 2000; r++)
        for (int c = 0; c < 2000; c++) filled += Sample<uint16_t>(field, c, r) == 1;
    EXPECT_EQ(filled, 4000000);
}

TEST_F(PixelEditTest, ReplaceMatchingPixelsTakesTheBandOfThePixelAtThePosition) {
    PixelBuffer* image = GreyPicture({"1340", "5128", "0213"});
    Cell* item = ArrayWith(doc, image);
    // The cursor text is not the reference: the pixel at (1, 1) is 1.
    ReplaceMatchingPixels(At(1, 1, "000000 08", "000000 0F", 1), kPixelButtonLeft, nullptr, item, image);
    EXPECT_EQ(GreyRows(image), (std::vector<std::string>{"F34F", "5FF8", "FFF3"}));
    // Float colour: every channel within its band.
    PixelBuffer* colour = NewPixelBuffer(3, 1, 4, -32);
    const float px[3][3] = {{1, 1, 1}, {1, 1, 9}, {2, 0, 1}};
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < 3; k++) Sample<float>(colour, c, 0, k) = px[c][k];
    Cell* colourItem = ArrayWith(doc, colour);
    ReplaceMatchingPixels(At(0, 0, "", "000000 00000000 00000000 00000000 00000000", 1), kPixelButtonLeft, nullptr,
                          colourItem, colour);
    EXPECT_EQ(Sample<float>(colour, 0, 0, 0), 0.0f);
    EXPECT_EQ(Sample<float>(colour, 1, 0, 2), 9.0f);   // red out of band
    EXPECT_EQ(Sample<float>(colour, 2, 0, 0), 0.0f);
}

TEST_F(PixelEditTest, SetIndividualPixelsWritesTheTypesWidth) {
    PixelBuffer* rgb = NewPixelBuffer(2, 1, 4, 8);
    Cell* item = ArrayWith(doc, rgb);
    SetIndividualPixels(At(1, 0, "", "A0B0C0 7FA0B0C0"), kPixelButtonLeft, nullptr, item, rgb);
    EXPECT_EQ(Sample<uint32_t>(rgb, 1, 0), 0x7FA0B0C0u);   // the fourth byte too
    PixelBuffer* g16 = NewPixelBuffer(2, 1, 1, 16);
    Sample<uint16_t>(g16, 1, 0) = 0;
    Cell* grey = ArrayWith(doc, g16);
    PixelToolFields f = At(0, 0, "", "", 0);
    f.captureRight = "ABABAB 1234ABCD";
    SetIndividualPixels(f, kPixelButtonRight, nullptr, grey, g16);
    EXPECT_EQ(Sample<uint16_t>(g16, 0, 0), 0xABCD);
    EXPECT_EQ(Sample<uint16_t>(g16, 1, 0), 0);
}

TEST_F(PixelEditTest, BrushStrokesPaintFromOneStepShortOfTheLastPixel) {
    struct Case {
        const char* name;
        int32_t stroke;
        const char* expected;
    } cases[] = {
        {"click", 0, "00000000100"},
        {"drag (5,0)", 5, "00001111100"},
        {"drag (-3,0)", 0xFFFD, "00000000111"},   // from column 10 back toward 8
        {"drag (1,0)", 1, "00000000100"},
    };
    for (const Case& c : cases) {
        PixelBuffer* image = NewPixelBuffer(11, 1, 1, 8);
        Cell* item = ArrayWith(doc, image);
        PixelToolFields f = At(8, 0, "", "000000 01");
        f.brushRadius = 0, f.feather = 0;
        if (c.stroke == 0xFFFD) f.column = 8;
        PaintPixelBrush(f, kPixelButtonLeft, c.stroke, nullptr, item, image);
        std::string row;
        for (int k = 0; k < 11; k++) row += char('0' + image->rowTable[0][k]);
        EXPECT_EQ(row, c.expected) << c.name;
    }
}

TEST_F(PixelEditTest, TheRightButtonBrushRestoresTheUndoCopy) {
    PixelBuffer* image = GreyPicture({"1111"});
    Cell* item = ArrayWith(doc, image);
    PixelToolFields f = At(1, 0, "", "000000 05");
    f.brushRadius = 0, f.feather = 0;
    PaintPixelBrush(f, kPixelButtonRight, 0, nullptr, item, image);   // no undo copy yet: one is made, nothing changes
    EXPECT_EQ(GreyRows(image)[0], "1111");
    PaintPixelBrush(f, kPixelButtonLeft, 2, nullptr, item, image);
    EXPECT_EQ(GreyRows(image)[0], "5511");
    PaintPixelBrush(f, kPixelButtonRight, 0, nullptr, item, image);
    EXPECT_EQ(GreyRows(image)[0], "5111");
}

TEST_F(PixelEditTest, FlattenImageAddsTheSeparableGradient) {
    PixelBuffer* image = NewPixelBuffer(4, 4, 4, -32);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 4; k++) Sample<float>(image, c, r, k) = 2;
    FlattenImage(image, 0, 0, kFlattenBlue | kFlattenGreen | kFlattenRed);
    EXPECT_EQ(Sample<float>(image, 0, 0, 0), 2.0f);
    FlattenImage(image, 0, 1, kFlattenBlue | kFlattenGreen | kFlattenRed | kFlattenAdditive);
    for (int r = 0; r < 4; r++) {
        const double v = (2.0 * r - 4) / 4;
        EXPECT_FLOAT_EQ(Sample<float>(image, 1, r, 2), float(2 + std::fabs(v * v * v))) << r;
        EXPECT_EQ(Sample<float>(image, 1, r, 3), 2.0f);   // z untouched
    }
    // Proportional, quadratic, red only, a = 1: c + g c with g = -u^2.
    FlattenImage(image, 1, 0, kFlattenRed | kFlattenQuadratic);
    EXPECT_FLOAT_EQ(Sample<float>(image, 0, 2, 2), 0.0f);   // u = -1, row 2 has v = 0
    EXPECT_FLOAT_EQ(Sample<float>(image, 0, 2, 1), 2.0f);
    FreePixelBuffer(image);
}

TEST_F(PixelEditTest, PixelValueTextRoundTrip) {
    PixelBuffer* colour = NewPixelBuffer(1, 1, 4, -32);
    Sample<float>(colour, 0, 0, 0) = 1.5f, Sample<float>(colour, 0, 0, 2) = -2;
    char text[80];
    WritePixelValueText(text, colour, 0, 0, 0x102030);
    EXPECT_STREQ(text, "102030 3FC00000 00000000 C0000000 00000000");
    uint32_t words[4];
    ASSERT_EQ(ReadPixelValueText(text, 4, -32, words), 1);
    EXPECT_EQ(words[2], 0xC0000000u);
    EXPECT_EQ(ReadPixelValueText(" 12 34", 1, 8, words), 0);
    EXPECT_EQ(ReadPixelValueText("", 1, 8, words), 0);
    FreePixelBuffer(colour);
}

}  // namespace
