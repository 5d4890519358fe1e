// The library manager's work on libraries: groups (a default group where a
// text library has none, also without symbol blocks), deleting one of two
// NameLines or a whole entry, components copied from a text library landing
// on a native box's centre, pastes refused whole, and saving that counts
// only the libraries written.
#include "components/libmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The caller owns the returned library and releases it through its link.
Cell* TextLibrary(const std::vector<const char*>& lines) {
    Cell* library = CreateDataFile(nullptr, nullptr, 1u << 16);
    for (const char* line : lines) AppendTextLine(library, line);
    return library;
}

TEST(LibraryManager, DefaultGroupWhereTheEntriesBegin) {
    // The group is two lines, "," and ",--- Default Group". They go in after the ",*** MINE" title
    // or the symbol block's closing blank line, directly before the first entry, or at the end of
    // a library that has no entries.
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
        // This call changes the library: finding no group, it writes one and returns it. That is
        // why the text is compared after the call, and why a second call has to find one group and
        // not add another.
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
        // The group made above is passed straight on, so a group written by LibraryGroups must be
        // usable at once, also at the end of a library without entries.
        EXPECT_EQ(AddGroupComponent(library, groups[0], ring, &refused), 1);
        std::vector<Cell*> members = GroupComponents(library, groups[0]);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(LibraryLineText(members[0]), "C,?");
        ReleaseCellTree(doc->link);
        ReleaseCellTree(library->link);
    }
}

TEST(LibraryManager, ANativeLibraryWithoutBoxesGetsOneAroundEverything) {
    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    Cell* cursor = native;
    // The result of one call is handed to the next as the place to continue from, so that the Line
    // and EndComp records follow on from their Component.
    for (const char* line : {"Component:: Bounds:1.5,1.5;2.5,2.5 Name:\"R\" P1:\"R?\"", "Line:: Layer:1 Vertices:1.5,1.5;2.5,2.5",
                             "EndComp:: InsertionPoint:2,2"})
        cursor = ParseNativeRecord(native, cursor, line, 0, 0, 1, 0);
    std::vector<Cell*> groups = LibraryGroups(native);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(LibraryGroupName(groups[0]), "Default Group");
    EXPECT_EQ(GroupComponents(native, groups[0]).size(), 1u);
    LineCells c;
    IndexLineCells(&c, groups[0]);
    // The two corners may be stored in either order, so min and max pick the edge. The component
    // reaches from 1.5 to 2.5, and the box stands 0.1 outside it: 1.4 at the left and 2.6 at the
    // top.
    EXPECT_NEAR(std::min(c.x1->a.d, c.x2->a.d), 1.4, 0.011);
    EXPECT_NEAR(std::max(c.y1->a.d, c.y2->a.d), 2.6, 0.011);
    ReleaseCellTree(native->link);
}

