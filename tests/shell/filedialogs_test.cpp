// What the file dialogs decide: filter lists, export suffixes, the answer
// of a multiple selection, typed paths, the remembered geometry, Re-Call
// rows, preview texts and the templates of new graphic documents.
#include "shell/filedialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "format/savefile.h"

// The lists are checked in two forms: as pairs of description and pattern, and as the flat text in
// which a NUL ends each string and one more NUL ends the list. The last entry of the open list
// takes any name with "*", while the load list ends with "*.*".
TEST(FileDialogFilters, FrameListsInTheSystemForm) {
    std::vector<FilterPair> open = FrameFilterPairs(kOpenFilters);
    ASSERT_EQ(open.size(), 7u);
    EXPECT_STREQ(open[3].description, "PCB CAD Files (*.pcb, *.sch, *.sh?)");
    EXPECT_STREQ(open.back().patterns, "*");
    EXPECT_STREQ(FrameFilterPairs(kLoadFilters).back().patterns, "*.*");
    EXPECT_STREQ(FrameFilterPairs(kSaveAsFilters)[5].description, "Pixel Arrays");
    std::string text = FrameFilterText(kSaveAsFilters);
    // The 35 characters are 22 of description, a NUL, 11 of patterns and a NUL. The length is
    // passed to std::string because the literal holds NULs and would otherwise be cut at the first
    // one.
    EXPECT_EQ(text.compare(0, 35, std::string("Assembler Source Files\0*.asm;*.a86\0", 35)), 0);
    // The last four characters are the NUL after the last description, the pattern "*", its own
    // NUL and the NUL that closes the whole list.
    EXPECT_EQ(text.substr(text.size() - 4), std::string(")\0*\0\0", 5).substr(1));
    EXPECT_EQ(ImportFilters(false).size(), 19u);
    EXPECT_EQ(ImportFilters(true).size(), 16u);
    // An entry's value carries the document kind in its upper 16 bits, so this last entry names
    // kind 7 with a zero code below it.
    EXPECT_EQ(ImportFilters(true).back().value, 7u << 16);
}

// Save As starts its type list at the document's own kind, whatever a
// save before chose; the export list at its own kind and code.
TEST(FileDialogFilters, SaveAsStartsAtTheDocumentsOwnKindAndCode) {
    const std::vector<FilterPair> pairs = FrameFilterPairs(kSaveAsFilters);
    struct Case {
        const char* name;
        const char* path;
        int kind;
        uint16_t code;
        const char* filter;   // the description of the filter shown first
        int exportIndex;      // the export entry shown first
    } cases[] = {
        {"a JPEG", "C:\\photos\\IMG_0001.JPG", kEditorPixel, FileTypeCodeOf('J', 'P'), "Pixel Arrays", 5},
        {"a new pixel document", "C:\\work\\unnamed.pix", kEditorPixel, FileTypeCodeOf('V', '6'), "Pixel Arrays", 0},
        {"an astro FITS image", "m31.fit", kEditorAstro, FileTypeCodeOf('F', 'T'), "Pixel Arrays", 2},
        {"a board", "C:\\cad\\amp.pcb", kEditorPcb, FileTypeCodeOf('C', '6'), "PCB CAD Files", 0},
        {"a Gerber plot", "C:\\cad\\amp.top", kEditorDrawing, FileTypeCodeOf('G', 'P'), "Gerber Photo Plots", 4},
        {"C source", "C:\\src\\main.c", kEditorText, FileTypeCodeOf('A', 'T'), "C++ Source Files", 0},
        {"assembler", "boot.asm", kEditorText, FileTypeCodeOf('A', 'T'), "Assembler Source Files", 0},
        {"a text of no listed suffix", "C:\\notes\\README", kEditorText, FileTypeCodeOf('A', 'T'),
         "All Files (*.*)", 0},
        {"a JPEG read as a hex dump stays a text", "C:\\p\\a.jpg", kEditorText, FileTypeCodeOf('H', 'X'),
         "All Files (*.*)", 0},
        {"a map", "C:\\maps\\town.gis", 6, FileTypeCodeOf('C', '6'), "All Files (*.*)", 0},
    };
    // The Save As index counts from 1, the export index from 0. "Pixel Arrays" stands at pairs[5],
    // so the JPEG needs index 6. The two range checks are ASSERTs because the subscript below them
    // would otherwise read outside the list.
    for (const Case& c : cases) {
        int index = SaveAsFilterIndexOf(c.path, c.kind);
        ASSERT_GE(index, 1) << c.name;
        ASSERT_LE(size_t(index), pairs.size()) << c.name;
        EXPECT_STREQ(pairs[size_t(index - 1)].description, c.filter) << c.name;
        EXPECT_EQ(ExportFilterIndex((uint32_t(c.kind) << 16) | c.code), c.exportIndex) << c.name;
    }
}

