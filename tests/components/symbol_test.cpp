// The symbol generator from the wizard's values: the ReferenceLine of the
// shape fields, the PinLines of placed rows (offsets, flags, names), the
// clamping of the shape fields, and the generated box in the preview.
#include "components/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/libtext.h"
#include "components/pintable.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"

namespace {

WizardState Opening() {
    WizardState s{};
    s.tabHeight = 0, s.bodyHeight = 6, s.width = 1;
    SetPinRowCount(&s, 16);
    return s;
}

// Rows count from 0, so row 4 is pin 5. The pin number cell stays as SetPinRowCount filled it. The
// row must lie inside the table, 0 to 15 after Opening, because the index is not checked.
void Place(WizardState& s, int row, const char* name, const char* type, const char* location, const char* position) {
    PinRow& r = s.rows[size_t(row)];
    r.cell[kPinName] = name, r.cell[kPinType] = type, r.cell[kPinLocation] = location, r.cell[kPinPosition] = position;
}

TEST(SymbolGenerator, OpeningDefaultsGiveABoxWithoutPins) {
    WizardState s = Opening();
    s.parameter[1] = "U?";
    std::vector<std::string> lines = SymbolEntryLines(s);
    ASSERT_EQ(lines.size(), 2u);
    // With parameter[0] empty the entry's first line carries NUL where the preview test gets its
    // 7400. The Ref ID goes to the end of the second line.
    EXPECT_EQ(lines[0], "$$NUL,?");
    EXPECT_EQ(lines[1], "$,-.3,-.4,.3,.5,0,U?");
}

// With a body of 6, position p stands at (p - 3) / 10: position 1 gives -.2, position 6 gives .3,
// and the box reaches .2 beyond both, from -.4 to .5. A tab leaves an extra gap of .2 below its
// first position, so 7 lands on .6 instead of .4, 8 on .7, and the box top moves up to .9.
TEST(SymbolGenerator, ShapeFieldsAndPinOffsets) {
    struct Case {
        const char* name;
        int t, b, w;
        const char* location;
        const char* position;
        const char* reference;   // the ReferenceLine without its Ref ID
        const char* pin;         // the PinLine's side and offset
    };
    const Case cases[] = {
        {"bottom of the body", 0, 6, 1, "Left", "1 (Bottom)", "$,-.3,-.4,.3,.5,0,", "L-.2"},
        {"top of the body", 0, 6, 1, "Right", "6 (Top)", "$,-.3,-.4,.3,.5,0,", "R.3"},
        {"first tab position", 2, 6, 1, "Left", "7", "$,-.3,-.4,.3,.9,.4,", "L.6"},
        {"last tab position", 2, 6, 1, "Left", "8 (Top)", "$,-.3,-.4,.3,.9,.4,", "L.7"},
        {"top pin left", 0, 6, 1, "Top", "-1 (Left)", "$,-.3,-.4,.3,.5,0,", "T-.1"},
        {"top pin centre", 0, 6, 1, "Top", "0 (Center)", "$,-.3,-.4,.3,.5,0,", "T0"},
        {"bottom pin right", 0, 6, 1, "Bottom", "1 (Right)", "$,-.3,-.4,.3,.5,0,", "B.1"},
        {"negative tab counts as 0", -3, 6, 1, "Left", "6", "$,-.3,-.4,.3,.5,0,", "L.3"},
        {"body 0 counts as 1", 0, 0, 1, "Left", "1", "$,-.3,-.2,.3,.2,0,", "L0"},
        {"unreadable position counts as 0", 0, 6, 1, "Left", "x", "$,-.3,-.4,.3,.5,0,", "L-.3"},
    };
    for (const Case& c : cases) {
        WizardState s = Opening();
        s.tabHeight = c.t, s.bodyHeight = c.b, s.width = c.w;
        Place(s, 0, "A", "Normal", c.location, c.position);
        std::vector<std::string> lines = SymbolEntryLines(s);
        ASSERT_EQ(lines.size(), 3u) << c.name;
        // No Ref ID is set in these cases, so the line ends at its last comma and can be compared
        // whole.
        EXPECT_EQ(lines[1], c.reference) << c.name;
        EXPECT_EQ(lines[2], std::string(c.pin) + "\tA\t1") << c.name;
    }
}

TEST(SymbolGenerator, PinFlagsNamesAndNumbers) {
    WizardState s = Opening();
    Place(s, 4, "CLK IN", "Falling Edge", "Left", "3");
    Place(s, 5, "", "Rising Edge", "Right", "2");
    Place(s, 6, "RESET", "Inverted", "Bottom", "0 (Center)");
    Place(s, 7, "Q", "", "Right", "5");
    Place(s, 8, "NC", "Normal", "", "5");    // no Location: left out
    Place(s, 9, "NC", "Normal", "Left", ""); // no Position: left out
    std::vector<std::string> lines = SymbolEntryLines(s);
    // Two heading lines and rows 4 to 7. Rows left out do not close up the numbering: the pins
    // keep their table numbers 5 to 8.
    ASSERT_EQ(lines.size(), 6u);
    // An edge type adds ~ and an inverting type adds ', so a falling edge carries both. The blank
    // in the name turns into an underscore, and an empty name is written as N/A.
    EXPECT_EQ(lines[2], "L0~'\tCLK_IN\t5");
    EXPECT_EQ(lines[3], "R-.1~\tN/A\t6");
    EXPECT_EQ(lines[4], "B0'\tRESET\t7");
    EXPECT_EQ(lines[5], "R.2\tQ\t8");
}

TEST(SymbolGenerator, PreviewShowsTheGeneratedBoxAndPins) {
    EditingWindow* preview = NewEditingWindowRecord(kEditorSchematic, 0);
    // BuildSymbolText puts its result into the preview's active data file, so the file has to be
    // in place before the call.
    preview->ActiveDataFile = CreateDataFile(preview, "Build Component", KindAndCode(kEditorSchematic, ('B' << 8) | 'C'));
    WizardState s = Opening();
    s.preview = preview;
    s.parameter[0] = "7400";
    s.parameter[1] = "U?";
    Place(s, 0, "A", "Normal", "Left", "6");
    Place(s, 1, "Y", "Inverted", "Right", "5");
    ASSERT_EQ(BuildSymbolText(&s), 1);
    Cell* doc = preview->ActiveDataFile;
    int components = 0, pads = 0;
    // Members form a ring that leads back to its owner, so meeting doc again ends the walk. The
    // inner loop runs the same way round the component's own ring.
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        components++;
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) pads += ItemKind(i) == kItemPad;
    }
    EXPECT_EQ(components, 1);
    EXPECT_EQ(pads, 2);
    EXPECT_EQ(LibraryLineText(FirstTextLineOf(doc)), "7400,?");
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(preview);
}

}  // namespace
