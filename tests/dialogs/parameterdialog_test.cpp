// The one-field templates of the shared parameter dialog: what they show and
// what a confirm stores in the EditingWindow.
#include "dialogs/parameterdialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "core/tables.h"
#include "dialogs/fillers.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "resources/commandcodes.rh"
#include "tests/core/test_items.h"

namespace {

// The dialog is driven through its data alone: InitParameterValues fills the fields from the
// window for one command, a test changes fields.entry or a list selection as a user would, and
// Confirm hands the same fields to ConfirmParameterValues. Filling has to come first, because the
// fields carry the command and lists that the later calls work from. Results are then read back
// from the window, the returned value or the tag bits of items in the data file. The spin arrow
// and template lookup tests need no window and stand outside the fixture.
class ParameterDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(2, 0);
        head = CreateDataFile(window, "C:\\boards\\amp.pcb", 2u << 16);
        window->ActiveDataFile = head;
        window->Zoom = 100.0;
    }
    void TearDown() override {
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
    // Folds success and result into one value: the result when the dialog accepts the fields, -1
    // when it refuses them. A refusal reports the control at fault through badField, which stays 0
    // if none was named.
    intptr_t Confirm(int* badField = nullptr) {
        intptr_t result = 0;
        int bad = 0;
        int ok = ConfirmParameterValues(window, fields, &result, &bad);
        if (badField) *badField = bad;
        return ok ? result : -1;
    }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
    ParameterFields fields;
    int focusConfirm = 0;
};

TEST_F(ParameterDialogTest, RotationAndScalingAreStoredAsNumbers) {
    // Angles are typed in degrees and stored as parts of a full turn: 90 / 360 = 0.25, and the
    // typed division 45/2 = 22.5 gives 22.5 / 360 = 0.0625. A scale is stored as typed. The second
    // rotation still opens at 0.00 after the first stored 0.25, so the field does not start from
    // the last stored value.
    struct { int command; const char* shown; const char* typed; double stored; } cases[] = {
        {CMD_GRAB_ROTATE_N, "0.00", "90", 0.25},
        {CMD_GRAB_ROTATE_N, "0.00", "45/2", 0.0625},
        {CMD_GRAB_SCALE, "1.0000", "2.5", 2.5},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(InitParameterValues(window, c.command, &fields, &focusConfirm), 1);
        EXPECT_EQ(fields.entry, c.shown);
        fields.entry = c.typed;
        EXPECT_EQ(Confirm(), 1);
        EXPECT_DOUBLE_EQ(window->ParameterBuffer.number, c.stored) << c.typed;
    }
}

TEST_F(ParameterDialogTest, ZoomMustStayAboveZero) {
    ASSERT_EQ(InitParameterValues(window, CMD_ZOOM_SCALE, &fields, &focusConfirm), 1);
    EXPECT_EQ(fields.entry, "100.000000");
    // Zero itself is refused, not just negative numbers. The refusal leaves the old zoom in place
    // and the fields usable, so 300 is confirmed below without filling the dialog again.
    fields.entry = "0";
    int bad = 0;
    EXPECT_EQ(Confirm(&bad), -1);
    EXPECT_EQ(bad, 4410);
    EXPECT_EQ(window->Zoom, 100.0);
    fields.entry = "300";
    EXPECT_EQ(Confirm(), 1);
    EXPECT_EQ(window->Zoom, 300.0);
}

