// The place dialog's lists and numbering: the library list, text and native
// library listings (a native listing keeps the document's marks), the
// search by name, the pending component's fields written back whole, and
// reference ids numbered by gate and step.
#include "components/placelists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "platform/resource.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace {

class PlaceListsTest : public testfiles::TempFolderTest<std::string> {
protected:
    PlaceListsTest() : TempFolderTest("placelists") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        SetSetting("Library Path", (folder + "/").c_str());
        owner = NewEditingWindowRecord(kEditorPcb, 0);
        preview = NewEditingWindowRecord(kEditorDrawing, 0);
        doc = CreateDataFile(owner, "board.pcb", 2u << 16);
        owner->ActiveDataFile = doc;
        shown = CreateDataFile(preview, "Place Component", 4u << 16);
        preview->ActiveDataFile = shown;
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(owner));
        ReleaseCellTree(WindowRing(preview));
        FreeEditingWindowRecord(owner);
        FreeEditingWindowRecord(preview);
        DeleteSetting("Library Path");
        TempFolderTest::TearDown();
    }
    void Parse(const std::vector<std::string>& lines, Cell* into = nullptr) {
        Cell* head = into ? into : doc;
        Cell* cursor = head;
        for (const std::string& line : lines) cursor = ParseNativeRecord(head, cursor, line.c_str(), 0, 0, 1, 1);
    }
    void WriteLibrary(const char* name, const std::vector<std::string>& lines) {
        std::ofstream file(folder + "/" + name, std::ios::binary);
        for (const std::string& line : lines) file << line << "\r\n";
    }
    void Part(const char* name, const char* reference, double x = 0, double y = 0, Cell* into = nullptr) {
        char head[256], end[128];
        std::snprintf(head, sizeof head, "Component:: Bounds:%g,%g;%g,%g Name:\"%s\" P1:\"%s\"", x - .1, y - .1, x + .1,
                      y + .1, name, reference);
        std::snprintf(end, sizeof end, "EndComp:: InsertionPoint:%g,%g", x, y);
        Parse({head, "Pad:: Type:S1 Center:0,0 Size:.05,.05", end}, into);
    }
    std::vector<std::string> Columns(const std::vector<ComponentRow>& rows, int column) {
        std::vector<std::string> out;
        for (const ComponentRow& row : rows) out.push_back(row.column[column]);
        return out;
    }
    EditingWindow* owner = nullptr;
    EditingWindow* preview = nullptr;
    Cell* doc = nullptr;
    Cell* shown = nullptr;
};

TEST_F(PlaceListsTest, LibraryListRows) {
    std::vector<LibraryRow> rows = LibraryListRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "<no library files>");
    EXPECT_EQ(rows[1].text, "<current file>");
    EXPECT_EQ(rows[1].data, 127);
    Parse({"Library:: Name:TTL.LIB", "Library:: Name:THD.LIB/p"});
    rows = LibraryListRows(doc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "TTL.LIB");
    EXPECT_EQ(rows[0].data, 1);
    EXPECT_EQ(rows[1].text, "THD.LIB/p");
    EXPECT_EQ(rows[2].data, 127);
}

