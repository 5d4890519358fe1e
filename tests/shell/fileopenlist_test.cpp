// The File Open list's column texts, icons and order.
#include "shell/fileopenlist.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileOpenList, SizeTexts) {
    struct Case {
        uint64_t size;
        const char* text;
    };
    // Bytes give way to Kb at 1000 and Kb to Mb at 1024000, though the division is by 1024, so
    // 1000 bytes read 0.977 Kb. The decimals shrink as the number grows: three below 10, two below
    // 100, then one. Mb is the largest unit, and 5120 Mb shows no decimals.
    const Case cases[] = {
        {0, "0 Bytes"},          {999, "999 Bytes"},      {1000, "0.977 Kb"},      {1024, "1.000 Kb"},
        {10239, "9.999 Kb"},     {10240, "10.00 Kb"},     {102400, "100.0 Kb"},    {1023999, "1000.0 Kb"},
        {1024000, "0.977 Mb"},   {1048576, "1.000 Mb"},   {20971520, "20.00 Mb"},  {1073741824, "1024.0 Mb"},
        {5368709120ull, "5120 Mb"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSizeText(c.size, false), c.text) << c.size;
    // With the flag set the size is ignored and dashes are shown, the same text the sorting cases
    // use for folders.
    EXPECT_EQ(FileSizeText(12345, true), "---");
}

TEST(FileOpenList, ModifiedAndAttributeTexts) {
    // The third value does not appear in the text: here it is 1 while the day is 7. Hour 0 is
    // written as 12 am, and hour 12 in the next case as 12 pm.
    EXPECT_EQ(DateStampText(LocalTime{2003, 4, 1, 7, 0, 5, 0, 0}, "  "), "04/07/03  12:05 am");
    EXPECT_EQ(DateStampText(LocalTime{1999, 12, 5, 31, 12, 30, 0, 0}, "  "), "12/31/99  12:30 pm");
    EXPECT_EQ(DateStampText(LocalTime{2026, 1, 1, 2, 13, 0, 0, 0}, "  ").size(), 18u);
    // The flags come in the order A, H, R, S, and an unset one leaves a dot in its place.
    EXPECT_EQ(FileAttributesText(true, false, true, false), "A   .   R   . ");
    EXPECT_EQ(FileAttributesText(false, true, false, true), " .   H   .   S");
}

TEST(FileOpenList, IconsAndTypesByExtension) {
    struct Case {
        const char* name;
        int icon;
        const char* type;
    };
    // The type text depends on both extension and icon. "bom" has a text of its own although it
    // shares the text icon, "top" takes the text of the plot icon, and "xyz" falls back to its
    // capitals followed by "File". Endings with digits, such as s07 or n12, are recognised as
    // families.
    const Case cases[] = {
        {"board.pcb", kIconBoard, "Circuit Board"},   {"sheet.SCH", kIconSchematic, "Schematic Sheet"},
        {"sheet.s07", kIconSchematic, "Schematic Sheet"}, {"net.n12", kIconText, "ASCII Text"},
        {"parts.bom", kIconText, "Bill of Materials"}, {"copper.top", kIconPlot, "Plot File"},
        {"mill.ml3", kIconPlot, "Plot File"},          {"draw.dxf", kIconPlot, "AutoCAD Drawing"},
        {"photo.png", kIconPixel, "Pixel Array"},      {"m31.fit", kIconAstro, "Astro Image"},
        {"main.cpp", kIconPad, "Program Source"},      {"io.h", kIconPad, "Program Header"},
        {"notes.txt", kIconPad, "TXT File"},           {"setup.exe", kIconProgram, "Executable"},
        {"data.xyz", kIconNone, "XYZ File"},
    };
    for (const Case& c : cases) {
        std::string extension = FileExtension(c.name);
        int icon = FileIconOfExtension(extension);
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(FileTypeText(extension, icon, false), c.type) << c.name;
    }
    EXPECT_EQ(FileTypeText("", kIconFolder, true), "File Folder");
    EXPECT_EQ(FileExtension("README"), "");
    // An extension learnt from the system keeps its icon, a long one whole.
    EXPECT_EQ(FileIconOfExtension("longext"), kIconNone);
    // The learnt icon is kept outside this test's variables, so the check for kIconNone has to
    // come before this call. Afterwards the extension is found in either case, but only at full
    // length: "longe" does not match.
    EXPECT_EQ(LearnFileIcon("longext", 10), 1);
    EXPECT_EQ(FileIconOfExtension("LONGEXT"), 10);
    EXPECT_EQ(FileIconOfExtension("longe"), kIconNone);
}

