// The wizards' portable decisions: pattern names of the package tabs, the
// dependent lengths and the check boxes that keep one of them computed,
// unit conversion, count limits, the checks of "&Place in File" and "&Add
// to Library", the Escape warning, and the pin table's rows, position lists
// and cell choices.
#include "components/wizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/pintable.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "resources/pinmenus.rh"

namespace {

constexpr int kMm = 1;   // "mm" in a new window's units table

// The defaults must be set before the pattern name is taken, because the name contains the pin
// count. It is taken only once: a test that changes lengths or counts afterwards keeps the old
// text in parameter[0].
WizardState Footprint(int tab) {
    WizardState s{};
    SetPackageDefaults(&s, kMm);
    s.tab = tab;
    s.parameter[0] = PackagePatternName(s, tab);
    s.parameter[1] = "U?";
    return s;
}

TEST(PackageTabs, PatternNamesOfTheDefaults) {
    const char* expected[kPackageKinds] = {"DIP14", "SO14", "PLCC44", "PQFP56", "MLF32", "BGA100"};
    // The state stands on the PLCC tab throughout, which shows that the name follows the kind
    // passed in and not the selected tab.
    WizardState s = Footprint(kPackagePlcc);
    for (int kind = 0; kind < kPackageKinds; kind++) EXPECT_EQ(PackagePatternName(s, kind), expected[kind]);
}

TEST(PackageTabs, WideSmallOutlineIsDecidedInInches) {
    // 6.9 and 10.8 mm are the default .273 and .427 inch package: SO14, not
    // SOL14; a body of X1 + X2 above 0.8 inch is SOL, whatever its unit.
    const struct {
        double x1, x2;   // inches
        int unit;
        const char* name;
    } cases[] = {
        {6.9 / 25.4, 10.8 / 25.4, kMm, "SO14"},
        {0.273, 0.427, 0, "SO14"},
        {0.4, 0.45, 0, "SOL14"},
        {10.5 / 25.4, 11.0 / 25.4, kMm, "SOL14"},
    };
    // The sums on either side of the limit are 6.9 + 10.8 mm = 0.697 inch, which stays SO, and
    // 10.5 + 11.0 mm = 0.846 inch, which becomes SOL. Comparing the millimetre figures with 0.8
    // would make both of them SOL.
    for (const auto& c : cases) {
        WizardState s = Footprint(kPackageSmallOutline);
        // A length is held in inches whatever its unit; the unit and the number of decimals only
        // say how it is shown.
        s.package[kPackageSmallOutline].length[kSlotRowSpacingX] = {c.x1, c.unit, 2};
        s.package[kPackageSmallOutline].length[kSlotOverallX] = {c.x2, c.unit, 2};
        EXPECT_EQ(PackagePatternName(s, kPackageSmallOutline), c.name) << c.x1 << " " << c.x2;
    }
}

TEST(PackageTabs, DependentLengths) {
    // S.O. DIP with L and X1 given: L = 0.080 makes X2 0.433.
    WizardState so = Footprint(kPackageSmallOutline);
    so.package[kPackageSmallOutline].length[kSlotPadLength].inches = 0.080;
    // The result is a bit mask of the slots that were written, so a caller can tell which fields
    // changed. X2 is X1 plus a pad on both sides: 0.273 + 2 * 0.080 = 0.433.
    EXPECT_EQ(UpdateDependentLengths(&so, kPackageSmallOutline), 1 << kSlotOverallX);
    EXPECT_NEAR(so.package[kPackageSmallOutline].length[kSlotOverallX].inches, 0.433, 1e-12);

    // PLCC after clearing the L box: X2 0.750 makes L 0.08275.
    WizardState plcc = Footprint(kPackagePlcc);
    bool enabled[kPackageSlots];
    // The box is toggled first and the click reported afterwards, because ClickPackageBox works
    // from the new state of the box. From here on L is computed and X2 is a given length, so the
    // 0.750 set below is kept as input.
    plcc.package[kPackagePlcc].given[kSlotPadLength] = false;
    ClickPackageBox(&plcc, kPackagePlcc, kSlotPadLength, enabled);
    plcc.package[kPackagePlcc].length[kSlotOverallX].inches = 0.750;
    EXPECT_EQ(UpdateDependentLengths(&plcc, kPackagePlcc), 1 << kSlotPadLength);
    // L is half of X2 - X1, here (0.750 - 0.5845) / 2. The full value is stored and only the
    // display rounds it, hence the tight tolerance; rounding the stored value would spoil the
    // lengths computed from it.
    EXPECT_NEAR(plcc.package[kPackagePlcc].length[kSlotPadLength].inches, 0.08275, 1e-12);
    EXPECT_EQ(plcc.package[kPackagePlcc].length[kSlotPadLength].decimals, 3);   // shown as 0.083

    // The four-sided kinds compute X1 and Y1 together.
    WizardState pqfp = Footprint(kPackagePqfp);
    pqfp.package[kPackagePqfp].given[kSlotRowSpacingX] = false;
    ClickPackageBox(&pqfp, kPackagePqfp, kSlotRowSpacingX, enabled);
    pqfp.package[kPackagePqfp].length[kSlotPadLength].inches = 0.1;
    // Shifts bind tighter than the bitwise or, so this expects the bits of slots 3 and 5 together.
    // One L serves both directions: Y1 is Y2 less 2 * 0.1, which leaves 0.401.
    EXPECT_EQ(UpdateDependentLengths(&pqfp, kPackagePqfp), 1 << kSlotRowSpacingX | 1 << kSlotRowSpacingY);
    EXPECT_NEAR(pqfp.package[kPackagePqfp].length[kSlotRowSpacingY].inches, 0.401, 1e-12);

    // Kinds without dependent lengths write nothing.
    WizardState dip = Footprint(kPackageThroughDip);
    EXPECT_EQ(UpdateDependentLengths(&dip, kPackageThroughDip), 0);
}

// Which of L, X1 and X2 are computed (their boxes clear), as a string.
std::string Computed(const WizardState& s, int kind) {
    const bool* g = s.package[kind].given;
    std::string out;
    // Small outline has no part in the Y lengths, so its flags for slots 5 and 6 are left out of
    // the string. The slots are visited in rising order, which is why X2 and Y2 together read as
    // 46.
    for (int slot : {kSlotPadLength, kSlotRowSpacingX, kSlotOverallX, kSlotRowSpacingY, kSlotOverallY})
        if (slot < kSlotRowSpacingY || kind != kPackageSmallOutline)
            if (!g[slot]) out += std::to_string(slot);
    return out;
}

// Clearing a box makes that length the computed one, and X and Y partners change together.
// Checking L while it is computed hands the computing to X1: two clicks on L in small outline end
// at 3, not back at the opening 4, and one click in PQFP goes from 2 to 35.
TEST(PackageTabs, CheckBoxClicksKeepExactlyOneComputed) {
    // Slots: 2 L, 3 X1, 4 X2, 5 Y1, 6 Y2. Each click toggles the box, then
    // the others follow; the computed lengths are listed after each click.
    const struct {
        int kind;
        std::vector<int> clicks;
        const char* computed;
    } cases[] = {
        {kPackageSmallOutline, {}, "4"},
        {kPackageSmallOutline, {kSlotPadLength}, "2"},
        {kPackageSmallOutline, {kSlotPadLength, kSlotPadLength}, "3"},
        {kPackageSmallOutline, {kSlotRowSpacingX}, "3"},
        {kPackageSmallOutline, {kSlotRowSpacingX, kSlotOverallX}, "4"},
        {kPackageSmallOutline, {kSlotPadLength, kSlotOverallX}, "4"},
        {kPackagePlcc, {}, "46"},
        {kPackagePlcc, {kSlotPadLength}, "2"},
        {kPackagePlcc, {kSlotRowSpacingY}, "35"},
        {kPackagePlcc, {kSlotRowSpacingY, kSlotOverallX}, "46"},
        {kPackagePqfp, {}, "2"},
        {kPackagePqfp, {kSlotPadLength}, "35"},
        {kPackageMlf, {kSlotOverallY}, "46"},
    };
    for (const auto& c : cases) {
        WizardState s = Footprint(c.kind);
        bool enabled[kPackageSlots];
        for (int slot : c.clicks) {
            // This stands in for the dialog's check box, which has changed its own state by the
            // time the click is handled. Without it the click would be judged by the old state.
            s.package[c.kind].given[slot] = !s.package[c.kind].given[slot];
            ClickPackageBox(&s, c.kind, slot, enabled);
        }
        EXPECT_EQ(Computed(s, c.kind), c.computed) << "kind " << c.kind << ", " << c.clicks.size() << " clicks";
        // The enabled fields are worked out afresh, so the comparison also holds for a case
        // without clicks. A field can be edited exactly when its length is given; a computed one
        // is locked, as typing there would be overwritten.
        PackageEnabledFields(s, c.kind, enabled);
        for (int slot = kSlotPadLength; slot < kPackageSlots; slot++)
            if (slot < kSlotRowSpacingY || c.kind != kPackageSmallOutline)
                EXPECT_EQ(enabled[slot], s.package[c.kind].given[slot]) << "kind " << c.kind << " slot " << slot;
    }
}

TEST(PackageTabs, BgaBoxesEnableTheirFieldsOnly) {
    WizardState s = Footprint(kPackageBga);
    bool enabled[kPackageSlots];
    PackageEnabledFields(s, kPackageBga, enabled);
    EXPECT_TRUE(enabled[kSlotPitch] && enabled[kSlotBall]);
    EXPECT_FALSE(enabled[kSlotMask] || enabled[kSlotPaste]);
    s.package[kPackageBga].given[kSlotMask] = true;
    // The BGA boxes stand on their own: checking the mask size enables that field and leaves paste
    // as it was. There is no computed length here that would have to move to another slot.
    ClickPackageBox(&s, kPackageBga, kSlotMask, enabled);
    EXPECT_TRUE(enabled[kSlotMask]);
    EXPECT_FALSE(enabled[kSlotPaste]);
}

TEST(PackageTabs, UnitConversionOfTypedNumbers) {
    // Unit numbers are indexes into the window's units table, 0 for inches and 1 for mm, so the
    // conversion needs a window record even though nothing is shown.
    EditingWindow* w = NewEditingWindowRecord(kEditorPcb, 0);
    EXPECT_NEAR(ConvertUnitNumber(w, 0.050, 0, kMm), 1.27, 1e-12);
    EXPECT_NEAR(ConvertUnitNumber(w, 1.27, kMm, 0), 0.050, 1e-12);
    EXPECT_NEAR(ConvertUnitNumber(w, 0.65, kMm, kMm), 0.65, 1e-12);
    FreeEditingWindowRecord(w);
}

TEST(PackageTabs, CountLimits) {
    const struct {
        int kind, which, typed, taken;
    } cases[] = {
        {kPackageBga, 1, 10000, kMaxBgaRows}, {kPackageBga, 1, 420, 420},   {kPackageBga, 0, 10000, kMaxBgaColumns},
        {kPackageThroughDip, 0, -5, 0},       {kPackagePlcc, 1, 129, 128}, {kPackageSmallOutline, 0, 7, 7},
    };
    // The second argument picks one of the kind's two counts; for BGA 0 is columns and 1 is rows.
    // A typed number is pulled to the nearest limit and not refused: -5 becomes 0, 129 becomes
    // 128, and 420 is in range and stays.
    for (const auto& c : cases)
        EXPECT_EQ(ClampPackageCount(c.kind, c.which, c.typed), c.taken) << c.kind << "/" << c.which << " " << c.typed;
    // An all-zero state has no rows and no columns, and still gets a well-formed name.
    EXPECT_EQ(PackagePatternName(WizardState{}, kPackageBga), "BGA0");
}

TEST(WizardChecks, NamesOfTheSymbolWizard) {
    const struct {
        const char* symbol;
        const char* reference;
        int passes;
        int field;
        const char* says;
    } cases[] = {
        {"7400", "U?", 1, 0, ""},
        {"LM358", "U?", 1, 0, ""},
        {"", "U?", 0, 0, "has not been specified"},
        {" 7400", "U?", 0, 0, "has not been specified"},
        {"lm358", "U?", 0, 0, "An invalid Component Symbol Name"},
        {"-X", "U?", 0, 0, "An invalid Component Symbol Name"},
        {"7400", "", 0, 1, "No Reference ID"},
        {"7400", "u?", 0, 1, "No Reference ID"},
        // Characters a library line cannot hold.
        {"74 00", "U?", 0, 0, "Symbol field holds a blank"},
        {"7400,A", "U?", 0, 0, "Symbol field holds a blank"},
        {"7400", "U|", 0, 1, "Reference ID field holds a blank"},
        {"7400", "U ?", 0, 1, "Reference ID field holds a blank"},
    };
    // Field 0 is the symbol name and field 1 the Ref ID. A leading blank counts as no name at all,
    // while a blank further in is reported as a character the field cannot hold, so the two cases
    // expect different messages.
    for (const auto& c : cases) {
        WizardState s{};
        s.parameter[0] = c.symbol, s.parameter[1] = c.reference;
        WizardRefusal refusal{};
        EXPECT_EQ(CheckSymbolWizard(s, &refusal), c.passes) << c.symbol << " / " << c.reference;
        if (c.passes) continue;
        EXPECT_EQ(refusal.field, c.field) << c.symbol;
        // Only a fragment of the message is looked for, so the rest of the wording may change
        // without touching the table.
        EXPECT_NE(refusal.message.find(c.says), std::string::npos) << c.symbol << ": " << refusal.message;
    }
}

TEST(WizardChecks, ParametersMayNotHoldSeparators) {
    const struct {
        int field;
        const char* text;
        int passes;
    } cases[] = {
        {2, "10k 1%", 1}, {2, "10k,1%", 0}, {8, "Quad NAND | gate", 0}, {9, "DIP14", 1}, {9, "DIP,14", 0}, {7, "1.20", 1},
    };
    // Blanks are allowed in these parameters, unlike in the symbol name and the Ref ID, but a
    // comma or a bar is refused. The refused field is the index of the parameter itself.
    for (const auto& c : cases) {
        WizardState s = Footprint(kPackageThroughDip);
        s.parameter[c.field] = c.text;
        WizardRefusal refusal{};
        EXPECT_EQ(CheckFootprintWizard(s, &refusal), c.passes) << c.text;
        if (!c.passes) EXPECT_EQ(refusal.field, c.field) << c.text;
    }
}

TEST(WizardChecks, FootprintNamesAndDimensions) {
    const struct {
        const char* name;
        int kind;
        const char* pattern;
        int slot;        // a length set to `value`, -1 none
        double value;
        bool given;      // BGA: its box checked
        int field;       // refused field, -1 passes
        const char* says;
    } cases[] = {
        {"defaults", kPackagePlcc, "PLCC44", -1, 0, false, -1, ""},
        {"digit pattern", kPackageThroughDip, "7400", -1, 0, false, 0, "has not been specified"},
        {"lower-case pattern", kPackageThroughDip, "dip14", -1, 0, false, 0, "has not been specified"},
        {"zero pitch", kPackageThroughDip, "DIP14", kSlotPitch, 0, false, kRefusedLength + kSlotPitch,
         "Pin Spacing (Z) must be greater than 0"},
        {"negative hole", kPackageThroughDip, "DIP14", kSlotDipHole, -0.01, false, kRefusedLength + kSlotDipHole,
         "Hole Size (H)"},
        {"zero pad width", kPackageSmallOutline, "SO14", kSlotPadWidth, 0, false, kRefusedLength + kSlotPadWidth,
         "Pad Width (W)"},
        {"rows wider than the body", kPackageSmallOutline, "SO14", kSlotRowSpacingX, 0.5, false,
         kRefusedLength + kSlotPadLength, "Pad Length (L)"},
        {"Y rows wider than the body", kPackageMlf, "MLF32", kSlotRowSpacingY, 0.3, false,
         kRefusedLength + kSlotPadLength, "Pad Length (L)"},
        {"zero ball", kPackageBga, "BGA100", kSlotBall, 0, false, kRefusedLength + kSlotBall, "Copper Pad Size (C)"},
        {"unused mask size", kPackageBga, "BGA100", kSlotMask, 0, false, -1, ""},
        {"used mask size", kPackageBga, "BGA100", kSlotMask, 0, true, kRefusedLength + kSlotMask, "Mask Hole Size (M)"},
    };
    for (const auto& c : cases) {
        WizardState s = Footprint(c.kind);
        s.parameter[0] = c.pattern;
        if (c.slot >= 0) {
            s.package[c.kind].length[c.slot].inches = c.value;
            // Outside BGA these flags say which length is computed, so the table's false must not
            // reach them. Within BGA an unchecked mask size is not looked at and may be 0, but the
            // ball size is needed whether its box is checked or not.
            if (c.kind == kPackageBga) s.package[c.kind].given[c.slot] = c.given;
        }
        WizardRefusal refusal{};
        EXPECT_EQ(CheckFootprintWizard(s, &refusal), c.field < 0 ? 1 : 0) << c.name;
        if (c.field < 0) continue;
        EXPECT_EQ(refusal.field, c.field) << c.name;
        EXPECT_NE(refusal.message.find(c.says), std::string::npos) << c.name << ": " << refusal.message;
    }
}

TEST(WizardChecks, EscapeWarningByElapsedTime) {
    const struct {
        int edits;
        int64_t elapsed;
        const char* says;   // empty: closes silently
    } cases[] = {
        {0, 3600000, ""},
        {1, 10000, ""},
        {1, 10001, "nearly a minute now.\n\n"},
        {1, 59999, "nearly a minute now.\n\n"},
        {1, 60000, "a couple of minutes already.\n\n"},
        {1, 180000, "several minutes now.\n\n"},
    };
    for (const auto& c : cases) {
        WizardState s{};
        // The opening time is not 0, so a text based on the clock itself instead of the difference
        // would fail. Without edits nothing is asked even after an hour; with one edit the warning
        // starts above 10000 ms, and its wording changes at exactly 60000 and 180000 ms.
        s.openedMs = 5000, s.editCount = c.edits;
        std::string text = EscapeWarningText(s, 5000 + c.elapsed);
        if (!*c.says) {
            EXPECT_EQ(text, "") << c.elapsed;
            continue;
        }
        EXPECT_EQ(text, std::string("You have been building this component for\n") + c.says +
                            "Do you really want to discard all that work?")
            << c.elapsed;
    }
}

TEST(PinTable, RowsFollowThePinCount) {
    WizardState s{};
    SetPinRowCount(&s, 16);
    ASSERT_EQ(s.rows.size(), 16u);
    EXPECT_EQ(s.rows[15].cell[kPinNumber], "16");
    s.rows[3].cell[kPinName] = "D0";
    s.rows[12].cell[kPinName] = "Q7";
    // Shrinking drops the rows past the new count for good, and the rows that remain keep their
    // cells. Growing again makes fresh rows that hold only their number, one more than their
    // index: row 12 is pin 13.
    SetPinRowCount(&s, 8);
    ASSERT_EQ(s.rows.size(), 8u);
    EXPECT_EQ(s.rows[3].cell[kPinName], "D0");
    SetPinRowCount(&s, 16);
    EXPECT_EQ(s.rows[12].cell[kPinName], "");   // a dropped row comes back empty
    EXPECT_EQ(s.rows[12].cell[kPinNumber], "13");
    SetPinRowCount(&s, 100000);
    EXPECT_EQ(int(s.rows.size()), kMaxSymbolPins);
}

std::vector<std::string> Texts(const std::vector<PositionItem>& items) {
    std::vector<std::string> texts;
    for (const PositionItem& item : items) texts.push_back(item.text);
    return texts;
}

TEST(PinTable, PositionListsAndTheirCommands) {
    WizardState s{};
    s.tabHeight = 0, s.bodyHeight = 6, s.width = 1;
    EXPECT_EQ(Texts(VerticalPositions(s)),
              (std::vector<std::string>{"6 (Top)", "5", "4", "3", "2", "1 (Bottom)"}));
    EXPECT_EQ(Texts(HorizontalPositions(s)), (std::vector<std::string>{"-1 (Left)", "0 (Center)", "1 (Right)"}));
    EXPECT_EQ(VerticalPositions(s).front().command, 28678);
    EXPECT_EQ(HorizontalPositions(s).front().command, 28929);
    // With a single position the entry is both top and bottom, and the bottom label wins.
    s.bodyHeight = 1;
    EXPECT_EQ(Texts(VerticalPositions(s)), (std::vector<std::string>{"1 (Bottom)"}));

    // The largest shape fields keep both lists inside their command ranges,
    // so no position writes the other list's text.
    s.tabHeight = 5000, s.bodyHeight = 5000, s.width = 5000;
    std::vector<PositionItem> vertical = VerticalPositions(s), horizontal = HorizontalPositions(s);
    EXPECT_LE(vertical.front().command, kVerticalPositionBase + kPositionRange);
    EXPECT_GE(horizontal.front().command, kHorizontalPositionBase);
    EXPECT_LE(horizontal.back().command, kHorizontalPositionBase + kPositionRange - 1);
    // Sending an entry's command back must write that entry's own text. Both lists go to the same
    // cell here, so the command number alone decides which list the text comes from.
    s.rows.resize(1);
    ASSERT_EQ(ApplyPinMenuCommand(&s, 0, kPinPosition, vertical.front().command), 1);
    EXPECT_EQ(s.rows[0].cell[kPinPosition], vertical.front().text);
    ASSERT_EQ(ApplyPinMenuCommand(&s, 0, kPinPosition, horizontal.back().command), 1);
    EXPECT_EQ(s.rows[0].cell[kPinPosition], horizontal.back().text);
}

TEST(PinTable, MenuCommandsAndCellChoices) {
    WizardState s{};
    s.tabHeight = 0, s.bodyHeight = 6, s.width = 1;
    SetPinRowCount(&s, 2);
    s.rows[0].cell[kPinName] = "A";
    EXPECT_EQ(ApplyPinMenuCommand(&s, 0, kPinType, CMD_PIN_TYPE_FALLING), 1);
    // The Location has to be set before the position choices are asked for, because it decides
    // which list the row offers. With a width of 1 the horizontal list has the entries -1, 0 and
    // 1.
    EXPECT_EQ(ApplyPinMenuCommand(&s, 0, kPinLocation, CMD_PIN_SIDE_TOP), 1);
    EXPECT_EQ(s.rows[0].cell[kPinType], "Falling Edge");
    EXPECT_EQ(s.rows[0].cell[kPinLocation], "Top");
    // A Top row offers the horizontal list; an empty position selects "0".
    std::vector<std::string> choices = PinCellChoices(s, 0, kPinPosition);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[size_t(PinCellChoice(choices, "0", kPinPosition))], "0 (Center)");
    EXPECT_EQ(PinCellChoice(PinCellChoices(s, 1, kPinType), "", kPinType), 0);        // Normal
    // The first letter is compared without regard to case, so a typed word need not match the full
    // text: "rising" finds "Rising Edge". An empty cell falls back to the first entry.
    EXPECT_EQ(PinCellChoice(PinCellChoices(s, 1, kPinType), "rising", kPinType), 2);  // by first letter
    EXPECT_EQ(PinCellChoice(PinCellChoices(s, 1, kPinLocation), "", kPinLocation), 0);
    EXPECT_EQ(PinCellChoice(PinCellChoices(s, 1, kPinLocation), "Bottom", kPinLocation), 3);
    // An empty list means that the cell has no fixed choices, as for a name, which is typed
    // freely.
    EXPECT_TRUE(PinCellChoices(s, 1, kPinName).empty());
    // The result 2 tells that the whole row changed and not just one cell. The command clears name
    // to position whatever column it came from, and leaves the pin number.
    EXPECT_EQ(ApplyPinMenuCommand(&s, 0, kPinType, CMD_PIN_BLANK), 2);
    for (int c = kPinName; c <= kPinPosition; c++) EXPECT_EQ(s.rows[0].cell[c], "") << c;
    EXPECT_EQ(s.rows[0].cell[kPinNumber], "1");
    // A row past the end of the table and an unknown command are both turned down with 0.
    EXPECT_EQ(ApplyPinMenuCommand(&s, 5, kPinType, CMD_PIN_TYPE_NORMAL), 0);
    EXPECT_EQ(ApplyPinMenuCommand(&s, 0, kPinType, 12345), 0);
}

}  // namespace
