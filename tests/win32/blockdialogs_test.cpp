// The Block menu's settings dialogs as a user meets them under Wine: a
// board with a block, Flood Fill run through its dialog (the lines appear,
// one Undo takes them away), Track Isolation's angle typed in degrees, the
// block's layers and transform chosen, and the read-only isolation set-up
// view with its tabs.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grabtransform.h"
#include "isolation/isolation.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/win32/frame.h"
#include "shell/worker.h"
#include "tests/win32/window_helpers.h"

namespace {

// How long a flood fill or isolation run may take before the test gives up:
// under Wine on a loaded machine the test board's fill takes up to about
// 20 s, so the limit leaves room (it is a wait, not a speed goal).
constexpr int kRunWaitMs = 90000;

// The line on "Top" lies inside the block from (0, 0) to (3, 2) that SetUp defines, so the fill
// has a track to work around. "Bottom" starts empty.
const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: flood.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Pad Master\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:2 Screen:+0000FF Print:+000000 Name:Bottom\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:1,1;2,1\r\n\r\nEND OF FILE\r\n";

// Selects the entry of the layer number in an owner-drawn layer list or
// combo (its item data indexes the dialog's entries, so the text is used).
void ChooseText(HWND dialog, int id, const char* text, bool list) {
    HWND control = GetDlgItem(dialog, id);
    // The search starts at -1 to cover the whole list and gives a negative result when the text is
    // missing. The ASSERT then leaves this function but not the caller, which goes on to press its
    // button with the test already marked as failed.
    LRESULT at = SendMessageA(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
    ASSERT_GE(at, 0) << text;
    // LB_SETSEL adds to what is already selected in a list of several choices, while CB_SETCURSEL
    // replaces the combo's choice. Neither sends the dialog a notification, so the dialog sees the
    // choice when it reads the control.
    if (list) SendMessageA(control, LB_SETSEL, TRUE, at);
    else SendMessageA(control, CB_SETCURSEL, WPARAM(at), 0);
}

// Items are counted by their origin, so the board's own line does not count. Header records are
// passed over before ItemOrigin is asked.
int FloodItems(Cell* head) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        n += m->tag != kTagHeaderRecord && ItemOrigin(m) == kOriginFloodFill;
    return n;
}

class Win32BlockDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
        board = TempFilePath("qv-blockdialogs.pcb");
        { std::ofstream(board, std::ios::binary) << kBoard; }
        // The file is complete here: the temporary stream above closed at the end of its
        // statement.
        w = OpenBoardWithBlock(board, {0, 0}, {3, 2}, {0, 0});
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        // This runs after a failed test too, when w may be null or a run still going. The worker
        // is stopped first because it works on the board that is about to go. Clearing the
        // modified mark before the close leaves no unsaved change to ask about.
        if (w) {
            StopWorkerThread(w);
            SetModified(w->ActiveDataFile, 0);
            CloseEditingWindow(w);
        }
        PumpFor(100);
        DeleteFileA(board.c_str());
    }
    std::string board;
    EditingWindow* w = nullptr;
};