TEST_F(ParameterDialogTest, TextsAreCutToTheirFieldsAndFocusFollowsAFilledName) {
    // The command is a base code plus a character, and that character becomes the first text in
    // the field, so '5' opens the dialog with "5" already entered.
    ASSERT_EQ(InitParameterValues(window, kParamXYPosition + '5', &fields, &focusConfirm), 1);
    EXPECT_EQ(fields.entry, "5");
    fields.entry = std::string(100, 'x');
    EXPECT_EQ(Confirm(), 1);
    EXPECT_EQ(std::strlen(window->EntryText), 63u);

    // The name to show is read from the same buffer that Confirm writes. As it is not empty, focus
    // goes to the confirm button; the 40 letters typed later are cut to 31.
    std::strcpy(window->ParameterBuffer.text, "Logic");
    ASSERT_EQ(InitParameterValues(window, kParamLibraryGroupName, &fields, &focusConfirm), 1);
    EXPECT_EQ(focusConfirm, 1);
    EXPECT_EQ(fields.entry, "Logic");
    fields.entry = std::string(40, 'g');
    EXPECT_EQ(Confirm(), 1);
    EXPECT_EQ(std::strlen(window->ParameterBuffer.text), 31u);

    window->SignalNameText[0] = 0;
    ASSERT_EQ(InitParameterValues(window, CMD_PLACE_SIGNAL_NAME, &fields, &focusConfirm), 1);
    EXPECT_EQ(focusConfirm, 0);
    EXPECT_TRUE(fields.confirmEnabled);
    // Read-only is taken up when the dialog is filled, hence the second InitParameterValues. The
    // button is then disabled, and a confirm that arrives anyway is refused and leaves the signal
    // name empty.
    SetReadOnly(head, 1);
    ASSERT_EQ(InitParameterValues(window, CMD_PLACE_SIGNAL_NAME, &fields, &focusConfirm), 1);
    EXPECT_FALSE(fields.confirmEnabled);
    fields.entry = "CLK";
    EXPECT_EQ(Confirm(), -1);
    EXPECT_STREQ(window->SignalNameText, "");
}

TEST_F(ParameterDialogTest, FileInformationShowsPathNameAndMemory) {
    ASSERT_EQ(InitParameterValues(window, CMD_TAB_INFORMATION, &fields, &focusConfirm), 1);
    EXPECT_EQ(fields.information.path, "C:\\boards");
    EXPECT_EQ(fields.information.file, "amp.pcb");
    std::string path, file;
    // A name without a folder gives an empty path rather than "." or the current folder.
    SplitFileName("amp.pcb", path, file);
    EXPECT_EQ(path, "");
    EXPECT_EQ(file, "amp.pcb");
    // The unit changes exactly at 1024 and at 1024 * 1024 bytes. Plain bytes have no decimals,
    // larger units have one: 1536 / 1024 = 1.5.
    struct { uint64_t bytes; const char* shown; } sizes[] = {
        {1023, "1023 Bytes"}, {1024, "1.0 Kb"}, {1048576, "1.0 Mb"}, {1536, "1.5 Kb"}};
    for (const auto& s : sizes) {
        char buffer[32];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatMemorySize(out, s.bytes);
        EXPECT_STREQ(buffer, s.shown);
    }
}

TEST(ParameterSpinTest, HoldingAnArrowStepsWholeNumbersFasterAndFaster) {
    // The count of steps is kept between calls, and code 8, the end of a scroll, sets it back.
    // Without this a count left by earlier calls would make the first steps too large.
    ParameterSpinStep(8);
    std::string text = "1.0000";
    std::vector<std::string> seen;
    for (int i = 0; i < 5; i++) {
        StepWholeNumberText(text, ParameterSpinStep(0));
        seen.push_back(text);
    }
    // Three steps of 1 lead from 1 to 4, then steps of 2 lead to 6 and 8. The four decimals of the
    // text are kept.
    EXPECT_EQ(seen, (std::vector<std::string>{"2.0000", "3.0000", "4.0000", "6.0000", "8.0000"}));
    ParameterSpinStep(8);
    // After the reset the opposite arrow starts at a single step down, and a thumb drag, code 5,
    // moves nothing.
    EXPECT_EQ(ParameterSpinStep(1), -1);
    EXPECT_EQ(ParameterSpinStep(5), 0);
}

TEST(ParameterTemplateTest, EveryCommandFindsItsTemplate) {
    // The added character must not hinder the lookup: '-' finds the template here just as '5' does
    // in the text test. An unknown command gives null.
    EXPECT_STREQ(FindParameterTemplate(kParamXYPosition + '-')->name, "XYPosition");
    EXPECT_STREQ(FindParameterTemplate(CMD_ZOOM_SCALE)->caption, "Set Zoom Scale");
    EXPECT_EQ(FindParameterTemplate(4242), nullptr);
}

}  // namespace


