// Turning and mirroring a PixelArray's current image: where every pixel goes
// in the quarter and half turns, how the AnchorCode follows, the turn by any
// angle, the pending rotation with its tolerances, and the refusals that
// leave a marked or image-less item untouched.
#include "pixel/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/decode.h"
#include "core/items.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

class RotateTest : public DocumentTest {};

// The image's pixels, row by row from the top, rows separated by "/".
std::string Pixels(const PixelBuffer* b) {
    std::string s;
    for (int r = 0; r < b->rows; r++) {
        if (r) s += "/";
        for (int c = 0; c < b->columns; c++) s += char('0' + b->rowTable[r][c]);
    }
    return s;
}

Cell* Slot(Cell* item) { return FindSubCell(item, kSlotCurrentImage); }

}  // namespace

TEST_F(RotateTest, QuarterAndHalfTurnsMoveEveryPixel) {
    // 3 wide, 2 high: "123/456".
    struct Case {
        const char* name;
        int (*turn)(Cell*, int);
        const char* pixels;
        uint8_t anchorAfter;   // of bottom left (0), turned with the image
    };
    const Case cases[] = {
        {"counter-clockwise", RotatePixelArrayCcw, "36/25/14", 2},   // bottom right
        {"clockwise", RotatePixelArrayCw, "41/52/63", 8},            // top left
        {"half turn", RotatePixelArray180, "654/321", 10},           // top right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
        ASSERT_EQ(c.turn(item, kTurnAnchorWithImage), 1);
        PixelBuffer* image = GetCurrentImage(item);
        EXPECT_EQ(Pixels(image), c.pixels);
        EXPECT_EQ(SlotColumns(Slot(item)), image->columns);
        EXPECT_EQ(SlotRows(Slot(item)), image->rows);
        EXPECT_EQ(Slot(item)->subType, c.anchorAfter);
        EXPECT_EQ(image->anchorCode, c.anchorAfter);
        EXPECT_EQ(image->state, kBufferStateChanged);
    }
}