TEST_F(Win32BlockDialogs, FloodFillThroughItsDialogAndOneUndo) {
    std::string shownLine;
    // The driver has to be set up before the command is dispatched, because the dialog comes and
    // goes inside that call. The values it reads are kept in locals, as the controls are gone
    // afterwards.
    DriveDialogWhenUp("Flood/Crosshatch Fill", [&](HWND dialog) {
        // Read before anything is typed, so this is the dialog's own value and not the test's.
        shownLine = TextOf(GetDlgItem(dialog, 4510));
        TypeInto(dialog, 4510, "0.01");
        TypeInto(dialog, 4520, "0.01");
        TypeInto(dialog, 4530, "0.01");
        TypeInto(dialog, 4540, "0.04");
        ChooseText(dialog, 9800, "Top", false);
        ChooseText(dialog, 4580, "Top", true);
        PressButton(dialog, 4951);
    });
    ASSERT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_FLOOD_FILL, kSourceKey), 1);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_FALSE(shownLine.empty()) << "the new record's line size is shown";
    // The dispatch returns 1 with the fill still running on its worker thread, so the lines are
    // counted after the worker has ended.
    ASSERT_TRUE(PumpUntil([&] { return !HasWorkerThread(w); }, kRunWaitMs));
    PumpFor(100);
    Cell* head = w->ActiveDataFile;
    EXPECT_GT(FloodItems(head), 20) << "the flood lines were added";
    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    ASSERT_NE(record, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodLine)), 0.01);
    // The record holds the layer by its number, not by its name or its place in the dialog's list.
    EXPECT_EQ(FindSubCell(record, kFloodSourceLayer)->a.i, FindLayerByExactName(head, "Top")->value);
    // More than 20 lines have to go in a single step, so the whole run must have been recorded as
    // one event.
    ASSERT_EQ(DispatchGraphicCommand(w, CMD_UNDO_EVENT, kSourceKey), 1);
    EXPECT_EQ(FloodItems(head), 0) << "one undo step";

    // Escape starts nothing.
    DriveDialogWhenUp("Flood/Crosshatch Fill", [&](HWND dialog) { PressButton(dialog, 39320); });
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_FLOOD_FILL, kSourceKey), 0);
    EXPECT_FALSE(HasWorkerThread(w));
}

TEST_F(Win32BlockDialogs, TrackIsolationKeepsTheAngleInTurns) {
    std::string shownAgain;
    DriveDialogWhenUp("Track Isolation", [&](HWND dialog) {
        TypeInto(dialog, 4617, "90");
        PressButton(dialog, 39320);
    });
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_TRACK_ISOLATION, kSourceKey), 0);
    Cell* head = w->ActiveDataFile;
    Cell* top = FindHeaderRecord(head, kHeaderKeyTopIsolation);
    ASSERT_NE(top, nullptr) << "opening made the record";
    // The 90 typed before Escape must not reach the record, which still has its starting angle of
    // 0.
    EXPECT_EQ(GetCellValue(FindSubCell(top, kIsoFloodAngle)), 0.0) << "Escape stores nothing";

    // Passes 0 ask for no pass: the run is refused before it starts, but
    // the settings are kept.
    DriveDialogWhenUp("Track Isolation", [&](HWND dialog) {
        TypeInto(dialog, 4617, "90");
        PressButton(dialog, 4603);
    });
    DispatchGraphicCommand(w, CMD_BLOCK_TRACK_ISOLATION, kSourceKey);
    ASSERT_TRUE(PumpUntil([&] { return !HasWorkerThread(w); }, kRunWaitMs));
    // 90 of 360 degrees is a quarter turn, 0.25. The record found earlier is read again, so
    // confirming has to write into that same record and not into a new one. The third opening
    // checks the way back, from 0.25 turns to a text with 90 in it.
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoFloodAngle)), 0.25);
    DriveDialogWhenUp("Track Isolation", [&](HWND dialog) {
        shownAgain = TextOf(GetDlgItem(dialog, 4617));
        PressButton(dialog, 39320);
    });
    DispatchGraphicCommand(w, CMD_BLOCK_TRACK_ISOLATION, kSourceKey);
    EXPECT_NE(shownAgain.find("90"), std::string::npos) << shownAgain;
}

