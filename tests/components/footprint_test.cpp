// The footprint generator from the wizard's values: the entry lines of each
// package kind at the wizard's defaults, the outline left out when the pads
// leave no room, BGA row names and marks, the name fields, and the preview
// document holding the lines and the parsed component.
#include "components/footprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/units.h"

namespace {

// Each test starts from the wizard's defaults with "U?" as parameter 1, plus a PCB window record
// that is passed along with the state. Lines() writes into this shared state and package edits
// stay in it, so a later call in the same test sees what earlier steps changed.
class FootprintTest : public ::testing::Test {
protected:
    void SetUp() override {
        units = NewEditingWindowRecord(kEditorPcb, 0);
        state = WizardState{};
        SetPackageDefaults(&state, 1);
        state.parameter[1] = "U?";
    }
    void TearDown() override {
        // The ring is reached through the window record, so it has to be released before the
        // record itself is freed.
        ReleaseCellTree(WindowRing(units));
        FreeEditingWindowRecord(units);
    }
    std::vector<std::string> Lines(int kind) {
        // Selects the package kind and recomputes parameter 0 from the current state, so a changed
        // count also reaches the name. A test that wants a name of its own must call
        // FootprintEntryLines directly, because this overwrites it.
        state.tab = kind;
        state.parameter[0] = PackagePatternName(state, kind);
        return FootprintEntryLines(state, units);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static int Count(const std::vector<std::string>& lines, const std::string& start) {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test; its true or false adds 1 or 0.
        for (const std::string& line : lines) n += line.rfind(start, 0) == 0;
        return n;
    }
    // The line of pin `pin` (a pad line ending in " Pin:" and the number).
    static std::string PinLine(const std::vector<std::string>& lines, const std::string& pin) {
        // Compares everything after the last " Pin:" (five characters) with the wanted number, so
        // "1" finds pin 1 but not pin 14. A pin without a pad gives an empty string, which the BGA
        // tests use to prove that a row name is absent.
        for (const std::string& line : lines) {
            size_t at = line.rfind(" Pin:");
            if (at != std::string::npos && line.substr(at + 5) == pin) return line;
        }
        return std::string();
    }
    EditingWindow* units = nullptr;
    WizardState state{};
};

// The coordinates pin down the numbering. DIP14 has seven pads a side at .1 inch, so pin 7 ends
// the first row at -.6, pin 8 starts opposite it at .3,-.6 and pin 14 returns to .3,0. PLCC44 has
// eleven a side: pin 1 is in the middle of the top row, pins 2 to 6 run left, and pin 7 opens the
// left row.
TEST_F(FootprintTest, DefaultPackagesGiveTheirEntries) {
    struct Case {
        int kind;
        std::vector<std::string> expected;   // lines that must be among the entry's
        int pads;
    };
    const Case cases[] = {
        {kPackageThroughDip,
         {"DIP14,?", "$$,0,-.6,.3,0,0,U?", "Pad:: Type:T2 Center:0,0 Size:.060\" Hole:.038\" Pin:1",
          "Pad:: Type:T1 Center:.3,-.6 Size:.060\" Hole:.038\" Pin:8",
          "Pad:: Type:T1 Center:.3,0 Size:.060\" Hole:.038\" Pin:14",
          "Line:: Layer:\"Top Silk\" Width:.01\" Vertices:.05,.03;.05,-.63",
          "Line:: Layer:\"Top Silk\" Width:.01\" Vertices:.25,-.63;.25,.03",
          "Arc:: Layer:\"Top Silk\" Center:.15,.03 Radius:.033333 Width:.01\" Angle:.5 Sweep:.5",
          "Text:: Layer:\"Top Silk\" Height:.06\" Length:.06\" Anchor:5 InsertionPoint:.15,.09 Data:&1"},
         14},
        {kPackageSmallOutline,
         {"SO14,?", "Pad:: Layer:\"Top Copper\" Type:S2 Center:-.175,.15 Size:.077\",.027\" Pin:1",
          "Pad:: Layer:\"Top Copper\" Type:S2 Center:.175,-.15 Size:.077\",.027\" Pin:8",
          "Line:: Layer:\"Top Silk\" Width:.01\" Vertices:.038833,.1635;0,.124667"},
         14},
        {kPackagePlcc,
         {"PLCC44,?", "$$,-.4,-.4,.4,.4,0,U?",
          "Pad:: Layer:\"Top Copper\" Type:S2 Center:0,.325 Size:.077\",.027\" Rotation:.25 Pin:1",
          "Pad:: Layer:\"Top Copper\" Type:S2 Center:-.325,.25 Size:.077\",.027\" Pin:7",
          "Pad:: Layer:\"Top Copper\" Type:S2 Center:.05,.325 Size:.077\",.027\" Rotation:.25 Pin:44",
          "Arc:: Layer:\"Top Silk\" Width:.01\" Center:0,.2165 Radius:0.025\""},
         44},
        {kPackagePqfp, {"PQFP56,?"}, 56},
        {kPackageMlf, {"MLF32,?"}, 32},
        {kPackageBga,
         {"BGA100,?", "Pad:: Layer:\"Top Copper\" Type:S1 Center:-.177165,.177165 Size:.016\" Pin:A1",
          "Pad:: Layer:\"Top Copper\" Type:S1 Center:.177165,-.177165 Size:.016\" Pin:K10"},
         100},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = Lines(c.kind);
        for (const std::string& line : c.expected) EXPECT_TRUE(Has(lines, line)) << "kind " << c.kind << ": " << line;
        // An exact count also catches surplus pads, such as mask or paste pads, which the expected
        // lines alone would let through.
        EXPECT_EQ(Count(lines, "Pad:: "), c.pads) << "kind " << c.kind;
        // Every kind has an outline and a reference text at its defaults.
        EXPECT_GT(Count(lines, "Line:: "), 3) << "kind " << c.kind;
        EXPECT_EQ(Count(lines, "Text:: "), 1) << "kind " << c.kind;
    }
}

TEST_F(FootprintTest, PinOnePositionsAndNumberingOfTheFourSidedKinds) {
    // PQFP and MLF start at the top of the left row and run counter-clockwise.
    std::vector<std::string> pqfp = Lines(kPackagePqfp);
    // The space after the coordinate keeps a longer number from matching. With 56 pads there are
    // 14 a side, so pin 1 sits 6.5 pitches above the middle: 6.5 times .65 mm is .166339 inch.
    EXPECT_NE(PinLine(pqfp, "1").find("Center:-.262,.166339 "), std::string::npos) << PinLine(pqfp, "1");
    EXPECT_NE(PinLine(pqfp, "15").find("Rotation:.25"), std::string::npos);   // first pad of the bottom row
    // MLF: millimetre pads keep their unit, L derived from the spacings.
    std::vector<std::string> mlf = Lines(kPackageMlf);
    EXPECT_NE(PinLine(mlf, "1").find("Size:.60mm,.30mm"), std::string::npos) << PinLine(mlf, "1");
    EXPECT_EQ(Count(mlf, "Line:: Layer:\"Top Silk\" Width:.006\""), 5);
}

TEST_F(FootprintTest, OutlineIsLeftOutWhenThePadsLeaveNoRoom) {
    // T.H. DIP pads wider than the rows are apart, and an S.O. DIP whose
    // row spacing is 0.04 inch or less: pads only.
    state.package[kPackageThroughDip].length[kSlotDipPad].inches = 0.3;
    std::vector<std::string> dip = Lines(kPackageThroughDip);
    EXPECT_EQ(Count(dip, "Pad:: "), 14);
    // Counts cannot be negative, so a sum of zero proves that each of the three is zero.
    EXPECT_EQ(Count(dip, "Line:: ") + Count(dip, "Arc:: ") + Count(dip, "Text:: "), 0);
    state.package[kPackageSmallOutline].length[kSlotRowSpacingX].inches = 0.04;
    std::vector<std::string> so = Lines(kPackageSmallOutline);
    EXPECT_EQ(Count(so, "Pad:: "), 14);
    EXPECT_EQ(Count(so, "Line:: ") + Count(so, "Text:: "), 0);
    // No pins: no pads, the outline as the formulas give it.
    state.package[kPackageThroughDip].length[kSlotDipPad].inches = 0.06;
    // The pad width was put back to .06 just before this; otherwise the outline would be missing
    // because of the wide pads and the zero count would not be what is tested.
    state.package[kPackageThroughDip].count[0] = 0;
    std::vector<std::string> none = Lines(kPackageThroughDip);
    EXPECT_EQ(Count(none, "Pad:: "), 0);
    EXPECT_EQ(Count(none, "Line:: "), 5);
}

TEST_F(FootprintTest, BallGridRowsAndMarks) {
    PackageTab& bga = state.package[kPackageBga];
    // Two columns by 21 rows is the smallest grid that needs a two-letter row name: index 19 is Y
    // and index 20 is AA, so no row is called Z. It gives 2 * 21 = 42 balls.
    bga.count[0] = 2, bga.count[1] = 21;
    std::vector<std::string> plain = Lines(kPackageBga);
    EXPECT_FALSE(PinLine(plain, "AA2").empty());
    EXPECT_TRUE(PinLine(plain, "Z1").empty());
    EXPECT_EQ(Count(plain, "Pad:: Layer:\"Top Copper\" Type:S1"), 42);
    EXPECT_EQ(Count(plain, "Pad:: Layer:\"Top Mask\"") + Count(plain, "Pad:: Layer:\"Top Paste\""), 0);

    // With both marks given, the copper balls change from type S1 to S0, and each one gains two
    // further pads.
    bga.given[kSlotMask] = bga.given[kSlotPaste] = true;
    std::vector<std::string> marked = Lines(kPackageBga);
    EXPECT_EQ(Count(marked, "Pad:: Layer:\"Top Copper\" Type:S0"), 42);
    // Each ball is followed by its mask pad and then its paste pad.
    auto ball = std::find(marked.begin(), marked.end(), PinLine(marked, "A1"));
    // The next checks read ball[1] and ball[2], so the test stops here if fewer than two lines
    // follow the ball.
    ASSERT_TRUE(ball + 2 < marked.end());
    // Two columns put A1 half a pitch left of the middle, .039370 / 2 = .019685, and 21 rows put
    // it ten pitches up, .393701.
    EXPECT_EQ(ball[1].rfind("Pad:: Layer:\"Top Mask\" Type:S0 Center:-.019685,.393701 Size:.020\"", 0), 0u) << ball[1];
    EXPECT_EQ(ball[2].rfind("Pad:: Layer:\"Top Paste\" Type:S0 Center:-.019685,.393701 Size:.011\"", 0), 0u) << ball[2];
}

// Twenty letters are in use, so there are 20 single names and 20 * 20 double ones, 420 in all.
// Index 40 is 20 + 1 * 20 + 0, hence BA, and 419 is the last, YY. An index outside 0 to 419 gives
// an empty name.
TEST_F(FootprintTest, RowNamesStopWhereTheLettersEnd) {
    const struct {
        int row;
        const char* name;
    } cases[] = {{0, "A"}, {8, "J"}, {19, "Y"}, {20, "AA"}, {39, "AY"}, {40, "BA"}, {419, "YY"}, {420, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(BgaRowName(c.row), c.name) << c.row;
    // Counts beyond the limits are clamped: the last row is YY, not garbage.
    PackageTab& bga = state.package[kPackageBga];
    bga.count[0] = 1, bga.count[1] = 5000;
    std::vector<std::string> lines = Lines(kPackageBga);
    EXPECT_EQ(Count(lines, "Pad:: "), kMaxBgaRows);
    EXPECT_FALSE(PinLine(lines, "YY1").empty());
}

// Parameter 8 goes second on the name line, parameters 2 to 7 follow in order and parameter 9
// comes last, while parameter 1 goes to the end of the second line. A missing description becomes
// "?", and an empty name becomes "$$NUL".
TEST_F(FootprintTest, NameLineFields) {
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> fields;
        const char* nameLine;
        const char* reference;
    } cases[] = {
        {"empty", {}, "$$NUL,?", "U?"},
        {"description trimmed", {{0, "DIP8"}, {8, "Timer  "}, {1, "IC?"}}, "DIP8,Timer", "IC?"},
        {"inner empty kept", {{0, "X"}, {2, "555"}, {9, "NE555"}}, "X,?,555,,,,,,NE555", "U?"},
        {"blank trailing fields dropped", {{0, "X"}, {2, "555"}, {3, "  "}}, "X,?,555", "U?"},
    };
    for (const auto& c : cases) {
        // A fresh state is used because the fixture's already has parameter 1 set; here the test
        // itself supplies no "U?".
        WizardState s{};
        SetPackageDefaults(&s, 1);
        for (const auto& [n, text] : c.fields) s.parameter[n] = text;
        std::vector<std::string> lines = FootprintEntryLines(s, units);
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.nameLine) << c.name;
        EXPECT_EQ(lines[1].substr(lines[1].rfind(',') + 1), c.reference) << c.name;
    }
}

TEST_F(FootprintTest, PreviewHoldsTheEntryAndTheParsedComponent) {
    EditingWindow* preview = NewEditingWindowRecord(kEditorPcb, 0);
    preview->ActiveDataFile = CreateDataFile(preview, "Current File", KindAndCode(kEditorPcb, ('B' << 8) | 'C'));
    state.preview = preview;
    state.logicalPreview = units;
    state.tab = kPackageThroughDip;
    state.parameter[0] = "DIP14";
    // Twice: the second run replaces what the first made.
    ASSERT_EQ(BuildFootprintText(&state), 1);
    ASSERT_EQ(BuildFootprintText(&state), 1);
    Cell* doc = preview->ActiveDataFile;
    int lines = 0, components = 0, pads = 0;
    // The document's members form a ring that closes on doc itself, so returning to doc ends the
    // walk. A component's own items hang on a second ring at its link, which is why the pads need
    // the inner loop.
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (m->tag == kTagTextLine) lines++;
        if (ItemKind(m) == kItemComponent) {
            components++;
            for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) pads += ItemKind(i) == kItemPad;
        }
    }
    // Had the second build added to the first instead of replacing it, the text lines would be
    // doubled and two components found.
    EXPECT_EQ(lines, int(FootprintEntryLines(state, units).size()) + 1);
    EXPECT_EQ(components, 1);
    EXPECT_EQ(pads, 14);
    EXPECT_EQ(LibraryLineText(FirstTextLineOf(doc)), "DIP14,?");
    // The pad columns stand at x 0 and .3 and the pads are .06 wide, so the drawing must reach
    // beyond both centres, to about -.03 and .33.
    EXPECT_LT(preview->Extents[0], 0.0);
    EXPECT_GT(preview->Extents[2], 0.3);
    EXPECT_EQ(BuildFootprintText(nullptr), 0);
    // TearDown frees only the fixture's window, so the test releases this one. The state still
    // points at it, so nothing may build from the state afterwards.
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(preview);
}

}  // namespace