TEST(FileDialogFilters, ExportListsAndTheSuffixTheyPutOnTheName) {
    // The key joins both choices in one number: the upper half picks the list by kind, the lower
    // half is the code that picks the entry shown first. With the same kind 2, code C6 gives entry
    // 0 and code GP entry 4.
    const uint32_t board = (2u << 16) | FileTypeCodeOf('C', '6');
    std::vector<ExportFilter> list = ExportFilters(board);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(ExportFilterIndex(board), 0);
    EXPECT_EQ(ExportFilterIndex((2u << 16) | FileTypeCodeOf('G', 'P')), 4);
    struct Case {
        const char* name;
        uint32_t kind;
        const char* description;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"board to Gerber", 2, "Gerber Photo Plot (RS234-D)", "board.pcb", "board.ger"},
        {"board to DXF", 2, "AutoCad V2.5 (DXF)", "board.pcb", "board.dxf"},
        {"board to GenCad", 2, "GenCad (PCB)", "board.pcb", "board.cad"},
        {"board to PDF", 2, "Adobe V1.3 (PDF)", "board.pcb", "board.pdf"},
        {"native leaves the name", 2, "Tavrel V6 (Self-defining format)", "board.pcb", "board.pcb"},
        {"schematic to Gerber", 3, "Gerber Photo Plot (RS234-D)", "amp.sch", "amp.ger"},
        {"embroidery to PEC", 5, "Brother (PEC)", "rose.soe", "rose.pec"},
        {"pixel to PNG", 7, "Portable Network Graphics (PNG)", "m31.zuv", "m31.png"},
        {"picture to JPEG", 15, "JFIF Compliant (JPG)", "sheet.dwg", "sheet.jpg"},
        {"no suffix: appended", 1, "Excel CSV Format", "table", "table.csv"},
        {"a leading dot only: appended", 1, "Ascii Text Format", ".profile", ".profile.txt"},
        {"last dot replaced", 2, "Gerber Photo Plot (RS234-D)", "my.board.pcb", "my.board.ger"},
    };
    for (const Case& c : cases) {
        const ExportFilter* found = nullptr;
        // The list is kept in a variable of its own because found points into it and is still read
        // after the search loop. The code half of the key is zero here, so the kind alone has to
        // select the list.
        std::vector<ExportFilter> entries = ExportFilters(c.kind << 16);
        for (const ExportFilter& e : entries)
            if (std::strcmp(e.description, c.description) == 0) found = &e;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->value >> 16, c.kind) << c.name;
        // The suffix replaces everything from the last dot, so "my.board.pcb" becomes
        // "my.board.ger". A dot in first place does not begin a suffix, so ".profile" grows to
        // ".profile.txt" instead of losing its name.
        EXPECT_EQ(ApplyExportSuffix(c.typed, found->suffix), c.result) << c.name;
    }
    // Kinds without a list of their own get the text list, as kind 1.
    for (uint32_t kind : {0u, 9u, 14u}) {
        // The entries carry kind 1 rather than the kind asked for, so a caller must take the kind
        // from the chosen entry's value and not from its own request.
        std::vector<ExportFilter> text = ExportFilters(kind << 16);
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text[1].value, (1u << 16) | FileTypeCodeOf('C', 'S'));
    }
}

// A space right after the dot also means no suffix, as in "a. b", while a space further on does no
// harm, as in "a.b c". A name that ends in its dot has none either.
TEST(FileDialogFilters, ANameHasASuffixOnlyWithTextAfterANonLeadingDot) {
    const std::pair<const char*, bool> cases[] = {
        {"board.pcb", true}, {"board", false}, {"board.", false}, {".pcb", false}, {"a.b c", true}, {"a. b", false},
    };
    for (auto [name, has] : cases) EXPECT_EQ(HasFileSuffix(name), has) << name;
}

