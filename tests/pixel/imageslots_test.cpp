// Image slots: the undo copy and its exchanges, masks, deletion, refusals;
// the choice of a window's current PixelArray; the rectangle a PixelArray
// covers; and the buffer utilities.
#include "pixel/imageslots.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "filters/pixelimage.h"
#include "pixel/rotate.h"
#include "render/pixelinvalidate.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using testfiles::TestDocument;

// A PixelArray at the end of the document with a patterned 4 x 3 grey image.
Cell* AddImage(TestDocument& document, double x = 1, double y = 2) {
    PixelBuffer* image = imagetest::PatternImage(4, 3, 1, 16);
    // The position goes into the buffer here and into the item's x and y cells below, so the two
    // agree before any exchange has to carry one over to the other.
    image->x = x;
    image->y = y;
    Cell* item = PlacePixelImage(nullptr, document.head, image, "i.fts", 6);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    cells.x->a.d = x;
    cells.y->a.d = y;
    return item;
}

TEST(ImageSlots, UndoCopyAndItsExchanges) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    Cell* item = AddImage(document);
    PixelBuffer* original = GetCurrentImage(item);
    // A plain lookup never creates: it gives null while the slot is empty and the stored buffer
    // once kSlotNew has made one.
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
    PixelBuffer* copy = AlternateImageSlot(item, kSlotNew);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(imagetest::PixelDifference(original, copy), "");
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwnOrNew), copy);   // kept as it is
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), copy);

    // An edit, then undo and redo: the item's place follows the image.
    original->rowTable[0][0] ^= 0xFF;
    // Different positions tell the two buffers apart through the item's cells: x reads 5 while the
    // copy is current and 1 once the original is back.
    copy->x = 5;
    copy->y = 6;
    original->x = 1;
    original->y = 2;
    // An exchange returns the buffer that has just left the current place. The pointers change
    // places and the pixels stay in their buffers, so the second call returns the copy.
    EXPECT_EQ(AlternateImageSlot(item, kSlotExchange), original);
    EXPECT_EQ(GetCurrentImage(item), copy);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    EXPECT_DOUBLE_EQ(cells.x->a.d, 5);
    EXPECT_EQ(AlternateImageSlot(item, kSlotExchange), copy);
    EXPECT_EQ(GetCurrentImage(item), original);
    IndexPixelArrayCells(&cells, item);
    EXPECT_DOUBLE_EQ(cells.x->a.d, 1);
    EXPECT_DOUBLE_EQ(cells.y->a.d, 2);

    // A blank copy keeps the header, not the pixels; deleting frees the slot.
    original->levels[kLevelsRed].high = 1234;
    original->subExposures = 7;
    // After two exchanges the original is current again, so the blank takes its header, including
    // the 1234 and 7 set just above. It replaces the edited copy in the slot.
    PixelBuffer* blank = AlternateImageSlot(item, kSlotBlankCopy);
    ASSERT_NE(blank, nullptr);
    EXPECT_FLOAT_EQ(blank->levels[kLevelsRed].high, 1234);
    EXPECT_EQ(blank->subExposures, 7);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(blank->rowTable[2])[3], 0);
    // Deletion gives null whether or not there was something to delete, so the sub-cell lookup on
    // the next line is what shows that the slot is gone.
    EXPECT_EQ(AlternateImageSlot(item, kSlotDelete), nullptr);
    EXPECT_EQ(FindSubCell(item, kSlotAlternateImage), nullptr);
    EXPECT_EQ(AlternateImageSlot(item, kSlotDelete), nullptr);   // nothing to delete
    EXPECT_EQ(AlternateImageSlot(item, kSlotExchange), nullptr);   // nothing to exchange
}