TEST_F(RotateTest, AnchorCodesFollowTheImageOnlyWhenAsked) {
    struct Case {
        uint8_t anchor;
        uint8_t afterCcw;
    };
    // Centre stays centre; offset and base placements keep their place.
    const Case cases[] = {{0, 2}, {5, 5}, {1, 6}, {8, 0}, {10, 8}, {3, 14}, {12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        Cell* turned = AddPixelArray(doc, 2, 2, c.anchor, 0, 0, 1.0);
        RotatePixelArrayCcw(turned, kTurnAnchorWithImage);
        EXPECT_EQ(Slot(turned)->subType, c.afterCcw);
        Cell* kept = AddPixelArray(doc, 2, 2, c.anchor, 0, 0, 1.0);
        RotatePixelArrayCcw(kept, 0);
        EXPECT_EQ(Slot(kept)->subType, c.anchor);
    }
}

TEST_F(RotateTest, TheOldBufferIsKeptOnlyWhenAsked) {
    Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    PixelBuffer* old = GetCurrentImage(item);
    ASSERT_EQ(RotatePixelArray180(item, kTurnKeepOldBuffer), 1);
    EXPECT_NE(GetCurrentImage(item), old);
    EXPECT_EQ(Pixels(old), "123/456");   // still the caller's
    FreePixelBuffer(old);
}

TEST_F(RotateTest, MirrorsReverseRowsOrColumns) {
    Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    ASSERT_EQ(MirrorPixelArrayOnX(item), 1);
    EXPECT_EQ(Pixels(GetCurrentImage(item)), "321/654");
    ASSERT_EQ(MirrorPixelArrayOnY(item), 1);
    EXPECT_EQ(Pixels(GetCurrentImage(item)), "654/321");
    EXPECT_EQ(GetCurrentImage(item)->state, kBufferStateChanged);
}

TEST_F(RotateTest, MarkedOrImagelessItemsAreRefusedUntouched) {
    Cell* marked = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    marked->tag |= kItemMarkNew;
    Cell* pending = AddPendingTransform(marked, 0.25, 0);
    EXPECT_EQ(MirrorPixelArrayOnX(marked), 0);
    EXPECT_EQ(MirrorPixelArrayOnY(marked), 0);
    EXPECT_EQ(RotatePixelArrayCcw(marked, 0), 0);
    EXPECT_EQ(TurnPixelArrayByAngle(marked, 0.1, 0), 0);
    EXPECT_EQ(ApplyPixelArrayRotation(marked, 0), 0);
    EXPECT_EQ(CellDouble(pending), 0.25);
    EXPECT_EQ(Pixels(GetCurrentImage(marked)), "123/456");

    Cell* line = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(GetCurrentImage(line), nullptr);
    EXPECT_EQ(MirrorPixelArrayOnX(line), 0);
    Cell* bare = AddItem(doc, MakeItemTagWord(kItemPixelArray, 0, 0), {{kPixX, 1}});
    EXPECT_EQ(RotatePixelArrayCw(bare, 0), 0);
    EXPECT_EQ(GetCurrentImage(nullptr), nullptr);
}

TEST_F(RotateTest, TurnByAnyAngleAboutTheInsertionPoint) {
    // A centred 4 x 2 image turned by a quarter through the resampling path
    // holds the pixels of the exact quarter turn; its pixel centres (8 to 11
    // across, 19 to 20 up) turn about the insertion point (10, 20).
    Cell* warped = AddPixelArray(doc, 4, 2, 5, 10, 20, 1.0);
    Cell* exact = AddPixelArray(doc, 4, 2, 5, 10, 20, 1.0);
    ASSERT_EQ(TurnPixelArrayByAngle(warped, 0.25, 0), 1);
    RotatePixelArrayCcw(exact, kTurnAnchorWithImage);
    EXPECT_EQ(Pixels(GetCurrentImage(warped)), Pixels(GetCurrentImage(exact)));
    EXPECT_EQ(Slot(warped)->subType, 0);   // now placed by its bottom-left pixel
    PixelArrayData a;
    DecodePixelArray(&a, warped);
    EXPECT_NEAR(a.x1, 10, 1e-9);
    EXPECT_NEAR(a.x2, 11, 1e-9);
    EXPECT_NEAR(a.y1, 18, 1e-9);
    EXPECT_NEAR(a.y2, 21, 1e-9);

    // An eighth of a turn about the bottom-left pixel of a 4 x 4 image: the
    // new image holds the whole turned one (corner centres 3 pixels apart
    // become 4.24 apart: 5 pixels), corners it does not reach are 0, and the
    // old centre's value lands on the pivot's upward diagonal.
    Cell* eighth = AddPixelArray(doc, 4, 4, 0, 0, 0, 1.0);
    ASSERT_EQ(TurnPixelArrayByAngle(eighth, 0.125, 0), 1);
    PixelBuffer* image = GetCurrentImage(eighth);
    EXPECT_EQ(image->columns, 5);
    EXPECT_EQ(image->rows, 5);
    EXPECT_EQ(Slot(eighth)->subType, 0);
    EXPECT_EQ(image->rowTable[4][0], 0);
    EXPECT_EQ(image->rowTable[0][0], 0);
    EXPECT_EQ(image->rowTable[4][4], 0);
    EXPECT_NEAR(CellDouble(FindSubCell(eighth, kPixX)), -3 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(CellDouble(FindSubCell(eighth, kPixY)), 0, 1e-9);

    // A turn that is not a number changes nothing.
    PixelBuffer* before = GetCurrentImage(exact);
    EXPECT_EQ(TurnPixelArrayByAngle(exact, std::numeric_limits<double>::quiet_NaN(), 0), 0);
    EXPECT_EQ(GetCurrentImage(exact), before);
}

TEST_F(RotateTest, PendingRotationIsClearedAndAppliedOnce) {
    struct Case {
        const char* name;
        double rotation;
        int answer;
        const char* pixels;   // null: the size tells
        int columns;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a quarter and a turn", 1.25, 1, "36/25/14", 2},
        {"minus a quarter is clockwise", -0.25, 1, "41/52/63", 2},
        {"within the tolerance of a half", 0.5 + 5e-7, 1, "654/321", 3},
        {"a whole turn does nothing", 1.0, 0, "123/456", 3},
        {"almost a whole turn does nothing", 1.0 - 5e-7, 0, "123/456", 3},
        {"NaN does nothing", nan, 0, "123/456", 3},
        {"any other angle warps", 0.1, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* item = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
        Cell* pending = AddPendingTransform(item, c.rotation, kPixMirrorXPending);
        EXPECT_EQ(ApplyPixelArrayRotation(item, kTurnAnchorWithImage), c.answer);
        EXPECT_EQ(CellDouble(pending), 0.0);
        EXPECT_EQ(pending->subType, kPixMirrorXPending);   // mirrors are the decoder's business
        if (c.pixels) {
            EXPECT_EQ(Pixels(GetCurrentImage(item)), c.pixels);
            EXPECT_EQ(GetCurrentImage(item)->columns, c.columns);
        } else {
            EXPECT_EQ(Slot(item)->subType, 0);
        }
        EXPECT_EQ(ApplyPixelArrayRotation(item, kTurnAnchorWithImage), 0);   // nothing left to do
    }
    Cell* without = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    EXPECT_EQ(ApplyPixelArrayRotation(without, 0), 0);
}

TEST_F(RotateTest, PaletteImageBecomesADib) {
    Cell* item = AddPixelArray(doc, 5, 2, 0, 0, 0, 1.0);   // "12345/67890"-like indices 1 to 10
    PixelBuffer* image = GetCurrentImage(item);
    for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i) * 0x010203u & 0xFFFFFF;
    const uint32_t palette11 = image->palette[11];
    ASSERT_EQ(ConvertPixelArrayToDib(item), 1);
    EXPECT_EQ(item->tag, kItemPackedPicture);
    const uint8_t* dib = reinterpret_cast<const uint8_t*>(FindSubCell(item, kSlotCurrentImage)->b.ptr);
    auto u32 = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    EXPECT_EQ(u32(dib), 40u);
    EXPECT_EQ(u32(dib + 4), 5u);
    EXPECT_EQ(u32(dib + 8), 2u);
    EXPECT_EQ(dib[12], 1);
    EXPECT_EQ(dib[14], 8);
    EXPECT_EQ(u32(dib + 16), 0u);
    // Palette entries in blue, green, red, 0 order.
    EXPECT_EQ(u32(dib + 40 + 4 * 11), palette11);
    // Rows of 8 bytes from the bottom up: the bottom row first.
    const uint8_t* rows = dib + 40 + 1024;
    const uint8_t expected[16] = {6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rows, expected, 16), 0);
    // A packed picture is not converted again; nor is another pixel type.
    EXPECT_EQ(ConvertPixelArrayToDib(item), 0);
    Cell* grey = AddPixelArray(doc, 2, 2, 0, 0, 0, 1.0);
    Cell* slot = FindSubCell(grey, kSlotCurrentImage);
    FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
    slot->b = WordOfPtr(NewPixelBuffer(2, 2, 1, 16));
    EXPECT_EQ(ConvertPixelArrayToDib(grey), 0);
}