TEST(FileDialogAnswers, MultipleSelectionsFitWholeOrAreRefused) {
    char buffer[64];
    size_t offset = 0;
    // The answer is the folder, then each bare name, each ended by a NUL, with one more NUL at the
    // end. Here that is 8 + 6 + 6 + 1 = 21 bytes, and offset 8 is where the first name begins.
    ASSERT_EQ(BuildMultipleSelection("C:\\work", {"a.pcb", "b.sch"}, buffer, sizeof buffer, &offset), 1);
    EXPECT_EQ(offset, 8u);
    EXPECT_EQ(std::string(buffer, 21), std::string("C:\\work\0a.pcb\0b.sch\0\0", 21));
    // Reading the answer back puts the folder in front of each name, with a backslash between them
    // that the buffer itself does not hold.
    EXPECT_EQ(SelectedPaths(buffer, sizeof buffer, offset),
              (std::vector<std::string>{"C:\\work\\a.pcb", "C:\\work\\b.sch"}));
    // Only folders chosen: the folder and two NULs, no paths.
    ASSERT_EQ(BuildMultipleSelection("C:\\work", {}, buffer, sizeof buffer, &offset), 1);
    // An empty choice still counts as success, so a caller learns that no file was chosen only
    // from the empty list of paths.
    EXPECT_TRUE(SelectedPaths(buffer, sizeof buffer, offset).empty());
    // One byte short: refused, nothing half written.
    char small[20];
    // The array starts uninitialised, so a zero first byte shows that the refusal itself writes an
    // empty string. The next call takes exactly 21 bytes, which fixes the limit from both sides.
    EXPECT_EQ(BuildMultipleSelection("C:\\work", {"a.pcb", "b.sch"}, small, sizeof small, &offset), 0);
    EXPECT_EQ(small[0], 0);
    char exact[21];
    EXPECT_EQ(BuildMultipleSelection("C:\\work", {"a.pcb", "b.sch"}, exact, sizeof exact, &offset), 1);
    // A single path; a root folder keeps one backslash.
    const char single[] = "C:\\work\\a.pcb";
    // Offset 8 is the place just behind the last backslash. In a single path the byte before the
    // offset is that backslash, in a multiple answer it is the NUL after the folder.
    EXPECT_EQ(SelectedPaths(single, sizeof single, 8), std::vector<std::string>{"C:\\work\\a.pcb"});
    // The literal's own closing NUL serves as the second NUL that ends the list. The folder "C:\"
    // already ends in a backslash, so joining must not add another.
    const char root[] = "C:\\\0x.txt\0";
    EXPECT_EQ(SelectedPaths(root, sizeof root, 4), std::vector<std::string>{"C:\\x.txt"});
    // A buffer whose last name lacks its NUL gives no cut name.
    const char cut[] = {'C', ':', 0, 'a', 'b'};
    // The scan is bounded by the size passed in: the name starts at byte 3, no NUL follows within
    // the 5 bytes, and so the name is dropped.
    EXPECT_TRUE(SelectedPaths(cut, sizeof cut, 3).empty());
}

TEST(FileDialogAnswers, TypedPathsAndUrls) {
    EXPECT_EQ(NormaliseTypedPath("file:///C:/My%20Work/boards"), "C:\\My Work\\boards");
    EXPECT_EQ(NormaliseTypedPath("FILE:///d:/x"), "d:\\x");
    EXPECT_EQ(NormaliseTypedPath("C:\\plain"), "C:\\plain");
}

TEST(FileDialogState, BoxGeometryInItsSettingsForm) {
    std::vector<int> open = {10, 20, 800, 600, 300, -4, 0x13, 100, 50, 100, 100, 60};
    open.pop_back();
    // Eleven numbers remain after the pop. A semicolon follows the fifth and a colon the seventh,
    // commas stand elsewhere, and 0x13 is written in decimal as 19.
    EXPECT_EQ(FormatBoxState(open), "10,20,800,600,300;-4,19:100,50,100,100");
    std::vector<int> read;
    ASSERT_EQ(ParseBoxState("10,20,800,600,300;-4,19:100,50,100,100", read, 11), 1);
    EXPECT_EQ(read, open);
    ASSERT_EQ(ParseBoxState("1x2x3x4x5x6x7x8x9", read, 9), 1);   // any separator
    EXPECT_EQ(read[8], 9);
    // Three numbers are fewer than the nine asked for, so the call fails and the values read
    // before stay usable.
    EXPECT_EQ(ParseBoxState("1,2,3", read, 9), 0);
    EXPECT_EQ(read[8], 9);   // unchanged
}

TEST(FileDialogState, ReCallRows) {
    RecallRow row;
    // The stamp fills 17 characters and a space follows, so the path begins at index 18. The
    // stored single space between date and time becomes two in the row.
    ASSERT_EQ(SplitRecallValue("04/07/03 12:05 am C:\\work\\board.pcb", &row), 1);
    EXPECT_EQ(row.lastAccess, "04/07/03  12:05 am");
    EXPECT_EQ(row.fileName, "board.pcb");
    EXPECT_EQ(row.folder, "C:\\work");
    EXPECT_EQ(RecallRowPath(row), "C:\\work\\board.pcb");
    ASSERT_EQ(SplitRecallValue("04/07/03 12:05 am C:\\a.txt", &row), 1);
    EXPECT_EQ(row.folder, "C:\\");
    EXPECT_EQ(RecallRowPath(row), "C:\\a.txt");
    // Without a backslash the whole text goes into the folder. The row is reused and last held
    // "a.txt", so a name left over from that call would show up in the joined path.
    ASSERT_EQ(SplitRecallValue("04/07/03 12:05 am plain", &row), 1);
    EXPECT_EQ(row.folder, "plain");
    EXPECT_EQ(RecallRowPath(row), "plain");
    EXPECT_EQ(SplitRecallValue("04/07/03 12:05 am C", &row), 0);   // 19 characters
}