TEST(ImageSlots, MasksAndRefusals) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    Cell* item = AddImage(document);
    PixelBuffer* image = GetCurrentImage(item);
    // A state different from the mask's makes the handover visible in the exchange below.
    image->state = kBufferStateChanged;
    // With no mask yet, kSlotOwnOrNew makes one: a single float channel as wide as the image, with
    // a display range that ends at 1.
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotOwnOrNew);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->channels, 1);
    EXPECT_EQ(mask->bits, -32);
    EXPECT_EQ(mask->columns, 4);
    EXPECT_EQ(mask->state, kBufferStateProfile);
    EXPECT_FLOAT_EQ(mask->levels[kLevelsLuminance].high, 1.0f);
    EXPECT_EQ(GetSelectionMask(item), mask);
    EXPECT_EQ(SelectionMaskSlot(item, kSlotExchange), image);   // the mask becomes the image; states change hands
    EXPECT_EQ(GetCurrentImage(item), mask);
    // The state belongs to the place and not to the buffer: whichever buffer is current carries
    // the changed state, and the one in the mask slot carries the profile state.
    EXPECT_EQ(mask->state, kBufferStateChanged);
    EXPECT_EQ(image->state, kBufferStateProfile);
    EXPECT_EQ(SelectionMaskSlot(item, kSlotExchange), mask);

    // A colour mask has four channels and lacks the profile state. Only the selection mask is
    // asked for one with success here; the alternate slot refuses the same request below.
    PixelBuffer* colour = SelectionMaskSlot(item, kSlotNewColourMask);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->channels, 4);
    EXPECT_NE(colour->state, kBufferStateProfile);
    EXPECT_NE(FeatherMaskSlot(item, kSlotNew), nullptr);
    EXPECT_EQ(FeatherMaskSlot(item, kSlotSwapWithAlternate), nullptr);
    EXPECT_EQ(AlternateImageSlot(item, kSlotNewColourMask), nullptr);

    // These two cells are allocated outside the document, so the test has to free them itself.
    Cell* marked = AllocTaggedCell(MakeItemTagWord(kItemPixelArray | 0x10, 0, 0));
    EXPECT_EQ(AlternateImageSlot(marked, kSlotNew), nullptr);
    EXPECT_EQ(AlternateImageSlot(nullptr, kSlotNew), nullptr);
    FreeCell(marked);
    Cell* empty = AllocTaggedCell(MakeItemTagWord(kItemPixelArray, 0, 0));
    EXPECT_EQ(AlternateImageSlot(empty, kSlotNew), nullptr);   // no current image
    // A refusal must come before anything is attached: the item still has no sub-cells.
    EXPECT_EQ(empty->link, nullptr);
    FreeCell(empty);
}

TEST(SelectPixelArray, ByItemIndexAndPreference) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    EditingWindow* w = document.window;
    EXPECT_EQ(SelectPixelArray(w, nullptr), nullptr);   // none at all
    EXPECT_EQ(w->PixelArrayCount, 0);
    Cell* first = AddImage(document);
    Cell* second = AddImage(document);
    Cell* third = AddImage(document);
    // No preference: the last one, not made current.
    w->PixelArrayIndex = 0;
    EXPECT_EQ(SelectPixelArray(w, nullptr), third);
    EXPECT_EQ(w->CurrentPixelArray, nullptr);
    // Indexes count from 1 in document order, so the third item gives 3. Zero stands for no choice
    // yet, and -1, used at the end, switches selection off.
    EXPECT_EQ(w->PixelArrayIndex, 3);
    EXPECT_EQ(w->PixelArrayCount, 3);
    // An item given becomes current and the document's preference.
    EXPECT_EQ(SelectPixelArray(w, second), second);
    EXPECT_EQ(w->CurrentPixelArray, second);
    EXPECT_EQ(w->PixelArrayIndex, 2);
    // The choice is kept in two places, the window's index and the document's header record, and
    // both must say 2.
    EXPECT_EQ(FindHeaderRecord(document.head, kHeaderKeyDefaultPix)->value, 2);
    // The window's index picks and makes current.
    w->PixelArrayIndex = 1;
    // The window's index is 1 while the header was last seen at 2: a positive index decides
    // without asking the header.
    EXPECT_EQ(SelectPixelArray(w, nullptr), first);
    EXPECT_EQ(w->CurrentPixelArray, first);
    // A reload reads the preference again; one that no longer exists gives the last.
    w->PixelArrayIndex = 0;
    // Written by hand, so that the result does not depend on what the selection before it may have
    // stored.
    FindHeaderRecord(document.head, kHeaderKeyDefaultPix)->value = 2;
    EXPECT_EQ(SelectPixelArray(w, nullptr), second);
    FindHeaderRecord(document.head, kHeaderKeyDefaultPix)->value = 9;
    w->PixelArrayIndex = 0;
    EXPECT_EQ(SelectPixelArray(w, nullptr), third);
    // Disabled.
    w->PixelArrayIndex = -1;
    // Minus one wins even over an item passed in, and the current item is cleared as well.
    EXPECT_EQ(SelectPixelArray(w, second), nullptr);
    EXPECT_EQ(w->CurrentPixelArray, nullptr);
}

