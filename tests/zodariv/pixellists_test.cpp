// The pixel array list dialogs' rows and texts, sorting, dragging, the
// stacking order stored on Confirm, and the layout's settings text.
#include "zodariv/pixellists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/undo.h"
#include "format/nativefile.h"
#include "pixel/rotate.h"
#include "tests/testfiles.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Exercises the pixel array lists without a dialog: hand-built rows are compared, sorted and
// dragged in memory, and layouts go from text to struct and back. Row makes such a row with a null
// item and only the texts in columns 0, 3, 4 and 5. The stacking test takes its rows from a real
// document instead, moves one and hands the list to ConfirmPixStackup, so the document's own ring
// changes only at that call. Undo and redo then have to find that one step on the window.
PixListRow Row(const char* seq, const char* size, const char* position, const char* depth = "") {
    return PixListRow{nullptr, {seq, "", "", depth, size, position}};
}

TEST(PixLists, SortRules) {
    std::vector<PixListRow> rows = {Row("3", "640 x 10", "1\" 2\""), Row("10", "100 x 80", "5\" 1\""),
                                    Row("2", "100 x 50", "-1\" 2\"")};
    auto order = [&](int sort) {
        // Sorts a fresh copy, so that under the stable sort one case's result cannot become the
        // tie order of the next.
        std::vector<PixListRow> r = rows;
        std::stable_sort(r.begin(), r.end(), [&](const PixListRow& a, const PixListRow& b) {
            return ComparePixListRows(a, b, sort) < 0;
        });
        std::string seqs;
        for (const PixListRow& x : r) seqs += x.texts[0] + " ";
        return seqs;
    };
    EXPECT_EQ(order(0), "2 3 10 ");                       // Seq as numbers
    EXPECT_EQ(order(4), "2 10 3 ");                       // 100 x 50, 100 x 80, 640 x 10
    // Row 10 has y 1 and leads. The others tie at y 2, so x decides, -1 before 1, which also needs
    // the minus sign to be read.
    EXPECT_EQ(order(5), "10 2 3 ");                       // y first, then x
    EXPECT_EQ(order(4 | kPixSortDescending), "3 10 2 ");
    // Depth compares without case, and a tie stays a tie: the differing Seq texts do not break it.
    EXPECT_EQ(ComparePixListRows(Row("1", "", "", "abc"), Row("2", "", "", "ABC"), 3), 0);
    int sort = ClickPixListHeader(0, 3);
    sort = ClickPixListHeader(sort, 3);
    // 19 is column 3 plus 16 for descending.
    EXPECT_EQ(sort, 19);   // Color Depth twice: descending
    // Another column starts ascending again; the 16 is not carried over, or this would be 17.
    EXPECT_EQ(ClickPixListHeader(sort, 1), 1);
}

TEST(PixLists, DraggingARowPutsItAfterTheTarget) {
    // 0 onto 2 takes A out and puts it behind C, giving BCAD. A drop onto itself, or from index 5
    // in a list of four, moves nothing.
    const struct {
        int from, target;
        const char* expected;
    } cases[] = {{3, 0, "ADBC"}, {0, 2, "BCAD"}, {1, 1, "ABCD"}, {5, 0, "ABCD"}};
    for (const auto& c : cases) {
        std::vector<PixListRow> rows = {Row("A", "", ""), Row("B", "", ""), Row("C", "", ""), Row("D", "", "")};
        MovePixListRow(&rows, c.from, c.target);
        std::string s;
        for (const PixListRow& r : rows) s += r.texts[0];
        EXPECT_EQ(s, c.expected) << c.from << " onto " << c.target;
    }
}

TEST(PixLists, LayoutText) {
    PixListLayout l;
    // Twelve numbers in fixed order: four for rect, then scroll, sort and six widths.
    ASSERT_EQ(ReadPixListLayout("120,80,760,500;0,17:24,168,96,78,54,48", &l), 1);
    EXPECT_EQ(l.rect[2], 760);
    EXPECT_EQ(l.sort, 17);
    EXPECT_EQ(l.widths[5], 48);
    EXPECT_EQ(WritePixListLayout(l), "120,80,760,500;0,17:24,168,96,78,54,48");
    ASSERT_EQ(ReadPixListLayout("1 2 3 4/-5 6|1 2 3 4 5 6", &l), 1);   // any one separator
    EXPECT_EQ(l.scroll, -5);
    EXPECT_EQ(ReadPixListLayout("1,2,x", &l), 0);
    // The read before left 1 here and this text also starts with 1, so 0 shows that a failed read
    // clears the value.
    EXPECT_EQ(l.rect[0], 0);
    EXPECT_EQ(ReadPixListLayout("", &l), 0);
}