TEST(FileDialogPreview, TypeAndSizeTexts) {
    struct Case {
        int kind;
        const char* code;
        const char* text;
    };
    // A code is looked up within its kind: C6 is known for kind 2 but not for kind 6. Kinds 1, 5
    // and 7 have an unknown text of their own, kinds 6 and 9 the general one.
    const Case cases[] = {
        {1, "AT", "ASCII Text"},         {1, "HX", "[Hexdump]"},       {1, "QQ", "Unknown Text Data"},
        {2, "C6", "Tavrel Version 6"},   {3, "TS", "Tango Schematic"}, {4, "ED", "Excellon Drill Holes"},
        {5, "ZZ", "Unknown CAD Data"},   {7, "PG", "PNG Pixel Array"}, {8, "DV", "TeX DVI Image"},
        {7, "ZZ", "Unknown Pixel array"}, {6, "C6", "Unknown File Type"}, {9, "AT", "Unknown File Type"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PreviewTypeText(c.kind, FileTypeCodeOf(c.code[0], c.code[1])), c.text) << c.kind << c.code;
    // The unit is chosen from the exact byte count before rounding, which is why 1048575 reads
    // "1024.0 Kb" and not "1.0 Mb".
    const std::pair<uint64_t, const char*> sizes[] = {
        {1023, "1023 Bytes"}, {1024, "1.0 Kb"}, {1048575, "1024.0 Kb"}, {1048576, "1.0 Mb"}, {20971520, "20.0 Mb"},
    };
    for (auto [size, text] : sizes) EXPECT_EQ(PreviewSizeText(size), text) << size;
}

TEST(FileDialogTemplates, NewGraphicDocuments) {
    struct Case {
        int answer;
        const char* templateName;
        const char* newName;
    };
    // The cases fit blocks of four sizes for each sheet type: 4 is size D of the boards, 6 size B
    // of the schematics and 12 size D of the drawings.
    const Case cases[] = {
        {1, "Size_A.pcb", "unnamed.pcb"}, {4, "Size_D.pcb", "unnamed.pcb"}, {6, "Size_B.sch", "unnamed.sch"},
        {12, "Size_D.dwg", "unnamed.dwg"}, {13, "Empty.soe", "unnamed.soe"}, {16, "Empty.zuv", "unnamed.zuv"},
    };
    for (const Case& c : cases) {
        std::string t, n;
        ASSERT_EQ(NewGraphicsNames(c.answer, &t, &n), 1) << c.answer;
        EXPECT_EQ(t, c.templateName);
        EXPECT_EQ(n, c.newName);
    }
    std::string t, n;
    // The answers 0 and 17 lie just outside the range 1 to 16 and are refused.
    EXPECT_EQ(NewGraphicsNames(0, &t, &n), 0);
    EXPECT_EQ(NewGraphicsNames(17, &t, &n), 0);
}

TEST(FileProgress, TheCounterAdds256PerStep) {
    // The function gets only the text on display, so the running count is read back from it: 512
    // plus 256 gives "768 Kb".
    EXPECT_EQ(NextProgressCountText("0 Kb"), "256 Kb");
    EXPECT_EQ(NextProgressCountText("512 Kb"), "768 Kb");
}

TEST(FileDialogPreview, InformationOfTheShownDocument) {
    EXPECT_TRUE(PreviewInfoOf(nullptr, 10).name.empty());
    Cell* head = CreateDataFile(nullptr, "C:\\work\\notes.txt", (1u << 16) | FileTypeCodeOf('A', 'T'));
    ASSERT_NE(head, nullptr);
    head->subType |= 0x20 | 0x10;   // read-only, cut short for the preview: the type stays
    StoreDocumentFileTime(head, 0);
    // The size comes from the argument and not from the document, so 1024 gives "1.0 Kb" whatever
    // the document holds.
    PreviewInfo info = PreviewInfoOf(head, 1024);
    EXPECT_EQ(info.name, "notes.txt");
    EXPECT_EQ(info.size, "1.0 Kb");
    EXPECT_EQ(info.type, "ASCII Text");
    EXPECT_EQ(info.date, "");   // no time stored
    StoreDocumentFileTime(head, 132000000000000000ull);
    // Eighteen characters are 8 of date, 2 spaces and 8 of time, as in "04/07/03  12:05 am".
    EXPECT_EQ(PreviewInfoOf(head, 5).date.size(), 18u);
    ReleaseCellTree(head->link);
}
