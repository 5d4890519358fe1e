// The stacking wizard's file list: which entries of a folder it shows, the
// column texts and the sort order of the five columns.
#include "astro/astrofiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/testfiles.h"

namespace {

// Checks the file list against real folders on disk and against values fed straight to the text,
// icon, sort and header-click functions. Listing fills a vector of rows, sorting reorders it in
// place, and Names cuts each row down to its first column so that an order can be compared in one
// step. Only the listing test needs the temporary folder; the others work on literals and touch no
// disk.
class AstroFilesTest : public testfiles::TempFolderTest<std::string> {
protected:
    AstroFilesTest() : TempFolderTest("astrofiles") {}
};

static std::vector<std::string> Names(const std::vector<AstroFileRow>& rows) {
    std::vector<std::string> names;
    for (const AstroFileRow& row : rows) names.push_back(row.columns[0]);
    return names;
}

TEST_F(AstroFilesTest, ListsParentFoldersAndImagesOnly) {
    testfiles::WriteWholeFile(folder + "/a.fit", std::string(1500, 'x'));
    testfiles::WriteWholeFile(folder + "/B.FIT", "x");
    testfiles::WriteWholeFile(folder + "/notes.txt", "x");
    // Nothing else creates the folder sub, so this write must. inner.fit is not expected in the
    // list, which shows that listing does not descend.
    testfiles::WriteWholeFile(folder + "/sub/inner.fit", "x");
    std::vector<AstroFileRow> rows;
    ASSERT_EQ(ListAstroFolder(folder.c_str(), rows), 1);
    // The checks below pick rows by index, so they hold only after this sort. a.fit comes before
    // B.FIT, so case is ignored; by plain character codes B would come first.
    SortAstroFileRows(rows, kAstroSortName);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"..", "sub", "a.fit", "B.FIT"}));
    EXPECT_EQ(rows[0].columns[2], "Up One Level");
    EXPECT_EQ(rows[1].columns[1], "---");
    EXPECT_EQ(rows[1].columns[2], "File Folder");
    EXPECT_EQ(rows[2].columns[1], "1.465 Kb");
    EXPECT_EQ(rows[2].columns[2], "Astro Image");
    EXPECT_EQ(rows[3].icon, kAstroIconFits);

    // rows still holds the four entries from above, so the empty check proves that a failed
    // listing also clears its output.
    EXPECT_EQ(ListAstroFolder((folder + "/missing").c_str(), rows), 0);
    EXPECT_TRUE(rows.empty());
}

TEST(AstroFiles, ColumnTexts) {
    struct Size {
        uint64_t bytes;
        const char* text;
    };
    // The unit changes at 1000, although each unit is 1024 of the one below: 1000 / 1024 gives
    // 0.977 Kb. The unit is picked before rounding, so 1023999 bytes, 999.999 Kb, shows as 1000.0
    // Kb and one byte more moves on to Mb.
    const Size sizes[] = {{0, "0 Bytes"},           {999, "999 Bytes"},       {1000, "0.977 Kb"},
                          {1500, "1.465 Kb"},       {20480, "20.00 Kb"},      {1023999, "1000.0 Kb"},
                          {1024000, "0.977 Mb"},    {2000000, "1.907 Mb"},    {500000000, "476.8 Mb"}};
    for (const Size& s : sizes) EXPECT_EQ(AstroFileSizeText(s.bytes, kAstroIconFits), s.text) << s.bytes;
    EXPECT_EQ(AstroFileSizeText(5000, kAstroIconFolder), "---");

    EXPECT_EQ(AstroFileTypeText("moon.jpg", kAstroIconImage), "JPG File");
    EXPECT_EQ(AstroFileTypeText("moon.Png", AstroFileIcon("moon.Png", false)), "PNG File");
    EXPECT_EQ(AstroFileIcon("moon.Bmp", false), kAstroIconImage);
    EXPECT_EQ(AstroFileIcon("moon.fits", false), -1);
    EXPECT_EQ(AstroFileIcon("..", true), kAstroIconParent);

    struct Time {
        LocalTime t;
        const char* text;
    };
    // The third number never reaches the text. Hour 0 reads as 12 am and hour 12 as 12 pm, and the
    // year keeps two digits.
    const Time times[] = {
        {{2026, 12, 2, 15, 0, 5, 0, 0}, "12/15/26  12:05 am"},
        {{1999, 1, 0, 3, 12, 30, 0, 0}, "01/03/99  12:30 pm"},
        {{2000, 7, 0, 4, 23, 59, 0, 0}, "07/04/00  11:59 pm"},
    };
    for (const Time& t : times) EXPECT_EQ(AstroFileTimeText(t.t), t.text);

    // A dot holds the place of each attribute that is not set; 15 sets the four low bits and
    // brings out all four letters.
    EXPECT_EQ(AstroFileAttributeText(0), " .    .    .    . ");
    EXPECT_EQ(AstroFileAttributeText(kAstroArchive | kAstroReadOnly), "A   .   R   . ");
    EXPECT_EQ(AstroFileAttributeText(15), "A  H  R  S");
}