TEST(PixLists, RowsOfTheWindowAndTheStackingOrderStored) {
    testfiles::TestDocument first(kEditorPixel, "C:\\Sky\\m42.pix", kFileTypeNative6);
    Cell* a = testitems::AddPixelArray(first.head, 100, 50, 0, 1.5, 2, 0.01, "A");
    Cell* b = ArrayWith(first.head, NewPixelBuffer(640, 10, 4, -32));
    Cell* c = testitems::AddPixelArray(first.head, 3, 3, 0, 0, 0, 0.01, "C");
    Cell* d = testitems::AddPixelArray(first.head, 3, 3, 0, 0, 0, 0.01, "D");
    std::vector<PixListRow> rows = PixSelectionRows(first.window);
    // Four arrays give five rows, because this list starts with a row that stands for no array.
    // The arrays therefore count from 1 here, and from 0 in the stackup list below.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].item, nullptr);
    EXPECT_EQ(rows[0].texts[1], "<Null Path>");
    EXPECT_EQ(rows[1].item, a);
    EXPECT_EQ(rows[1].texts[0], "1");
    EXPECT_EQ(rows[1].texts[1], "C:\\Sky");
    EXPECT_EQ(rows[1].texts[2], "m42.pix");
    EXPECT_EQ(rows[1].texts[3], "8-Bit Palette Color");
    EXPECT_EQ(rows[1].texts[4], "100 x 50");
    EXPECT_EQ(rows[1].texts[5], "1.5\" 2\"");
    EXPECT_EQ(rows[2].texts[3], "Floating Point Color");

    std::vector<PixListRow> stack = PixStackupRows(first.window);
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_EQ(stack[0].texts[0], "0");
    EXPECT_EQ(stack[0].texts[1], "A");
    EXPECT_EQ(stack[0].texts[2], "8 Bit Palette");
    // The resolution of 0.01 inch per pixel is shown as its inverse, 1 / 0.01 = 100.
    EXPECT_EQ(stack[0].texts[4], "100 dpi");
    EXPECT_EQ(stack[1].texts[2], "128 Bit BGRz");
    MovePixListRow(&stack, 3, 0);   // D onto A: A, D, B, C
    ASSERT_EQ(ConfirmPixStackup(first.window, stack), 1);
    auto order = [&] {
        std::vector<Cell*> arrays;
        // The members form a ring that leads back to the head, which ends the walk; items with
        // other tags are skipped.
        for (Cell* item = NextMember(first.head); item != first.head; item = NextMember(item))
            if (item->tag == kItemPixelArray) arrays.push_back(item);
        return arrays;
    };
    EXPECT_EQ(order(), (std::vector<Cell*>{a, d, b, c}));
    // The new order is a change to save, and one Un-Do step takes it back.
    EXPECT_NE(first.head->subType & kDocModified, 0);
    ASSERT_EQ(UndoStep(first.window, 0), 1);
    EXPECT_EQ(order(), (std::vector<Cell*>{a, b, c, d}));
    // Undo takes the modified flag back along with the order.
    EXPECT_EQ(first.head->subType & kDocModified, 0);
    ASSERT_EQ(RedoStep(first.window, 0), 1);
    EXPECT_EQ(order(), (std::vector<Cell*>{a, d, b, c}));
}

TEST(PixLists, DefaultWidthsReplaceAnEmptyLayout) {
    // The widths are judged by their sum: 5 x 3 + 4 = 19 is replaced, 20 is kept. The expected
    // defaults are multiples of the 8 passed in, such as 4 x 8 = 32 and 28 x 8 = 224.
    const struct {
        bool stackup;
        int32_t widths[kPixListColumns];
        int used;
        int32_t expected[kPixListColumns];
    } cases[] = {
        {false, {0, 0, 0, 0, 0, 0}, 1, {32, 224, 128, 104, 72, 64}},
        {true, {3, 3, 3, 3, 3, 4}, 1, {32, 224, 80, 72, 64, 80}},
        {true, {3, 3, 3, 3, 3, 5}, 0, {3, 3, 3, 3, 3, 5}},   // 20: kept
    };
    for (const auto& c : cases) {
        PixListLayout l{{1, 2, 3, 4}, 7, 19, {}};
        std::copy(c.widths, c.widths + kPixListColumns, l.widths);
        EXPECT_EQ(UsePixListDefaults(&l, c.stackup, 8), c.used);
        EXPECT_TRUE(std::equal(l.widths, l.widths + kPixListColumns, c.expected)) << c.stackup << c.used;
        EXPECT_EQ(l.scroll, c.used ? 0 : 7);
        EXPECT_EQ(l.sort, c.used ? 0 : 19);
        // The rectangle stays in either case; only widths, scroll and sort are reset.
        EXPECT_EQ(l.rect[2], 3);
    }
    EXPECT_EQ(PixListSaveQuestion("Pix Stackup"),
              "You have selected the option to save the Pix Stackup\ndialog box parameters.\n\nSelecting [YES] will "
              "set as default the current overall\nsize, position on the screen, widths of the columns,\nand scroll "
              "position.\n\nARE YOU SURE?");
}

}  // namespace