TEST(LibraryManager, DeletingANameLineOrAWholeEntry) {
    Cell* library = TextLibrary({kLibraryBanner, "", "", ",--- Logic", "7400,NAND", "74LS00,NAND LS",
                                 "$NAND,0,0,1,1,0,U?d", "L0\tA\t1", "", "7404,Inverter", "$,0,0,1,1,0,U?f", "L0\tA\t1", ""});
    // The pointers are collected once and used across both deletions, so deleting one NameLine
    // must leave the cells of the others in place. The group has three members in two entries, the
    // first two sharing one ReferenceLine.
    std::vector<Cell*> members = GroupComponents(library, LibraryGroups(library)[0]);
    ASSERT_EQ(members.size(), 3u);
    // 7400 still needs the shared ReferenceLine and its pin line, so just the NameLine of 74LS00
    // goes.
    EXPECT_EQ(DeleteGroupComponent(library, members[1]), 1);   // one of two NameLines
    EXPECT_EQ(Lines(library), (std::vector<std::string>{kLibraryBanner, "", "", ",--- Logic", "7400,NAND",
                                                         "$NAND,0,0,1,1,0,U?d", "L0\tA\t1", "", "7404,Inverter",
                                                         "$,0,0,1,1,0,U?f", "L0\tA\t1", ""}));
    // No other NameLine uses this ReferenceLine, so it goes along with the pin line and the
    // closing blank line. The blank line that ends the 7400 entry has to stay, or that entry would
    // have no end.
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
        // The scratch document serves for both names, so the lines are copied into strings before
        // the next component is generated in it.
        Cell* ring = GenerateComponentTextIn(scratch, name, 0, 0);
        std::vector<std::string> lines;
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) lines.push_back(LibraryLineText(m));
        copied.push_back(lines);
    }
    std::string clipboard = ComponentClipboardText(copied);
    // Searching backwards from position 0 can match just at the start, so this tests that the text
    // begins with the header, a blank line and a Component record.
    EXPECT_EQ(clipboard.rfind("Quorvanta Clipboard Data\r\n\r\nComponent:: ", 0), 0u);

    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(native, native, "Fill:: Layer:1 Style:3 Bounds:2,2;4,3 Vertices:2,2;4,2;4,3;2,3 Data:Parts", 0, 0, 1, 0);
    std::vector<Cell*> groups = LibraryGroups(native);
    ASSERT_EQ(groups.size(), 1u);
    std::string refused;
    // The answer is the number of components pasted. The whole clipboard goes in with one call.
    EXPECT_EQ(PasteGroupComponents(native, groups[0], clipboard, &refused), 2);
    std::vector<Cell*> members = GroupComponents(native, groups[0]);
    ASSERT_EQ(members.size(), 2u);
    for (Cell* c : members) {
        ComponentCells cells;
        ASSERT_TRUE(IndexComponentCells(&cells, c));
        // The box reaches from 2,2 to 4,3, so its centre is (2+4)/2 = 3 and (2+3)/2 = 2.5. Both
        // components land on that same point; they are not spread out.
        EXPECT_NEAR(cells.x->a.d, 3.0, 1e-9);
        EXPECT_NEAR(cells.y->a.d, 2.5, 1e-9);
    }
    // The same text pasted into the text library goes in below its group.
    EXPECT_EQ(PasteGroupComponents(source, LibraryGroups(source)[0], clipboard, &refused), 2);
    // Two members were there and two were pasted, which makes four. The pasted names equal the
    // present ones, so a duplicate name is neither refused nor merged.
    EXPECT_EQ(GroupComponents(source, LibraryGroups(source)[0]).size(), 4u);
    ReleaseCellTree(scratch->link);
    ReleaseCellTree(native->link);
    ReleaseCellTree(source->link);
}