// A row with the given texts for the sort tests.
static AstroFileRow Row(const char* name, int icon, const char* size, const char* modified) {
    // Columns 2 and 4 stay unset because no case sorts by them.
    AstroFileRow row;
    row.icon = icon;
    row.columns[0] = name;
    row.columns[1] = size;
    row.columns[3] = modified;
    return row;
}

TEST(AstroFiles, SortsKeepFoldersOnTopInBothDirections) {
    // Plain text order would fail here: img10 sorts before img9 as text, and 999 Bytes would
    // follow 1.907 Mb. The year 79 has to count as 2079, later than 00, while 99 stays 1999.
    const std::vector<AstroFileRow> rows = {
        Row("big.fit", 9, "1.907 Mb", "01/01/00  12:00 am"), Row("sub", 1, "---", "06/01/98  10:00 am"),
        Row("small.fit", 9, "999 Bytes", "12/31/99  11:59 pm"), Row("..", 0, "---", "01/01/01  01:00 am"),
        Row("mid.jpg", 8, "20.00 Kb", "12/31/99  12:30 pm"), Row("img10.fit", 9, "1.465 Kb", "01/01/00  12:01 am"),
        Row("img9.fit", 9, "2.000 Kb", "03/01/79  09:00 am"),
    };
    struct Case {
        const char* name;
        int sort;
        std::vector<std::string> order;
    };
    // For the modified column the plain direction is newest first, and the descending bit turns it
    // to oldest first.
    const Case cases[] = {
        {"name", kAstroSortName, {"..", "sub", "big.fit", "img9.fit", "img10.fit", "mid.jpg", "small.fit"}},
        {"size up", kAstroSortSize, {"..", "sub", "small.fit", "img10.fit", "img9.fit", "mid.jpg", "big.fit"}},
        {"size down", kAstroSortSize | kAstroSortDescending,
         {"..", "sub", "big.fit", "mid.jpg", "img9.fit", "img10.fit", "small.fit"}},
        {"modified, newest first", kAstroSortModified,
         {"..", "sub", "img9.fit", "img10.fit", "big.fit", "small.fit", "mid.jpg"}},
        {"modified, oldest first", kAstroSortModified | kAstroSortDescending,
         {"..", "sub", "mid.jpg", "small.fit", "big.fit", "img10.fit", "img9.fit"}},
    };
    for (const Case& c : cases) {
        std::vector<AstroFileRow> sorted = rows;
        SortAstroFileRows(sorted, c.sort);
        EXPECT_EQ(Names(sorted), c.order) << c.name;
    }
}

TEST(AstroFiles, HeaderClicksChooseAndToggle) {
    int sort = ClickAstroSortColumn(kAstroSortName, kAstroSortSize);
    EXPECT_EQ(sort, kAstroSortSize);
    sort = ClickAstroSortColumn(sort, kAstroSortSize);
    EXPECT_EQ(sort, kAstroSortSize | kAstroSortDescending);
    EXPECT_EQ(ClickAstroSortColumn(sort, kAstroSortSize), kAstroSortSize);
    // sort still holds size with the descending bit, so this shows that a new column starts
    // without it.
    EXPECT_EQ(ClickAstroSortColumn(sort, kAstroSortType), kAstroSortType);
}

}  // namespace