TEST_F(PlaceListsTest, TextLibraryListingAndSearch) {
    WriteLibrary("Test.lib", {kLibraryBanner, "", "", ",*** TEST LIBRARY", ",", ",--- Flip-flops", "7474,Dual D",
                              "74LS74p,Dual D variant,,,P-1", "$,-.3,-.4,.3,.4,0,U?b,,,DIP14", "L.2\tD\t2\t12", "",
                              ",", ",--- Resistors", "R,Resistor", "$$,-.02,-.2,.02,.2,0,R?,,,R*", ""});
    WriteLibrary("Pads.lib", {kLibraryBanner, "", "", "DIP14,Dual in-line", "$$,0,0,.3,.6,0,U?", ""});
    Parse({"Library:: Name:Test.lib", "Library:: Name:Pads.lib/p"});
    std::vector<ComponentRow> rows;
    int selected = 0;
    EXPECT_EQ(FillLibraryComponents(owner, preview, SelectionCodeOf(0, 0), nullptr, 0, rows, &selected), 3);
    EXPECT_EQ(Columns(rows, 1), (std::vector<std::string>{"***", "", "---", "7474", "74LS74p", "", "---", "R"}));
    EXPECT_EQ(rows[0].column[2], "TEST LIBRARY");
    EXPECT_EQ(rows[3].column[3], "U?b");
    EXPECT_EQ(rows[3].column[10], "DIP14");
    EXPECT_EQ(rows[4].column[6], "P-1");   // P4 from the NameLine
    EXPECT_EQ(rows[7].column[4], "R");     // P1 without P2: the name shown as the value
    EXPECT_EQ(rows[3].data, SelectionCodeOf(0, 7));   // the NameLine's line number
    EXPECT_EQ(selected, -1);

    // The search by name: a trailing gate letter after a digit is dropped,
    // a letter after a letter kept; cross-reference libraries are skipped.
    struct Case { const char* name; uint32_t code; } cases[] = {
        {"7474b", SelectionCodeOf(0, 7)}, {"7474", SelectionCodeOf(0, 7)}, {"74ls74p", SelectionCodeOf(0, 8)},
        {"R", SelectionCodeOf(0, 14)}, {"DIP14", 0}, {"7475", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectLibraryComponent(owner, preview, c.name), c.code) << c.name;

    // A pattern lists matching entries of the libraries of its kind.
    EXPECT_EQ(FillLibraryComponents(owner, preview, 0, "74*", 0, rows, nullptr), 2);
    EXPECT_EQ(FillLibraryComponents(owner, preview, 0, "DIP*", 1, rows, &selected), 1);
    EXPECT_EQ(FillLibraryComponents(owner, preview, 0, "DIP*", 0, rows, nullptr), 0);
}

TEST_F(PlaceListsTest, NativeListingGroupsAndKeepsTheDocumentsMarks) {
    Parse({"Fill:: Layer:1 Bounds:0,0;2,2 Vertices:0,0;2,0;2,2;0,2 Data:Logic",
           "Fill:: Layer:1 Bounds:3,0;5,2 Vertices:3,0;5,0;5,2;3,2 Data:Passives"});
    Part("7400", "U1", 1, 1);
    Part("R", "R1", 4, 1);
    Part("LOOSE", "X1", 9, 9);
    Part("$HIDDEN", "X2", 1, 1.5);
    // The user's highlight on one component and a carried mark on another.
    Cell* first = nullptr;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
        if (ItemKind(m) == kItemComponent && !first) first = m;
    ASSERT_NE(first, nullptr);
    first->tag |= kItemMarkHighlighted;
    std::vector<ComponentRow> rows;
    int selected = -1;
    uint32_t r = SelectionCodeOf(1, 2);   // "<current file>" is row 1, R the second Component
    EXPECT_EQ(FillLibraryComponents(owner, preview, r, nullptr, 0, rows, &selected), 2);
    EXPECT_EQ(Columns(rows, 1), (std::vector<std::string>{"***", "", "---", "R", "", "---", "LOOSE"}));
    EXPECT_EQ(rows[2].column[2], "Passives");
    EXPECT_EQ(rows[5].column[2], "Non-grouped");
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(rows[0].column[2], "board.pcb");
    EXPECT_EQ(first->tag, kItemComponent | kItemMarkHighlighted);   // kept, and not listed
}

TEST_F(PlaceListsTest, PendingComponentFieldsAreWrittenWhole) {
    Cell* ring = GetDefaultComponentText(doc);
    AppendTextLine(ring, "Component:: Bounds:-.1,-.1;.1,.1 Name:\"R\" P1:\"R?\"");
    AppendTextLine(ring, "Pad:: Type:S1 Center:0,0 Size:.05,.05");
    AppendTextLine(ring, "EndComp:: InsertionPoint:0,0");
    PlaceFields f;
    f.text[0] = "R";
    f.text[1] = "R7";
    f.text[2] = "C:\\";             // ends with a backslash
    f.text[3] = "47 Ohms \"5%\"";
    f.text[8] = "next";
    ASSERT_EQ(UpdatePendingComponent(owner, preview, f, 0x02000005), 1);
    EXPECT_EQ(LibraryLineText(NextMember(ring)),
              "Component:: Bounds:-.1,-.1;.1,.1 Name:\"R\" P1:\"R7\" P2:\"C:\\\\\" P3:\"47 \x80 \\\"5%\\\"\" P4:\"\" "
              "P5:\"\" P6:\"\" P7:\"\" P8:\"next\" P9:\"\" P@:\"02000005\"");
    // Parsed back, every field is what was typed: none swallows the next.
    Cell* component = NextMember(shown);
    while (component != shown && ItemKind(component) != kItemComponent) component = NextMember(component);
    ASSERT_NE(component, shown);
    char text[64];
    GetComponentField(component, text, sizeof text, 2, -1);
    EXPECT_STREQ(text, "C:\\");
    GetComponentField(component, text, sizeof text, 8, -1);
    EXPECT_STREQ(text, "next");
    // The preview holds the one component only, after a second update too.
    UpdatePendingComponent(owner, preview, f, 0);
    int components = 0;
    for (Cell* m = NextMember(shown); m != shown; m = NextMember(m)) components += ItemKind(m) == kItemComponent;
    EXPECT_EQ(components, 1);
    ReleaseCellTree(ring);
    EXPECT_EQ(UpdatePendingComponent(owner, preview, f, 0), 0);
}

TEST_F(PlaceListsTest, ReferenceNumbering) {
    Part("7408a", "U1a");
    Part("7408b", "U1b");
    Part("7408c", "U1c");
    Part("7408d", "U1d");
    Part("7400a", "U2a");
    Part("74161", "U5");
    Part("R", "R9");
    struct Case { const char* name; const char* reference; int a, b, c; const char* newName; const char* newReference; } cases[] = {
        {"7400", "U?", 3, -1, 0, "7400b", "U2b"},     // first free gate of the part
        {"7408", "U?", 3, -1, 0, "7408a", "U6a"},     // U1 complete: above the highest U
        {"7400d", "U3d", 3, -1, 1, "7400a", "U4a"},   // next: a number no U uses
        {"7400b", "U2b", 3, -1, 1, "7400c", "U2c"},   // next gate at the same number
        {"7400a", "U4a", 3, -1, -1, "7400d", "U3d"},  // previous
        {"7400", "U2", 3, 2, 0, "7400c", "U2c"},      // a chosen gate that is free
        {"74161", "U?", -1, -1, 0, "74161", "U6"},    // no gates: above the highest
        {"74161", "U5", -1, -1, 1, "74161", "U6"},
        {"7400c", "U2c", -2, -2, 1, "7400c", "U3c"},  // keep the gate of the reference id
        {"R", "R?", -1, -1, 0, "R", "R10"},
    };
    for (const Case& c : cases) {
        PlaceFields f;
        f.text[0] = c.name;
        f.text[1] = c.reference;
        EXPECT_EQ(AssignComponentReference(doc, &f, c.a, c.b, c.c), 1) << c.name << " " << c.reference;
        EXPECT_EQ(f.text[0], c.newName) << c.name << " " << c.reference << " step " << c.c;
        EXPECT_EQ(f.text[1], c.newReference) << c.name << " " << c.reference << " step " << c.c;
    }
    PlaceFields empty;
    empty.text[0] = "R";
    EXPECT_EQ(AssignComponentReference(doc, &empty, -1, -1, 0), 0);
    empty.text[1] = " R1";
    EXPECT_EQ(AssignComponentReference(doc, &empty, -1, -1, 0), 0);
    EXPECT_EQ(empty.text[1], " R1");
}

TEST(PlaceDialogValues, WildCardsMakeASearchAndANameBecomesAPattern) {
    struct Case { const char* text; int wild; const char* pattern; } cases[] = {
        {"74*", 1, "74*"},
        {"74?0", 1, "74?0"},
        {"7400", 0, "7400*"},
        {"7400 *", 0, "7400 *"},   // a blank ends a typed name: no search, but a pattern as it is
        {"", 0, "*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasWildCards(c.text), c.wild) << c.text;
        EXPECT_EQ(SearchPatternOf(c.text), c.pattern) << c.text;
    }
}

TEST(PlaceDialogValues, ReferenceIdsAndRowOrder) {
    struct Id { const char* text; int valid; } ids[] = {{"U12", 1}, {"U#12", 1}, {"U 12", 0}, {"U\t1", 0}, {"", 1}};
    for (const Id& id : ids) EXPECT_EQ(IsValidReferenceId(id.text), id.valid) << id.text;
    auto row = [](const char* c0, const char* c3, const char* c1) {
        ComponentRow r{0, {}};
        r.column[0] = c0, r.column[3] = c3, r.column[1] = c1;
        return r;
    };
    struct Order { ComponentRow a, b; int column; int sign; } orders[] = {
        {row("9", "", ""), row("10", "", ""), 0, -1},
        {row("0", "U9", ""), row("0", "U10", ""), 3, -1},
        {row("0", "u10", ""), row("0", "U10a", ""), 3, -1},
        {row("0", "R2", ""), row("0", "C10", ""), 3, 1},
        {row("0", "", "74LS00"), row("0", "", "74LS138"), 1, -1},
        {row("0", "", "a2"), row("0", "", "A10"), 1, -1},
    };
    for (const Order& o : orders) {
        int ascending = ComparePlaceRows(o.a, o.b, o.column, 0);
        EXPECT_EQ((ascending > 0) - (ascending < 0), o.sign) << o.a.column[o.column] << " " << o.b.column[o.column];
        EXPECT_EQ(ComparePlaceRows(o.a, o.b, o.column, 1), -ascending);
    }
}

}  // namespace

namespace {

// The pick dialog's fields read from and written into the pending Component
// line: "ohms" shown for the ohm sign, the selection code taken from P@,
// and every field written back whole, a trailing backslash included.
TEST(PendingComponentFields, ReadAndWrittenBack) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    Cell* ring = GetDefaultComponentText(doc);
    AppendTextLine(ring, "Component:: Bounds:0,0;1,1 Name:\"R\" P1:\"R?\" P2:\"4k7 \x80\" P@:\"0200000E\" P9:\"R*\"");
    AppendTextLine(ring, "EndComp:: InsertionPoint:0,0");
    PlaceFields f;
    int32_t code = -1;
    ASSERT_EQ(ReadPendingComponentFields(doc, &f, &code), 1);
    EXPECT_EQ(f.text[0], "R");
    EXPECT_EQ(f.text[2], "4k7 ohms");
    EXPECT_EQ(f.text[9], "R*");
    EXPECT_EQ(code, 0x0200000E);
    f.text[3] = "path\\";
    f.text[4] = "after";
    ASSERT_EQ(WritePendingComponentFields(doc, f), 1);
    EXPECT_EQ(LibraryLineText(NextMember(ring)),
              "Component:: Bounds:0,0;1,1 Name:\"R\" P1:\"R?\" P2:\"4k7 \x80\" P3:\"path\\\\\" P4:\"after\" P5:\"\" "
              "P6:\"\" P7:\"\" P8:\"\" P9:\"R*\"");
    PlaceFields again;
    code = -1;
    ASSERT_EQ(ReadPendingComponentFields(doc, &again, &code), 1);
    EXPECT_EQ(again.text[3], "path\\");
    EXPECT_EQ(again.text[4], "after");   // not swallowed by the field before it
    EXPECT_EQ(code, -1);                 // P@ dropped
    ReleaseCellTree(NextMember(ring));   // one line only: no component text
    EXPECT_EQ(ReadPendingComponentFields(doc, &again, &code), 0);
    EXPECT_EQ(WritePendingComponentFields(doc, f), 0);
    ReleaseCellTree(doc->link);
}

}  // namespace

