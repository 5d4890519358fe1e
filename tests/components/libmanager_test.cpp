// The library manager's work on libraries: groups (a default group where a
// text library has none, also without symbol blocks), deleting one of two
// NameLines or a whole entry, components copied from a text library landing
// on a native box's centre, pastes refused whole, and saving that counts
// only the libraries written.
#include "components/libmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/generate.h"
#include "components/liblayout.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "tests/testfiles.h"

namespace {

std::vector<std::string> Lines(Cell* library) {
    std::vector<std::string> lines;
    for (Cell* m = FirstTextLineOf(library); m && m != library; m = NextMember(m)) lines.push_back(LibraryLineText(m));
    return lines;
}

Cell* TextLibrary(const std::vector<const char*>& lines) {
    Cell* library = CreateDataFile(nullptr, nullptr, 1u << 16);
    for (const char* line : lines) AppendTextLine(library, line);
    return library;
}

TEST(LibraryManager, DefaultGroupWhereTheEntriesBegin) {
    struct Case { std::vector<const char*> lines; std::vector<std::string> expected; } cases[] = {
        // No symbol blocks: the group still goes before the first entry.
        {{kLibraryBanner, "", "", ",*** MINE", "R,Resistor", "$$,0,0,1,1,0,R?", ""},
         {kLibraryBanner, "", "", ",*** MINE", ",", ",--- Default Group", "R,Resistor", "$$,0,0,1,1,0,R?", ""}},
        {{kLibraryBanner, "", "", "$AND", "1 ST .01 0 0 1 0", "", "R,Resistor", "$$,0,0,1,1,0,R?", ""},
         {kLibraryBanner, "", "", "$AND", "1 ST .01 0 0 1 0", "", ",", ",--- Default Group", "R,Resistor",
          "$$,0,0,1,1,0,R?", ""}},
        {{kLibraryBanner, "", ""}, {kLibraryBanner, "", "", ",", ",--- Default Group"}},
    };
    for (const Case& c : cases) {
        Cell* library = TextLibrary(c.lines);
        std::vector<Cell*> groups = LibraryGroups(library);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(LibraryGroupName(groups[0]), "Default Group");
        EXPECT_EQ(Lines(library), c.expected);
        EXPECT_EQ(LibraryGroups(library).size(), 1u);   // made once
        // The new, empty library can receive a component.
        Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
        Cell* ring = GetDefaultComponentText(doc);
        for (const char* line : {"Component:: Bounds:0,0;1,1 Name:\"C\" P1:\"C3\"", "EndComp:: InsertionPoint:0,0"})
            AppendTextLine(ring, line);
        std::string refused;
        EXPECT_EQ(AddGroupComponent(library, groups[0], ring, &refused), 1);
        std::vector<Cell*> members = GroupComponents(library, groups[0]);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(LibraryLineText(members[0]), "C,?");
        ReleaseCellTree(doc->link);
        ReleaseCellTree(library->link);
    }
}

TEST(LibraryManager, DeletingANameLineOrAWholeEntry) {
    Cell* library = TextLibrary({kLibraryBanner, "", "", ",--- Logic", "7400,NAND", "74LS00,NAND LS",
                                 "$NAND,0,0,1,1,0,U?d", "L0\tA\t1", "", "7404,Inverter", "$,0,0,1,1,0,U?f", "L0\tA\t1", ""});
    std::vector<Cell*> members = GroupComponents(library, LibraryGroups(library)[0]);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(DeleteGroupComponent(library, members[1]), 1);   // one of two NameLines
    EXPECT_EQ(Lines(library), (std::vector<std::string>{kLibraryBanner, "", "", ",--- Logic", "7400,NAND",
                                                         "$NAND,0,0,1,1,0,U?d", "L0\tA\t1", "", "7404,Inverter",
                                                         "$,0,0,1,1,0,U?f", "L0\tA\t1", ""}));
    EXPECT_EQ(DeleteGroupComponent(library, members[2]), 1);   // the only one: the whole entry
    EXPECT_EQ(Lines(library), (std::vector<std::string>{kLibraryBanner, "", "", ",--- Logic", "7400,NAND",
                                                         "$NAND,0,0,1,1,0,U?d", "L0\tA\t1", ""}));
    EXPECT_TRUE(library->subType & kDocModified);
    ReleaseCellTree(library->link);
}

TEST(LibraryManager, PartsCopiedFromATextLibraryLandOnANativeBoxsCentre) {
    Cell* source = TextLibrary({kLibraryBanner, "", "", ",--- Passives", "R,Resistor", "$$,-.1,-.05,.1,.05,0,R?",
                                "3 CT 6 -.1 0 .05 .05 0 0 1", "3 CT 6 .1 0 .05 .05 0 0 2", "", "C,Capacitor",
                                "$$,-.1,-.05,.1,.05,0,C?", "3 CT 6 -.1 0 .05 .05 0 0 1", ""});
    Cell* scratch = CreateDataFile(nullptr, nullptr, 2u << 16);
    std::vector<std::vector<std::string>> copied;
    for (Cell* name : GroupComponents(source, LibraryGroups(source)[0])) {
        Cell* ring = GenerateComponentTextIn(scratch, name, 0, 0);
        std::vector<std::string> lines;
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) lines.push_back(LibraryLineText(m));
        copied.push_back(lines);
    }
    std::string clipboard = ComponentClipboardText(copied);
    EXPECT_EQ(clipboard.rfind("Quorvanta Clipboard Data\r\n\r\nComponent:: ", 0), 0u);

    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(native, native, "Fill:: Layer:1 Style:3 Bounds:2,2;4,3 Vertices:2,2;4,2;4,3;2,3 Data:Parts", 0, 0, 1, 0);
    std::vector<Cell*> groups = LibraryGroups(native);
    ASSERT_EQ(groups.size(), 1u);
    std::string refused;
    EXPECT_EQ(PasteGroupComponents(native, groups[0], clipboard, &refused), 2);
    std::vector<Cell*> members = GroupComponents(native, groups[0]);
    ASSERT_EQ(members.size(), 2u);
    for (Cell* c : members) {
        ComponentCells cells;
        ASSERT_TRUE(IndexComponentCells(&cells, c));
        EXPECT_NEAR(cells.x->a.d, 3.0, 1e-9);
        EXPECT_NEAR(cells.y->a.d, 2.5, 1e-9);
    }
    // The same text pasted into the text library goes in below its group.
    EXPECT_EQ(PasteGroupComponents(source, LibraryGroups(source)[0], clipboard, &refused), 2);
    EXPECT_EQ(GroupComponents(source, LibraryGroups(source)[0]).size(), 4u);
    ReleaseCellTree(scratch->link);
    ReleaseCellTree(native->link);
    ReleaseCellTree(source->link);
}