namespace {

TEST_F(ParameterDialogTest, LocateComponentByEntryOrTypedReference) {
    testitems::Component u12 = testitems::AddComponent(head, "DIP14");
    testitems::AddPinLabel(u12, 1, "U12");
    testitems::Component blank = testitems::AddComponent(head, "SOT23");
    testitems::AddPinLabel(blank, 1, " ");
    testitems::Component r3 = testitems::AddComponent(head, "0805");
    testitems::AddPinLabel(r3, 1, "R3");
    ASSERT_EQ(InitParameterValues(window, CMD_EDIT_LOCATE_COMPONENT, &fields, &focusConfirm), 1);
    ASSERT_EQ(fields.references.entries.size(), 2u) << "a blank reference is not offered";
    EXPECT_EQ(fields.references.entries[1].text, "R3");
    EXPECT_EQ(fields.entry, "U12");
    EXPECT_EQ(Confirm(), reinterpret_cast<intptr_t>(u12.item));
    // With no entry selected, Confirm has to search for the typed text instead of returning the
    // selected entry's item.
    fields.references.selection = -1;
    // The search ignores case, so "u12" finds U12. Blank text is refused even though one component
    // has a blank reference, and it must not match that one.
    struct { const char* typed; Cell* found; } cases[] = {{"u12", u12.item}, {"r3", r3.item}, {"   ", nullptr},
                                                         {"", nullptr}, {"U13", nullptr}};
    for (const auto& c : cases) {
        fields.entry = c.typed;
        int bad = 0;
        intptr_t got = Confirm(&bad);
        if (c.found) EXPECT_EQ(got, reinterpret_cast<intptr_t>(c.found)) << c.typed;
        else EXPECT_EQ(bad, 2610) << c.typed;
    }
}

TEST_F(ParameterDialogTest, SelectSignalPreselectsTheHighlightedItemsSignal) {
    char gnd[] = "GND", vcc[] = "VCC";
    GetSignalName(head, gnd);
    Cell* v = GetSignalName(head, vcc);
    Cell* grabbed = NewLineItem(head, 0, 0, 2, 0.01, 0, 0, 1, 1, GetSignalName(head, gnd));
    grabbed->tag |= 0x30;   // highlighted and grabbed: not taken
    Cell* lit = NewLineItem(head, 0, 0, 2, 0.01, 0, 0, 1, 1, v);
    lit->tag |= 0x10;
    ASSERT_EQ(InitParameterValues(window, CMD_SETUP_SELECT_SIGNAL, &fields, &focusConfirm), 1);
    // GND was asked for twice but is listed once.
    ASSERT_EQ(fields.signals.entries.size(), 2u);
    // Looked up through the selection, so the test does not depend on the order of the list.
    EXPECT_EQ(fields.signals.entries[size_t(fields.signals.selection)].text, "VCC");
    EXPECT_EQ(Confirm(), 0);
}

TEST_F(ParameterDialogTest, SelectSignalHighlightsWhileBrowsing) {
    char gnd[] = "GND", vcc[] = "VCC";
    Cell* g = GetSignalName(head, gnd);
    Cell* v = GetSignalName(head, vcc);
    Cell* ground = NewLineItem(head, 0, 0, 2, 0.01, 0, 0, 1, 1, g);
    Cell* supply = NewLineItem(head, 0, 0, 2, 0.01, 0, 0, 1, 1, v);
    ASSERT_EQ(InitParameterValues(window, CMD_SETUP_SELECT_SIGNAL, &fields, &focusConfirm), 1);
    ListFill& list = fields.signals;
    for (size_t i = 0; i < list.entries.size(); i++) {
        list.selection = int(i);
        EXPECT_EQ(ParameterSelectionChanged(window, 3880, fields), 1);
        bool groundChosen = list.entries[i].text == "GND";
        // Mask 0x30 covers both the highlight bit 0x10 and the grabbed bit 0x20, so this also
        // checks that browsing grabs nothing. Moving from one signal to the other has to clear the
        // highlight of the first.
        EXPECT_EQ(ground->tag & 0x30, groundChosen ? 0x10 : 0) << list.entries[i].text;
        EXPECT_EQ(supply->tag & 0x30, groundChosen ? 0 : 0x10) << list.entries[i].text;
    }
    EXPECT_EQ(ParameterSelectionChanged(window, 4410, fields), 0) << "another control";
    // The same control number is ignored once the fields belong to another command, so both the
    // control and the template decide.
    fields.command = CMD_ZOOM_SCALE;
    EXPECT_EQ(ParameterSelectionChanged(window, 3880, fields), 0) << "another template";
}

}  // namespace