namespace {

// A library named by the document that is not in the library folder comes
// from the program's built-in libraries.
TEST(PlaceListsBuiltIn, MissingLibraryFileIsTheBuiltInOne) {
    SetResourceScript(TestData("/../../resources/quorvanta.rc").c_str(), TestData("/../..").c_str());
    DeleteSetting("Library Path");
    EditingWindow* owner = NewEditingWindowRecord(kEditorPcb, 0);
    EditingWindow* preview = NewEditingWindowRecord(kEditorDrawing, 0);
    Cell* doc = CreateDataFile(owner, "board.pcb", 2u << 16);
    owner->ActiveDataFile = doc;
    preview->ActiveDataFile = CreateDataFile(preview, "Place Component", 4u << 16);
    ParseNativeRecord(doc, doc, "Library:: Name:TTL.LIB", 0, 0, 1, 1);
    std::vector<ComponentRow> rows;
    EXPECT_EQ(FillLibraryComponents(owner, preview, SelectionCodeOf(0, 0), nullptr, 0, rows, nullptr), 291);
    uint32_t code = SelectLibraryComponent(owner, preview, "7400");
    EXPECT_EQ(SelectionRow(code), 0);
    PlaceFields f;
    f.text[0] = "7400";
    f.text[1] = "U?d";
    EXPECT_EQ(PreviewLibraryComponent(owner, owner, preview, code, 'a', 0), 1);
    EXPECT_EQ(AssignComponentReference(doc, &f, 3, -1, 0), 1);
    EXPECT_EQ(f.text[1], "U1a");
    ReleaseCellTree(WindowRing(owner));
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(owner);
    FreeEditingWindowRecord(preview);
}

}  // namespace
