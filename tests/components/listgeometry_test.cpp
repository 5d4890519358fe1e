// The geometry settings of the component list dialogs: written, read back
// after the program's run (the setting alone), and damaged texts refused.
#include "components/listgeometry.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace {

// The text holds the rectangle, then scroll and sort word, then the widths, parted by ';' and ':'.
// The sort word is written in decimal, so 0x13 appears as 19.
TEST(ListGeometry, PlaceComponentBoxSurvivesARestart) {
    ListGeometry g;
    g.rect = {10, 20, 640, 480, 200};
    g.scroll = -3;
    g.sort = 0x13;
    g.widths = {26, 64, 176, 48, 96, 96, 96, 96, 96, 96, 64};
    EXPECT_EQ(FormatListGeometry(g), "10,20,640,480,200;-3,19:26,64,176,48,96,96,96,96,96,96,64");
    ASSERT_EQ(SaveListGeometry("Place Component Box", g), 1);
    ListGeometry read;   // a new run: nothing but the setting
    // The caller states how many rectangle numbers and widths it expects, here 5 and 11, matching
    // what was saved.
    ASSERT_EQ(ReadListGeometry("Place Component Box", 5, 11, &read), 1);
    EXPECT_EQ(read.rect, g.rect);
    EXPECT_EQ(read.scroll, -3);
    EXPECT_EQ(read.sort, 0x13);
    EXPECT_EQ(read.widths, g.widths);
    DeleteSetting("Place Component Box");
    EXPECT_EQ(ReadListGeometry("Place Component Box", 5, 11, &read), 0);
}

TEST(ListGeometry, DamagedTextsAreRefused) {
    struct Case { const char* text; int rect, widths, ok; } cases[] = {
        {"1,2,3,4;0,0:1,2,3", 4, 3, 1},
        {"1,2,3;0,0:1,2,3", 4, 3, 0},     // a rectangle number missing
        {"1,2,3,4;0,0:1,2", 4, 3, 0},     // a width missing
        {"1,2,3,4;0:1,2,3", 4, 3, 0},
        {"a,2,3,4;0,0:1,2,3", 4, 3, 0},
        {"", 4, 3, 0},
    };
    // The first case is the intact text, which shows that the refusals come from the damage and
    // not from the counts passed in.
    for (const Case& c : cases) {
        ListGeometry g;
        g.scroll = 77;
        EXPECT_EQ(ParseListGeometry(c.text, c.rect, c.widths, &g), c.ok) << c.text;
        // 77 stands in no case text, so finding it again proves that a refused text left the
        // caller's scroll value as it was.
        if (!c.ok) EXPECT_EQ(g.scroll, 77) << c.text;
    }
}

}  // namespace

namespace {

TEST(ListGeometry, AHeaderClickSortsAscendingThenTurnsTheOrder) {
    // A sort word is the column number, with kSortDescending added for the turned order. Ascending
    // by column 0 is therefore plain 0, as the last case shows.
    struct Case { const char* name; int sort, column, next; } cases[] = {
        {"unsorted, column 3", 0, 3, 3},
        {"sorted by 3, column 3 again", 3, 3, 3 | kSortDescending},
        {"descending by 3, column 3 again", 3 | kSortDescending, 3, 3},
        {"descending by 3, column 5", 3 | kSortDescending, 5, 5},
        {"descending by 0, column 0", kSortDescending, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NextListSortWord(c.sort, c.column), c.next) << c.name;
}

TEST(ListGeometry, ColumnTextsCompareByTheirKind) {
    struct Case { const char* x; const char* y; ListCompareKind kind; int sign; } cases[] = {
        {"9", "10", kCompareNumbers, -1},
        {"9*", "10", kCompareNumbers, -1},                 // a changed row's mark
        {"270\xB0", "90\xB0", kCompareNumbers, 1},         // whole degrees
        {"U9", "U10", kCompareReferenceIds, -1},
        {"u10", "U10a", kCompareReferenceIds, -1},
        {"R2", "C10", kCompareReferenceIds, 1},
        {"U10b", "U10A", kCompareReferenceIds, 1},
        {"U10", "u10", kCompareReferenceIds, 0},
        {"a2", "A10", kCompareNaturally, -1},
    };
    // Only the sign of the ascending result is fixed by the table, but the descending call must
    // return its exact negative. "U10" and "u10" give 0 both ways.
    for (const Case& c : cases) {
        const int order = CompareListCellTexts(c.x, c.y, c.kind, 0);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.x << " " << c.y;
        EXPECT_EQ(CompareListCellTexts(c.x, c.y, c.kind, 1), -order) << c.x << " " << c.y;
    }
}

}  // namespace