TEST(LibraryManager, TheInsertionPointOfAClipboardComponent) {
    struct Case {
        const char* line;
        double x, y;
    } cases[] = {
        {"EndComp:: InsertionPoint:1.25,-0.5", 1.25, -0.5},
        {"EndComp:: Rotation:90 InsertionPoint:2,3 InsertionPoint:7,7", 2, 3},   // the first one counts
        {"EndComp::", 0, 0},
        {"EndComp:: InsertionPoint:", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that the function writes 0,0 when the record has no point or an
        // empty one, and does not leave the caller's values as they were.
        double x = 9, y = 9;
        ComponentInsertionPoint(c.line, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(y, c.y) << c.line;
    }
}

TEST(LibraryManager, PastesAreRefusedWhole) {
    const std::string head = "Quorvanta Clipboard Data\r\n\r\n";
    const std::string good = "Component:: Bounds:0,0;1,1 Name:\"A\" P1:\"U1\"\r\nEndComp:: InsertionPoint:0,0\r\n";
    // The answer is the number pasted, 0 for a clipboard without components and -1 for a refusal.
    // Refused texts start with a good component, so the tests show that a later bad one also keeps
    // the earlier one out. The field name is filled in just where a field is to blame; a component
    // without an end or with an overlong name leaves it empty.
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
        // The four starting lines plus the NameLine, ReferenceLine and closing blank line of
        // component A make seven.
        EXPECT_EQ(Lines(library).size(), c.answer > 0 ? 7u : 4u);   // nothing written when refused
        // A refused or empty paste must not mark the library as modified, or it would be saved
        // without a change.
        EXPECT_EQ((library->subType & kDocModified) != 0, c.answer > 0);
        ReleaseCellTree(library->link);
    }
}

TEST(LibraryManager, EditingParametersOfATextEntry) {
    const std::vector<const char*> start = {kLibraryBanner, "", "", ",--- Logic", "7400,NAND",
                                            "$NAND,0,0,1,1,0,U?d,,,DIP14", "L0\tA\t1", "", "74LS00,NAND LS",
                                            "7403,NAND OC", "$NAND,0,0,1,1,0,U?d,X,Y,DIP14", "L0\tA\t1", ""};
    // The fields array is indexed by parameter number: 0 is the name, 1 to 9 are P1 to P9. The
    // field value says which of them was edited. Members count NameLines, so 0 is 7400, 1 is
    // 74LS00 and 2 is 7403.
    struct Case {
        const char* name;
        int member;   // index among the group's NameLines
        int field;
        std::vector<std::string> fields;
        const char* refused;
        // Editing P1 rewrites the ReferenceLine, with IC12b stored as IC?b; P9 there survives
        // although the array has it empty. Editing P2 rewrites the NameLine in the order name, P8,
        // P2 to P7, P9, which puts DIP14 six commas after Quad. With one NameLine the
        // ReferenceLine is then cut after P1, but 7403 still needs X, Y and DIP14 from the shared
        // one.
        std::vector<std::pair<int, std::string>> lines;   // line index, text after the edit
    } cases[] = {
        {"Ref ID made generic in the ReferenceLine", 0, 1, {"7400", "IC12b", "", "", "", "", "", "", "NAND", ""}, "",
         {{4, "7400,NAND"}, {5, "$NAND,0,0,1,1,0,IC?b,,,DIP14"}}},
        {"an entry of one NameLine keeps only up to P1 below", 0, 2,
         {"7400", "U?d", "Quad", "", "", "", "", "", "NAND", "DIP14"}, "",
         {{4, "7400,NAND,Quad,,,,,,DIP14"}, {5, "$NAND,0,0,1,1,0,U?d"}}},
        {"a shared ReferenceLine stays whole", 1, 8, {"74LS00", "U?d", "", "", "", "", "", "", "NAND 2", ""}, "",
         {{8, "74LS00,NAND 2"}, {10, "$NAND,0,0,1,1,0,U?d,X,Y,DIP14"}}},
        {"a comma would shift the fields", 0, 2, {"7400", "U?d", "8.2M, 5%", "", "", "", "", "", "NAND", ""}, "P2",
         {{4, "7400,NAND"}}},
        {"a name with a blank", 0, 0, {"74 00", "U?d", "", "", "", "", "", "", "NAND", ""}, "Name", {{4, "7400,NAND"}}},
        {"a bar in the Ref ID", 0, 1, {"7400", "U|1", "", "", "", "", "", "", "NAND", ""}, "P1",
         {{5, "$NAND,0,0,1,1,0,U?d,,,DIP14"}}},
    };
    for (const Case& c : cases) {
        // A fresh library for each row keeps one edit from changing the line numbers and texts the
        // next row expects.
        Cell* library = TextLibrary(start);
        std::vector<Cell*> members = GroupComponents(library, LibraryGroups(library)[0]);
        ASSERT_EQ(members.size(), 3u) << c.name;
        std::string fields[10], refused;
        for (int n = 0; n < 10; n++) fields[n] = c.fields[size_t(n)];
        // An empty refused name means that the edit is expected to succeed; otherwise it names the
        // field that stops it.
        bool stored = *c.refused == 0;
        EXPECT_EQ(EditGroupComponentField(library, members[size_t(c.member)], c.field, fields, &refused), stored ? 1 : 0)
            << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
        EXPECT_EQ((library->subType & kDocModified) != 0, stored) << c.name;
        std::vector<std::string> lines = Lines(library);
        for (const auto& [index, text] : c.lines) EXPECT_EQ(lines[size_t(index)], text) << c.name;
        // The rows list just a line or two, so after a refusal the whole library is compared with
        // its starting text to show that no part of the edit was written.
        if (!stored) {
            EXPECT_EQ(lines, std::vector<std::string>(start.begin(), start.end())) << c.name;
        }
        ReleaseCellTree(library->link);
    }
}

TEST(LibraryManager, EditingAFieldOfANativeComponent) {
    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(native, native, "Fill:: Layer:1 Style:3 Bounds:0,0;2,2 Vertices:0,0;2,0;2,2;0,2 Data:Parts", 0, 0, 1, 0);
    ParseNativeRecord(native, native, "Component:: Bounds:0,0;1,1 Name:\"R\" P1:\"R?\"", 0, 0, 1, 0);
    ParseNativeRecord(native, native, "EndComp:: InsertionPoint:1,1", 0, 0, 1, 0);
    std::vector<Cell*> members = GroupComponents(native, LibraryGroups(native)[0]);
    ASSERT_EQ(members.size(), 1u);
    // The name, P1 and P2 are set and the other seven strings stay empty. The edit is for field 2.
    std::string fields[10] = {"R", "R?", "4K7, 1%"}, refused;
    EXPECT_EQ(EditGroupComponentField(native, members[0], 2, fields, &refused), 1);   // a field record holds a comma
    char text[64];
    GetComponentField(members[0], text, sizeof text, 2, -1);
    EXPECT_STREQ(text, "4K7, 1%");
    EXPECT_TRUE(native->subType & kDocModified);
    ReleaseCellTree(native->link);
}

TEST(LibraryManager, GroupsAddedRenamedAndDeleted) {
    // Text library: a new group before the selected one, renamed, refused
    // while it has a member, deleted with its "," line once empty.
    Cell* library = TextLibrary({kLibraryBanner, "", "", ",", ",--- Logic", "7400,NAND", "$,0,0,1,1,0,U?d", ""});
    Cell* logic = LibraryGroups(library)[0];
    // The new group goes before the one passed in and brings its own "," line, so the text grows
    // by two lines.
    Cell* made = AddLibraryGroup(library, logic, "Analog");
    ASSERT_NE(made, nullptr);
    // A name that starts with a blank gives null, and the comparison below shows that the library
    // text is as it was after the first call.
    EXPECT_EQ(AddLibraryGroup(library, logic, " blank first"), nullptr);
    EXPECT_EQ(Lines(library), (std::vector<std::string>{kLibraryBanner, "", "", ",", ",--- Analog", ",", ",--- Logic",
                                                         "7400,NAND", "$,0,0,1,1,0,U?d", ""}));
    // The same cell is used for the name and the deletion afterwards, so renaming has to keep the
    // group's cell and change just its text.
    EXPECT_EQ(RenameLibraryGroup(library, made, "Linear"), 1);
    EXPECT_EQ(LibraryGroupName(made), "Linear");
    // 7400 still stands below Logic, so the deletion is refused and returns 0; the later
    // comparison shows its lines untouched.
    EXPECT_EQ(DeleteLibraryGroup(library, logic), 0);   // not empty
    EXPECT_EQ(DeleteLibraryGroup(library, made), 1);
    EXPECT_EQ(Lines(library), (std::vector<std::string>{kLibraryBanner, "", "", ",", ",--- Logic", "7400,NAND",
                                                         "$,0,0,1,1,0,U?d", ""}));
    ReleaseCellTree(library->link);

    // Native library: the new box stands right of the extents, 0.5 wide and
    // high, level with the top.
    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(native, native, "Fill:: Layer:1 Style:3 Bounds:0,0;2,3 Vertices:0,0;2,0;2,3;0,3 Data:Parts", 0, 0, 1, 0);
    // No group is selected here, so null is passed and the box finds its place from the extents.
    Cell* box = AddLibraryGroup(native, nullptr, "Spare");
    ASSERT_NE(box, nullptr);
    std::vector<Cell*> groups = LibraryGroups(native);
    ASSERT_EQ(groups.size(), 2u);
    LineCells c;
    IndexLineCells(&c, box);
    // The existing box ends at x = 2 and y = 3. A gap of 0.1 puts the new left edge at 2.1, the
    // width of 0.5 puts the right edge at 2.6, and the top stays at 3.0.
    EXPECT_NEAR(std::min(c.x1->a.d, c.x2->a.d), 2.1, 0.011);
    EXPECT_NEAR(std::max(c.x1->a.d, c.x2->a.d), 2.6, 0.011);
    EXPECT_NEAR(std::max(c.y1->a.d, c.y2->a.d), 3.0, 0.011);
    EXPECT_EQ(RenameLibraryGroup(native, box, "Reserve"), 1);
    // The groups are read again after the rename, and the deletion uses this new list and not the
    // earlier box pointer.
    groups = LibraryGroups(native);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(LibraryGroupName(groups[1]), "Reserve");
    EXPECT_EQ(DeleteLibraryGroup(native, groups[1]), 1);
    EXPECT_EQ(LibraryGroups(native).size(), 1u);
    ReleaseCellTree(native->link);
}

TEST(LibraryManager, AWizardsComponentStoredInATextAndANativeLibrary) {
    // What a wizard leaves in its preview: the entry lines and the Component
    // generated from them.
    Cell* built = CreateDataFile(nullptr, nullptr, 2u << 16);
    for (const char* line : {"CHIP,Chip resistor", "$$,-.1,-.05,.1,.05,0,R?", "3 CT 6 -.1 0 .05 .05 0 0 1",
                             "3 CT 6 .1 0 .05 .05 0 0 2", ""})
        AppendTextLine(built, line);
    Cell* ring = GenerateComponentTextIn(built, FirstTextLineOf(built), 0, 0);
    // The generated text is parsed back into the same data file, so built now holds both forms:
    // the entry lines and the Component. The next steps store it once in a text and once in a
    // native library.
    ASSERT_NE(ParseComponentText(built, ring, built, 0, 0, 0), nullptr);
    Cell* scratch = CreateDataFile(nullptr, nullptr, 2u << 16);

    Cell* text = TextLibrary({kLibraryBanner, "", "", ",--- Passives"});
    EXPECT_EQ(AddBuiltComponent(text, LibraryGroups(text)[0], built, scratch), 1);
    // The entry lines arrive in the text library unchanged, below the group line and with their
    // closing blank line, not as records generated from the Component.
    EXPECT_EQ(Lines(text), (std::vector<std::string>{kLibraryBanner, "", "", ",--- Passives", "CHIP,Chip resistor",
                                                      "$$,-.1,-.05,.1,.05,0,R?", "3 CT 6 -.1 0 .05 .05 0 0 1",
                                                      "3 CT 6 .1 0 .05 .05 0 0 2", ""}));
    EXPECT_TRUE(text->subType & kDocModified);

    Cell* native = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(native, native, "Fill:: Layer:1 Style:3 Bounds:2,2;4,3 Vertices:2,2;4,2;4,3;2,3 Data:Parts", 0, 0, 1, 0);
    EXPECT_EQ(AddBuiltComponent(native, LibraryGroups(native)[0], built, scratch), 1);
    std::vector<Cell*> members = GroupComponents(native, LibraryGroups(native)[0]);
    ASSERT_EQ(members.size(), 1u);
    ComponentCells cells;
    ASSERT_TRUE(IndexComponentCells(&cells, members[0]));
    // As with a paste, the component is moved to the centre of the group's box, here 3,2.5 for a
    // box from 2,2 to 4,3.
    EXPECT_NEAR(cells.x->a.d, 3.0, 1e-9);
    EXPECT_NEAR(cells.y->a.d, 2.5, 1e-9);
    // Its text copies out as the same component.
    std::vector<std::string> copied = GroupComponentText(scratch, members[0]);
    // Stops the test before copied[0] is read from an empty vector; a component's text has at
    // least its Component and EndComp lines.
    ASSERT_GE(copied.size(), 2u);
    EXPECT_NE(copied[0].find("Name:\"CHIP\""), std::string::npos) << copied[0];
    for (Cell* c : {built, scratch, text, native}) ReleaseCellTree(c->link);
}

TEST(LibraryManager, OnlyLibrariesWithoutASlashAreOffered) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    for (const char* line : {"Library:: Name:TTL.LIB", "Library:: Name:THD.LIB/p", "Library:: Name:Mine.pcb"})
        ParseNativeRecord(doc, doc, line, 0, 0, 1, 1);
    // THD.LIB/p is left out because of its slash. The others keep the order of their records, and
    // the extension plays no part: a .pcb file is listed as well.
    EXPECT_EQ(ManagerLibraryNames(doc), (std::vector<std::string>{"TTL.LIB", "Mine.pcb"}));
    Cell* none = CreateDataFile(nullptr, nullptr, 2u << 16);
    EXPECT_TRUE(ManagerLibraryNames(none).empty());
    ReleaseCellTree(doc->link);
    ReleaseCellTree(none->link);
}