TEST(PixelArrayWorldRect, AnchorsClipAndPixels) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    Cell* item = AddImage(document, 10, 20);   // 4 x 3 at 0.01
    // The rectangle joins pixel centres, so four columns span three steps: 10 + 3 x 0.01 = 10.03,
    // and three rows give 20 + 2 x 0.01 = 20.02.
    Extents e = PixelArrayWorldRect(item, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(e.minX, 10);
    EXPECT_DOUBLE_EQ(e.maxX, 10.03);
    EXPECT_DOUBLE_EQ(e.maxY, 20.02);
    // With these anchor bits the item's position is the right and top edge, so the rectangle grows
    // the other way: 10 - 0.03 = 9.97 and 20 - 0.02 = 19.98.
    FindSubCell(item, kSlotCurrentImage)->subType = 0x2 | 0x8;   // right, top
    e = PixelArrayWorldRect(item, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(e.minX, 9.97);
    EXPECT_DOUBLE_EQ(e.minY, 19.98);
    // A range holds first column, first row, last column and last row, ends included. The full
    // range must match the result without a range bit for bit.
    PixelRange whole = {0, 0, 3, 2};
    Extents same = PixelArrayWorldRect(item, nullptr, &whole);
    EXPECT_EQ(std::memcmp(&same, &e, sizeof e), 0);
    // Columns 1 to 2 lie at 9.97 + 0.01 and 9.97 + 0.02. The range has one row, so its lowest and
    // highest y coincide at 19.99.
    PixelRange corner = {1, 1, 2, 1};
    Extents part = PixelArrayWorldRect(item, nullptr, &corner);
    EXPECT_DOUBLE_EQ(part.minX, 9.98);
    EXPECT_DOUBLE_EQ(part.maxX, 9.99);
    EXPECT_DOUBLE_EQ(part.maxY, 19.99);
    EXPECT_DOUBLE_EQ(part.minY, 19.99);
    Extents clip = {0, 0, 9.985, 100};
    EXPECT_DOUBLE_EQ(PixelArrayWorldRect(item, &clip, nullptr).maxX, 9.985);
}

TEST(PixelBufferUtilities, CloneAndMaxFloat) {
    PixelBuffer* image = imagetest::PatternImage(5, 4, 1, -32);
    image->exposure = 3;
    PixelBuffer* copy = ClonePixelBuffer(image);
    EXPECT_EQ(imagetest::PixelDifference(image, copy), "");
    EXPECT_FLOAT_EQ(copy->exposure, 3);
    // A write to the copy must not reach the image, which shows that the clone's rows point at
    // memory of its own.
    reinterpret_cast<float*>(copy->rowTable[0])[0] = 1e6f;
    EXPECT_NE(reinterpret_cast<float*>(image->rowTable[0])[0], 1e6f);
    EXPECT_DOUBLE_EQ(MaxFloatSample(copy), 1e6);
    EXPECT_EQ(ClonePixelBuffer(nullptr), nullptr);
    PixelBuffer* grey16 = NewPixelBuffer(2, 2, 1, 16);
    // An image without float samples gives 0 instead of having its words read as floats.
    EXPECT_DOUBLE_EQ(MaxFloatSample(grey16), 0.0);
    FreePixelBuffer(grey16);
    FreePixelBuffer(copy);
    FreePixelBuffer(image);
}

}  // namespace
