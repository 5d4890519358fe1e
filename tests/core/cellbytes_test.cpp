// Byte blobs in Cells: any bytes, NUL bytes too, come back exactly, whatever
// their length against the bytes a data cell holds.
#include <gtest/gtest.h>

#include <string>

#include "core/textchain.h"
#include "tests/core/test_items.h"

namespace {

TEST(CellBytes, RoundTripAtEveryLengthAroundACell) {
    for (int length : {1, kCellBlobBytes - 1, kCellBlobBytes, kCellBlobBytes + 1, 3 * kCellBlobBytes, 1000}) {
        std::string bytes;
        for (int i = 0; i < length; i++) bytes += char(i * 7);   // NUL among them
        Cell owner = {};
        Cell* tail = testitems::NewRing();   // something already in the chain stays behind the blob
        owner.link = tail;
        Cell* blob = StoreCellBytes(&owner.link, bytes.data(), length);
        ASSERT_NE(blob, nullptr) << length;
        EXPECT_EQ(owner.link, blob);
        EXPECT_EQ(blob->link, tail) << length;
        std::string back(size_t(length), '?');
        EXPECT_EQ(CopyCellBytes(&back[0], back.size(), blob->b.cell), length);
        EXPECT_EQ(back, bytes) << length;
        // A short buffer gets what fits and learns the whole length.
        char two[2] = {};
        EXPECT_EQ(CopyCellBytes(two, sizeof two, blob->b.cell), length);
        owner.link = tail;
        FreeCellBytes(blob);
        testitems::FreeRing(tail);
    }
}

TEST(CellBytes, TextLengthAndRefusals) {
    Cell owner = {};
    Cell* blob = StoreCellBytes(&owner.link, "hello", -1);
    ASSERT_NE(blob, nullptr);
    char back[8] = {};
    EXPECT_EQ(CopyCellBytes(back, sizeof back, blob->b.cell), 5);
    EXPECT_STREQ(back, "hello");
    FreeCellBytes(blob);
    EXPECT_EQ(StoreCellBytes(&owner.link, "x", 0), nullptr);
    EXPECT_EQ(StoreCellBytes(nullptr, "x", 1), nullptr);
    EXPECT_EQ(StoreCellBytes(&owner.link, nullptr, 1), nullptr);
    EXPECT_EQ(CopyCellBytes(back, sizeof back, nullptr), 0);
}

}  // namespace