TEST(FileOpenList, FiltersAndHiddenFolders) {
    // Patterns are separated by semicolons, compared without regard to case, and one match is
    // enough. A question mark stands for a character, so "*.s1?" takes "sheet.s12". An empty
    // filter matches nothing.
    EXPECT_TRUE(NameMatchesFilter("board.PCB", "*.pcb;*.sch"));
    EXPECT_TRUE(NameMatchesFilter("sheet.s12", "*.pcb;*.s1?"));
    EXPECT_FALSE(NameMatchesFilter("notes.txt", "*.pcb;*.sch"));
    EXPECT_TRUE(NameMatchesFilter("anything", "*"));
    EXPECT_FALSE(NameMatchesFilter("anything", ""));
    // The parent entry is the exception to the rule that hides names with a leading dot; without
    // it the list would offer no way up.
    EXPECT_TRUE(FolderIsListed(".."));
    EXPECT_TRUE(FolderIsListed("src"));
    EXPECT_FALSE(FolderIsListed("."));
    EXPECT_FALSE(FolderIsListed(".git"));
}

TEST(FileOpenList, SortingByEachColumn) {
    struct Case {
        const char* name;
        int sortWord;
        int iconA;
        const char* a;
        int iconB;
        const char* b;
        int sign;   // of the comparison
    };
    // The comparison sees only icons and column texts, so sizes and dates are worked out from what
    // is shown. 1000.0 Kb is 1024000 bytes and 0.977 Mb about 1024459, so the Kb entry comes
    // first. Dates run newest first without the descending flag, and year 00 counts as later than
    // 99. The parent (icon 0) and folders (icon 1) keep their place in both directions, while icon
    // -1 is still a file and follows a folder.
    const Case cases[] = {
        {"name: natural order", kOpenColumnName, 6, "file2.txt", 6, "FILE10.txt", -1},
        {"name descending", kOpenColumnName | kOpenSortDescending, 6, "file2.txt", 6, "file10.txt", 1},
        {"parent before folders, descending too", kOpenColumnName | kOpenSortDescending, 0, "..", 1, "a", -1},
        {"folders before files, descending too", kOpenColumnName | kOpenSortDescending, 1, "zz", 4, "a", -1},
        {"files without icon are files", kOpenColumnName, -1, "a", 1, "b", 1},
        {"size: bytes before Kb", kOpenColumnSize, 4, "999 Bytes", 4, "0.977 Kb", -1},
        {"size: Kb before Mb", kOpenColumnSize, 4, "1000.0 Kb", 4, "0.977 Mb", -1},
        {"size: equal", kOpenColumnSize, 4, "1.000 Kb", 4, "1024 Bytes", 0},
        {"size: folders equal", kOpenColumnSize, 1, "---", 1, "---", 0},
        {"size descending", kOpenColumnSize | kOpenSortDescending, 4, "2.000 Mb", 4, "1.500 Mb", -1},
        {"modified: 99 before 98", kOpenColumnModified, 4, "01/05/99  10:00 am", 4, "01/05/98  10:00 am", -1},
        {"modified: 00 before 99", kOpenColumnModified, 4, "01/05/00  10:00 am", 4, "12/31/99  10:00 am", -1},
        {"modified: 1 am before 12:30 am", kOpenColumnModified, 4, "01/05/00  01:00 am", 4,
         "01/05/00  12:30 am", -1},
        {"modified: 12:30 pm after 1 pm", kOpenColumnModified, 4, "01/05/00  12:30 pm", 4,
         "01/05/00  01:00 pm", 1},
        {"modified: pm before am", kOpenColumnModified, 4, "01/05/00  01:00 pm", 4, "01/05/00  11:00 am", -1},
        {"modified reversed", kOpenColumnModified | kOpenSortDescending, 4, "01/05/99  10:00 am", 4,
         "01/05/98  10:00 am", 1},
        {"type", kOpenColumnType, 4, "Circuit Board", 4, "Plot File", -1},
        {"attributes", kOpenColumnAttributes, 4, " .    .    .    . ", 4, "A   .   R   . ", -1},
        {"equal after 31 characters", kOpenColumnName, 6, "abcdefghijklmnopqrstuvwxyz01234-one", 6,
         "abcdefghijklmnopqrstuvwxyz01234-two", 0},
    };
    for (const Case& c : cases) {
        int result = FileOpenCompareEntries(c.iconA, c.a, c.iconB, c.b, c.sortWord);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
    }
}

TEST(FileOpenList, HeaderClicksFlipOrChooseTheColumn) {
    // Column and direction share one word. A click on the current column flips the descending
    // flag, and a click on another column starts it ascending, even if the old one was descending.
    EXPECT_EQ(FileOpenSortWordAfterClick(kOpenColumnName, kOpenColumnName), kOpenColumnName | kOpenSortDescending);
    EXPECT_EQ(FileOpenSortWordAfterClick(kOpenColumnName | kOpenSortDescending, kOpenColumnName), kOpenColumnName);
    EXPECT_EQ(FileOpenSortWordAfterClick(kOpenColumnName | kOpenSortDescending, kOpenColumnSize), kOpenColumnSize);
}