TEST_F(Win32BlockDialogs, LayersAndTransformOfTheBlock) {
    DriveDialogWhenUp("Select Layers", [&](HWND dialog) {
        PressButton(dialog, 4982);   // some selected: none
        ChooseText(dialog, 4820, "Bottom", true);
        PressButton(dialog, 4981);
    });
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_LAYERS, kSourceKey), 1);
    ASSERT_TRUE(DrivenDialogActed);
    std::vector<int> layers;
    // The chosen layers hang in a chain from the block, and the entries with tag 1 carry a layer
    // number. Comparing the whole list also catches a layer left selected from before.
    for (Cell* s = w->DefinedBlock->link; s; s = s->link)
        if (s->tag == 1) layers.push_back(s->value);
    EXPECT_EQ(layers, std::vector<int>{FindLayerByExactName(w->ActiveDataFile, "Bottom")->value});

    int checkedY = -1;
    DriveDialogWhenUp("Rotate/Scale/Mirror", [&](HWND dialog) {
        PressButton(dialog, 4882);
        PressButton(dialog, 4881);   // the X mirror clears the Y one
        // Read while the dialog is still up; the next button but one closes it.
        checkedY = IsDlgButtonChecked(dialog, 4882);
        TypeInto(dialog, 4860, "0.5");
        PressButton(dialog, 4969);
    });
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_ROTATE, kSourceKey), 1);
    EXPECT_EQ(checkedY, BST_UNCHECKED);
    // The value 1 is the X mirror alone; a Y mirror still in force would show as a further bit.
    // The rotation is checked for being non-zero, not for an exact value.
    EXPECT_EQ(BlockTransformFlags(w), 1u);
    EXPECT_NE(BlockTransformRotation(w), 0.0);
    w->BlockTransform = NoBlockTransform();
}

TEST_F(Win32BlockDialogs, IsolationSetUpViewShowsAndStoresNothing) {
    // Both settings are given here so that the checks below do not depend on what an earlier test
    // left. They are shared by the whole process, which is why the format is emptied again at the
    // end.
    SetSetting("Isolation Format", "0,-3,A18");
    SetSetting("Isolation Text Tool", "");
    std::vector<std::string> tabs;
    int cnc = -1, absolute = -1, upfeed = -1, suppress = -1, textMill = -1;
    std::string topName, digits;
    bool stillOpenAfterConfirm = false;
    DriveDialogWhenUp("Isolation Output", [&](HWND dialog) {
        cnc = IsDlgButtonChecked(dialog, 4098);
        absolute = IsDlgButtonChecked(dialog, 4163);
        upfeed = IsDlgButtonChecked(dialog, 4166);
        suppress = IsDlgButtonChecked(dialog, 4178);
        textMill = IsDlgButtonChecked(dialog, 4114);
        digits = TextOf(GetDlgItem(dialog, 4177));
        // The id comes to 4096 + 512 + 20 = 4628. The 2 is the place of "Top" among the tabs,
        // counted from 0.
        topName = TextOf(GetDlgItem(dialog, 4096 + 2 * 256 + 20));
        // Pressed twice before the tabs are read, which is why the expected list ends in "Mill 1"
        // and "Mill 2".
        PressButton(dialog, 4113);
        PressButton(dialog, 4113);
        tabs = TabTexts(GetDlgItem(dialog, 8192));
        // Sent and not posted, so the command has been handled by the time IsWindow looks. The
        // dialog must survive it, and the button after that is what closes it.
        SendMessageA(dialog, WM_COMMAND, 8193, 0);
        stillOpenAfterConfirm = IsWindow(dialog);
        PressButton(dialog, 39320);
    });
    // The result is 1 although the view is left by the same button that makes the fill and track
    // isolation commands return 0.
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_ISOLATION_FILE, kSourceKey), 1);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_EQ(cnc, BST_CHECKED);
    EXPECT_EQ(absolute, BST_CHECKED);
    EXPECT_EQ(upfeed, BST_CHECKED);
    EXPECT_EQ(suppress, BST_CHECKED);
    EXPECT_EQ(textMill, BST_CHECKED) << "an empty text tool mills with 0.01";
    EXPECT_EQ(digits, "3");
    // The name follows the board's file: "qv-blockdialogs.pcb" loses its ending and gains
    // "-t.plt".
    EXPECT_EQ(topName, "qv-blockdialogs-t.plt");
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Drill", "Top", "Bottom", "Route", "Mill 1", "Mill 2"}));
    EXPECT_TRUE(stillOpenAfterConfirm);
    // Opening the Track Isolation dialog makes this record; opening this view must not.
    EXPECT_EQ(FindHeaderRecord(w->ActiveDataFile, kHeaderKeyTopIsolation), nullptr) << "nothing stored";
    SetSetting("Isolation Format", "");
}

}  // namespace