TEST(LibraryManager, PastesAreRefusedWhole) {
    const std::string head = "Quorvanta Clipboard Data\r\n\r\n";
    const std::string good = "Component:: Bounds:0,0;1,1 Name:\"A\" P1:\"U1\"\r\nEndComp:: InsertionPoint:0,0\r\n";
    struct Case { std::string text; int answer; const char* field; } cases[] = {
        {head + good, 1, ""},
        {head + good + "Component:: Bounds:0,0;1,1 Name:\"B\"\r\nPad:: Type:S1 Pin:1\r\n", -1, ""},   // no end
        {head + good + "Component:: Name:\"" + std::string(70000, 'x') + "\"\r\nEndComp:: InsertionPoint:0,0\r\n", -1, ""},
        {head + good + "Component:: Name:\"R\" P2:\"8.2M, 5%\"\r\nEndComp:: InsertionPoint:0,0\r\n", -1, "P2"},
        {head, 0, ""},
    };
    for (const Case& c : cases) {
        Cell* library = TextLibrary({kLibraryBanner, "", "", ",--- G"});
        std::string refused;
        EXPECT_EQ(PasteGroupComponents(library, LibraryGroups(library)[0], c.text, &refused), c.answer);
        EXPECT_EQ(refused, c.field);
        EXPECT_EQ(Lines(library).size(), c.answer > 0 ? 7u : 4u);   // nothing written when refused
        EXPECT_EQ((library->subType & kDocModified) != 0, c.answer > 0);
        ReleaseCellTree(library->link);
    }
}

class LibrarySaving : public testfiles::TempFolderTest<std::string> {
protected:
    LibrarySaving() : TempFolderTest("libsave") {}
};

TEST_F(LibrarySaving, CountsOnlyTheLibrariesWritten) {
    EditingWindow* preview = NewEditingWindowRecord(kEditorDrawing, 0);
    preview->ActiveDataFile = CreateDataFile(preview, "Place Component", 4u << 16);
    std::string good = folder + "/Good.lib", bad = folder + "/missing/Bad.lib";
    Cell* first = CreateDataFile(preview, good.c_str(), KindAndCode(kEditorText, 0x4154));
    Cell* second = CreateDataFile(preview, bad.c_str(), KindAndCode(kEditorText, 0x4154));
    for (Cell* library : {first, second}) {
        for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(library, line);
        library->subType |= kDocModified;
    }
    std::string failed;
    EXPECT_EQ(SaveModifiedLibraries(preview, &failed), 1);
    EXPECT_EQ(failed, bad);
    EXPECT_FALSE(first->subType & kDocModified);
    EXPECT_TRUE(second->subType & kDocModified);   // kept with its changes
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(preview);
}

}  // namespace