class LibrarySaving : public testfiles::TempFolderTest<std::string> {
protected:
    LibrarySaving() : TempFolderTest("libsave") {}
};

TEST_F(LibrarySaving, CountsOnlyTheLibrariesWritten) {
    EditingWindow* preview = NewEditingWindowRecord(kEditorDrawing, 0);
    preview->ActiveDataFile = CreateDataFile(preview, "Place Component", 4u << 16);
    // The folder "missing" is never created, so writing the second library fails while the first
    // one can be written.
    std::string good = folder + "/Good.lib", bad = folder + "/missing/Bad.lib";
    Cell* first = CreateDataFile(preview, good.c_str(), KindAndCode(kEditorText, 0x4154));
    Cell* second = CreateDataFile(preview, bad.c_str(), KindAndCode(kEditorText, 0x4154));
    // Both libraries are marked as modified, so the difference in the result comes from the failed
    // write and not from a library being passed over.
    for (Cell* library : {first, second}) {
        for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(library, line);
        library->subType |= kDocModified;
    }
    std::string failed;
    // The failed library is not counted, and its full path is handed back. The loss of the flag on
    // the first library marks it as saved.
    EXPECT_EQ(SaveModifiedLibraries(preview, &failed), 1);
    EXPECT_EQ(failed, bad);
    EXPECT_FALSE(first->subType & kDocModified);
    EXPECT_TRUE(second->subType & kDocModified);   // kept with its changes
    // The window's data files are released while the window record still exists, and the record
    // itself is freed last.
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(preview);
}

}  // namespace
