// The set-up dialogs as a user meets them in a PCB window under Wine: each
// opened by its command through the frame (the Setup menu's rows go on to
// the view and its dispatcher, as a menu click does), a value typed and
// confirmed, then the setting or the document's record read back and the
// document marked modified where the menu does so. Administration with a
// password first shows the prompt. Every dialog is photographed into the
// test output folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "dialogs/layersetup.h"
#include "graphic/dialogcalls.h"
#include "core/filequeue.h"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"
#include "shell/commandcodes.h"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

// Dialogs driven one after another from a timer inside their modal loops:
// each step waits for its caption and then acts.
struct DialogStep {
    // FindWindowA compares the whole title, so a part of the caption is not enough.
    std::string caption;
    std::function<void(HWND)> action;
};
// A timer procedure gets no pointer of the caller's, so the steps and their progress are kept in
// globals. StepsDone is also the index of the next step.
std::vector<DialogStep> Steps;
size_t StepsDone = 0;
bool StepRunning = false;   // an action that pumps messages meets the next tick

// Runs from whichever message loop is dispatching, including a dialog's own modal loop, which is
// how a step can act while the command that opened the dialog has not returned. #32770 is the
// window class of standard dialogs. The first tick after the last step kills the timer.
void CALLBACK StepTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (StepsDone >= Steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND dialog = FindWindowA("#32770", Steps[StepsDone].caption.c_str());
    // Shoot and PumpFor dispatch messages, so ticks arrive in the middle of an action. Without the
    // flag the next step could start inside the one before it. A dialog that is created but not
    // yet visible is left for a later tick.
    if (StepRunning || !dialog || !IsWindowVisible(dialog)) return;
    // Counted before the action runs, so StepsDone tells how many steps were started, not
    // finished. The index is kept apart because of that: the first of two steps runs as step 0
    // while StepsDone is already 1.
    size_t step = StepsDone++;
    StepRunning = true;
    Steps[step].action(dialog);
    StepRunning = false;
}

// Call it before the command that opens the dialog, since nothing else would answer the modal
// loop. A null window with id 0 makes a new timer on each call, and the tick receives its id for
// KillTimer.
void DriveSteps(std::vector<DialogStep> steps) {
    Steps = std::move(steps);
    StepsDone = 0;
    SetTimer(nullptr, 0, 100, StepTick);
}

// Brings the dialog to the front and repaints it with its children at once, then pumps so that
// late painting is in the picture. A failed picture is only an EXPECT, so the step goes on and can
// still close its dialog.
void Shoot(HWND dialog, const char* name) {
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(150);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-" + name + ".png"), 1) << name;
}

const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: setup.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:2 Screen:+0000FF Print:+000000 Name:Bottom\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:0,0;4,3\r\n\r\nEND OF FILE\r\n";

class SetupDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        board = TempFilePath("qv-setup-dialogs.pcb");
        if (FILE* out = std::fopen(board.c_str(), "wb")) {
            // The array's size includes the terminating zero, which must not get into the file.
            std::fwrite(kBoard, 1, sizeof kBoard - 1, out);
            std::fclose(out);
        }
        window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        ASSERT_NE(window, nullptr);
        frame = Hwnd(window->Frame);
        ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
        // The queued file is opened from the frame's WM_TIMER handling. One such message, sent by
        // hand with TimerTicks at 20, has to open it before SendMessageA returns; the real count
        // is then put back.
        uint32_t savedTicks = TimerTicks;
        TimerTicks = 20;
        SendMessageA(frame, WM_TIMER, 0, 0);
        TimerTicks = savedTicks;
        ASSERT_NE(window->ActiveDataFile, nullptr);
        MoveWindow(frame, 40, 40, 800, 600, TRUE);
        PumpFor(200);
    }
    void TearDown() override {
        if (window && window->ActiveDataFile) window->ActiveDataFile->subType &= uint8_t(~0x80);   // no save question
        CloseEditingWindow(window);
        PumpFor(100);
        DeleteFileA(board.c_str());
    }
    // The menu row as a click gives it: the frame keeps its own commands
    // and posts the rest to the view.
    void Choose(UINT command) {
        // Needs the steps set by DriveSteps first: the dialog's modal loop runs inside the pumping
        // below, and the timer answers it there.
        PostMessageA(frame, WM_COMMAND, command, 0);
        // If the dialog never appears, the wait ends after 8 seconds with StepsDone short, and the
        // test's check of the count fails. The further 200 ms let the command finish and the 100
        // ms step timer meet its killing tick.
        PumpUntil([] { return StepsDone >= Steps.size(); }, 8000);
        PumpFor(200);
    }
    // Bit 0x80 of the head cell's subType marks unsaved changes. Tests clear it first, so that
    // finding it set afterwards is the dialog's doing and not left from the set-up.
    bool Modified() { return window->ActiveDataFile->subType & 0x80; }
    void Unmodify() { window->ActiveDataFile->subType &= uint8_t(~0x80); }
    // GetSetting returns a negative value for an absent key, so "(none)" can be told from a
    // setting that is present but empty.
    std::string Setting(const char* key) {
        char value[512];
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
    std::string board;
    EditingWindow* window = nullptr;
    HWND frame = nullptr;
};

}  // namespace

TEST_F(SetupDialogs, LibraryFilesAndGridSnapsStoreInTheDocument) {
    Unmodify();
    DriveSteps({{"Setup Library Files", [](HWND d) {
                     TypeInto(d, 3510, "TTL.LIB\r\nMY.LIB /p\r\nCMOS.LIB\r\n");
                     Shoot(d, "SetupLibraryFiles");
                     PressButton(d, 3519);
                 }}});
    Choose(CMD_SETUP_LIBRARY_FILES);
    ASSERT_EQ(StepsDone, 1u);
    Cell* head = window->ActiveDataFile;
    std::vector<std::string> libraries;
    // The library records stand next to each other in the ring, so the walk ends at the first
    // record with another key or on coming back to the head.
    for (Cell* r = FindHeaderRecord(head, kHeaderKeyLibrary); r && r != head && CellKey(r) == kHeaderKeyLibrary; r = NextMember(r)) {
        char text[256];
        CopyRecordText(text, sizeof text, r);
        libraries.push_back(text);
    }
    // MY.LIB /p was typed second but is stored last: the plain entries keep their order and the
    // one with /p goes behind them.
    EXPECT_EQ(libraries, (std::vector<std::string>{"TTL.LIB", "CMOS.LIB", "MY.LIB /p"}));
    EXPECT_TRUE(Modified());

    Unmodify();
    DriveSteps({{"Setup Grid Snaps", [](HWND d) {
                     TypeInto(d, 3420, "0.05\"");
                     Shoot(d, "SetupGridSnaps");
                     PressButton(d, 3942);
                 }}});
    Choose(CMD_SETUP_GRID_SNAPS);
    ASSERT_EQ(StepsDone, 1u);
    Cell* grid = FindHeaderRecord(head, kHeaderKeyGridsnaps);
    ASSERT_TRUE(grid && grid->link);
    EXPECT_DOUBLE_EQ(CellDouble(grid->link), 0.05);
    EXPECT_TRUE(Modified());

    // A grid of zero is refused: the dialog stays until escaped.
    Unmodify();
    bool stayed = false;
    DriveSteps({{"Setup Grid Snaps", [&](HWND d) {
                     TypeInto(d, 3420, "0");
                     PressButton(d, 3942);
                     // Looked at while the step still runs, as a refused Confirm leaves the dialog
                     // standing. The Escape that follows is needed to end the modal loop, or
                     // Choose would not return.
                     stayed = IsWindow(d) && IsWindowVisible(d);
                     PressButton(d, 39320);
                 }}});
    Choose(CMD_SETUP_GRID_SNAPS);
    EXPECT_TRUE(stayed);
    // The 0.05 stored by the part above must survive the refused zero, so these two parts belong
    // in this order.
    EXPECT_DOUBLE_EQ(CellDouble(FindHeaderRecord(head, kHeaderKeyGridsnaps)->link), 0.05);
    EXPECT_FALSE(Modified());
}

TEST_F(SetupDialogs, HelpPathAndKeystrokeMacrosStoreSettings) {
    // With no stored path the dialog opens with its default box ticked, which the step relies on:
    // pressing the box on a stored path would tick it instead.
    DeleteSetting("Help Path");
    DriveSteps({{"SetupHelp Path", [](HWND d) {
                     PressButton(d, 3460);   // untick the default
                     SetDlgItemTextA(d, 3462, "C:\\My Help");
                     Shoot(d, "SetupHelpPath");
                     PressButton(d, 3946);
                 }}});
    Choose(CMD_HELP_SETUP_PATH);
    ASSERT_EQ(StepsDone, 1u);
    // The typed path had no backslash at its end; the stored one has.
    EXPECT_EQ(Setting("Help Path"), "C:\\My Help\\");
    DeleteSetting("Help Path");

    DeleteSetting("Keystroke Alt-3");
    DriveSteps({{"Setup Keystroke Macros", [](HWND d) {
                     HWND list = GetDlgItem(d, 3520);
                     LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("Alt-3"));
                     SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
                     // Selecting by message sends the parent no notification, so it is sent by
                     // hand. Otherwise the dialog would not learn that the text field now belongs
                     // to Alt-3.
                     SendMessageA(d, WM_COMMAND, MAKEWPARAM(3520, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                     TypeInto(d, 3521, "Home \"x\"");
                     Shoot(d, "SetupKeyStrokeMacros");
                     SetFocus(list);   // leaving the field stores it
                     PressButton(d, 39320);
                 }}});
    Choose(CMD_SETUP_KEYSTROKE_MACROS);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_EQ(Setting("Keystroke Alt-3"), "Home \"x\"");
    DeleteSetting("Keystroke Alt-3");
}

TEST_F(SetupDialogs, AdministrationAsksForThePasswordFirst) {
    std::string stored = NewAdministratorPasswordValue("Sesame");
    SetSetting("Administrator Password", stored.c_str());
    // The check value goes both into the settings list and into the running options, and the flags
    // are cleared in both places, so the dialog starts from one consistent state.
    SetAdministratorPasswordSetting(stored.c_str());
    DeleteSetting("Administrator Flags");
    AdministratorFlags = 0;
    DriveSteps({{"Secret Password", [](HWND d) {
                     // Typed in capitals against a value made from "Sesame": the check must ignore
                     // case.
                     TypeInto(d, 1011, "SESAME");
                     Shoot(d, "PassWord");
                     PressButton(d, 39321);
                 }},
                {"Administration", [](HWND d) {
                     PressButton(d, 1031);   // lock open data files
                     Shoot(d, "AdminParameters");
                     PressButton(d, 39321);
                 }}});
    Choose(CMD_SETUP_ADMIN);
    ASSERT_EQ(StepsDone, 2u);
    // The one box pressed is flag 0x10. It is stored as eight hexadecimal digits and must also
    // take effect in AdministratorFlags at once.
    EXPECT_EQ(Setting("Administrator Flags"), "00000010");
    EXPECT_EQ(AdministratorFlags, 0x10u);
    EXPECT_EQ(Setting("Administrator Password"), stored) << "the check value stays; the password is never stored";

    // A wrong password and Escape: nothing changes.
    DriveSteps({{"Secret Password", [](HWND d) { PressButton(d, 39320); }}});
    Choose(CMD_SETUP_ADMIN);
    EXPECT_EQ(StepsDone, 1u);
    // Escape at the prompt must end the command; the administration dialog may not come up behind
    // it.
    EXPECT_EQ(FindWindowA("#32770", "Administration"), nullptr);
    DeleteSetting("Administrator Flags");
    DeleteSetting("Administrator Password");
    // The settings and the options in memory are global, so both are cleaned up for the tests that
    // follow.
    ResetOptionSettings();
}

TEST_F(SetupDialogs, TheLayerTableInsertsARowAndRenumbers) {
    Unmodify();
    DriveSteps({{"Setup Layers", [](HWND d) {
                     // A new row goes below the selected one, so Top keeps number 0, the new layer
                     // gets 1 and Bottom moves from 1 to 2.
                     SendMessageA(d, WM_COMMAND, 20041, 0);   // "&Insert Layer" below row 0
                     Shoot(d, "SetupLayers");
                     PressButton(d, 1949);
                 }}});
    Choose(CMD_SETUP_LAYERS);
    ASSERT_EQ(StepsDone, 1u);
    std::vector<std::string> names;
    for (const LayerRow& row : ReadLayerRows(window->ActiveDataFile)) names.push_back(row.seq + " " + row.name);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].substr(0, 2), "1 ");
    EXPECT_NE(names[1].find(" Layer"), std::string::npos) << names[1];
    // Skips the number and the space: "2 Bottom" gives "Bottom".
    EXPECT_EQ(names[2].substr(2), "Bottom");
    EXPECT_TRUE(Modified());
}

namespace {

// The row's rectangle in the list's client area.
RECT RowRect(HWND list, int row) {
    RECT r = {};
    // On the way in, left tells LVM_GETITEMRECT which part of the row is wanted; the call then
    // overwrites it with the coordinate.
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

RECT RowOnScreen(HWND list, int row) {
    RECT r = RowRect(list, row);
    // A RECT is passed as its two corner points, hence the count of 2; a null target window means
    // the screen.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Whether the list shows the colour somewhere in the band of the row.
bool RowShowsColour(HWND list, int row, uint32_t colour) {
    RECT client, r = RowRect(list, row);
    GetClientRect(list, &client);
    std::vector<uint32_t> pixels = Screenshot(list, client.right, client.bottom);
    for (int y = std::max(0, int(r.top)); y < std::min(int(r.bottom), int(client.bottom)); y++)
        for (int x = 0; x < client.right; x++)
            if (pixels[size_t(y) * size_t(client.right) + size_t(x)] == colour) return true;
    return false;
}

}  // namespace

// The rows are drawn by the dialog, each colour as a swatch; a row dragged
// with the mouse and dropped on row 0 lands below it, and Confirm numbers
// the layers in the new order.
TEST_F(SetupDialogs, TheLayerTableDrawsSwatchesAndMovesADraggedRow) {
    Unmodify();
    std::vector<std::string> order;
    bool red = false, blue = false;
    DriveSteps({{"Setup Layers", [&](HWND d) {
                     HWND list = GetDlgItem(d, 1410);
                     SetForegroundWindow(d);
                     SendMessageA(d, WM_COMMAND, 20041, 0);   // rows: Top, Second Layer, Bottom
                     PumpFor(200);
                     // Row 0 is Top with its red and row 2 is Bottom with its blue; the inserted
                     // row stands between them.
                     red = RowShowsColour(list, 0, 0xFF0000);
                     blue = RowShowsColour(list, 2, 0x0000FF);
                     // Both rows are measured before the button goes down, while the list is still
                     // at rest.
                     RECT from = RowOnScreen(list, 2), onto = RowOnScreen(list, 0);
                     int x = (from.left + from.right) / 3, y = (from.top + from.bottom) / 2;
                     SendMouseTo(x, y);
                     INPUT press = {};
                     press.type = INPUT_MOUSE;
                     press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
                     SendInput(1, &press, sizeof press);
                     // Four moves of 3 pixels take the pointer 12 pixels from the press, beyond
                     // the system's usual drag distance, so the list takes it as a drag and not as
                     // a click.
                     for (int step = 1; step <= 4; step++) SendMouseTo(x, y - 3 * step);
                     SendMouseTo(x, (onto.top + onto.bottom) / 2);
                     PumpFor(300);
                     // One more pixel within row 0 gives the dialog a mouse move over the target
                     // after the drag has had time to start.
                     SendMouseTo(x, (onto.top + onto.bottom) / 2 + 1);
                     PumpFor(200);
                     // The same record is sent again as the release. Without it the button would
                     // stay down for the whole desktop and disturb later tests.
                     press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
                     SendInput(1, &press, sizeof press);
                     PumpFor(300);
                     for (int row = 0; row < 3; row++) order.push_back(ListViewCellText(list, row, 1));
                     Shoot(d, "SetupLayersDragged");
                     PressButton(d, 1949);
                 }}});
    Choose(CMD_SETUP_LAYERS);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_TRUE(red) << "the Top layer's red swatch";
    EXPECT_TRUE(blue) << "the Bottom layer's blue swatch";
    // Read from the list before Confirm, so it shows the drop alone; the numbers are checked in
    // the document afterwards.
    EXPECT_EQ(order, (std::vector<std::string>{"Top", "Bottom", "Second Layer"}));
    std::vector<std::string> names;
    for (const LayerRow& row : ReadLayerRows(window->ActiveDataFile)) names.push_back(row.seq + " " + row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"0 Top", "1 Bottom", "2 Second Layer"}));
    EXPECT_TRUE(Modified());
}

TEST_F(SetupDialogs, TheAutoRouterStoresWhatApplyAndConfirmTake) {
    Cell* head = window->ActiveDataFile;
    DriveSteps({{"Auto-Router Setup", [](HWND d) {
                     TypeInto(d, 2110, "0.012");
                     TypeInto(d, 2310, "0.05");
                     TypeInto(d, 2330, "0.028");
                     EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 4912))) << "a change enables Apply";
                     PressButton(d, 4912);
                     // Applying stores the fields, so Apply goes grey again until the next change.
                     EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 4912)));
                     Shoot(d, "AutoRoute");
                     PressButton(d, 39320);   // Escape after Apply keeps what was stored
                 }}});
    PostMessageA(frame, WM_NULL, 0, 0);
    // Called directly instead of through the menu. The dialog is modal, so the call returns only
    // after the step has closed it, and StepsDone can be read without pumping. The result is 0
    // because the step leaves by Escape, although Apply has already stored the values.
    EXPECT_EQ(OpenCommandDialog(window, "AutoRoute", 20033), 0);
    EXPECT_EQ(StepsDone, 1u);
    // What the router dialog takes also becomes the document's default line width and default via
    // size, besides the router's own record.
    EXPECT_DOUBLE_EQ(GetCellValue(FindHeaderSubCell(head, kHeaderKeyDefaultLine, kLineWidth)), 0.012);
    EXPECT_DOUBLE_EQ(GetCellValue(FindHeaderSubCell(head, kHeaderKeyDefaultVia, kPadSizeY)), 0.05);
    EXPECT_NE(FindHeaderRecord(head, kHeaderKeyAutoRoute), nullptr);
}

TEST_F(SetupDialogs, FileParametersShowTheirTabsAndStoreTheUnits) {
    Unmodify();
    int tabs = 0;
    DriveSteps({{"Setup Parameters", [&](HWND d) {
                     tabs = int(SendDlgItemMessageA(d, 4096, TCM_GETITEMCOUNT, 0, 0));
                     // To the Units tab, as a click on it does.
                     TabCtrl_SetCurFocus(GetDlgItem(d, 4096), 3);
                     PumpFor(50);
                     PressButton(d, 5127);   // Millimeters
                     // Choosing millimeters must also switch off control 5122.
                     EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 5122)));
                     Shoot(d, "FileParameters");
                     PressButton(d, 4351);
                     if (IsWindow(d) && IsWindowVisible(d)) {   // refused: the test fails, the dialog goes
                         ADD_FAILURE() << "Confirm was refused";
                         // Without this Escape a refused dialog would keep its modal loop running
                         // and hold the whole test program.
                         PressButton(d, 39320);
                     }
                 }}});
    Choose(CMD_SETUP_PARAMETERS);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_EQ(tabs, 5) << "a PCB has the Clearances tab";
    // The window's own table must have changed too, not just the document: its first unit is now
    // mm, with 4 decimals.
    EXPECT_STREQ(window->UnitsTable[0].name, "mm");
    EXPECT_EQ(window->UnitDecimals, 4);
    EXPECT_TRUE(Modified());
}

// Every tab shows its labels whole: no check box, radio button or field
// name is cut at its right edge, and nothing reaches past the dialog.
TEST_F(SetupDialogs, FileParametersShowEveryLabelWhole) {
    std::vector<std::string> tabs;
    std::string cutOff;
    DriveSteps({{"Setup Parameters", [&](HWND d) {
                     HWND bar = GetDlgItem(d, FILEPARAM_TABS);
                     tabs = TabTexts(bar);
                     for (size_t tab = 0; tab < tabs.size(); tab++) {
                         // Unlike TCM_SETCURSEL, this message makes an ordinary tab control notify
                         // its parent, so the dialog really changes pages. The pumping after it
                         // lets the new page be laid out before it is measured.
                         TabCtrl_SetCurFocus(bar, int(tab));
                         PumpFor(50);
                         // Gathers the cut labels of all tabs, each under its tab's name, so one
                         // failure lists them together and the step still reaches Escape.
                         cutOff += CutOffLabels(d, tabs[tab] + ": ");
                         Shoot(d, ("FileParameters-" + std::to_string(tab)).c_str());
                     }
                     PressButton(d, DLG_ESCAPE);
                 }}});
    Choose(CMD_SETUP_PARAMETERS);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_EQ(tabs.size(), 5u) << "a PCB has every tab";
    EXPECT_EQ(cutOff, "") << "labels cut at their right edge";
}

// The colour fields show their colour, not their digits; choosing another
// Designated File Type shows the document again in a new view of that kind.
TEST_F(SetupDialogs, FileParametersFillTheColourFieldsAndRemakeTheViewForANewKind) {
    Unmodify();
    // Kept as a plain handle, since window->View will name another window after the dialog is
    // confirmed.
    HWND oldView = Hwnd(window->View);
    uint32_t shown = 0;
    DriveSteps({{"Setup Parameters", [&](HWND d) {
                     TabCtrl_SetCurFocus(GetDlgItem(d, 4096), 4);   // General
                     PumpFor(50);
                     HWND field = GetDlgItem(d, 5380);
                     SetWindowTextA(field, "0000C000");
                     // Setting the text alone need not repaint the whole field, so it is
                     // invalidated and given time to paint before the screenshot.
                     InvalidateRect(field, nullptr, TRUE);
                     PumpFor(100);
                     RECT r;
                     GetClientRect(field, &r);
                     std::vector<uint32_t> pixels = Screenshot(field, r.right, r.bottom);
                     // Takes the pixel in the middle, where digits would be drawn if the field
                     // still showed text. The entered 0000C000 must come back as 0x00C000.
                     shown = pixels[size_t(r.bottom / 2) * size_t(r.right) + size_t(r.right / 2)];
                     // CB_SETCURSEL does not notify the parent, so the new type counts only if the
                     // dialog reads the box when Confirm is pressed.
                     SendDlgItemMessageA(d, 5426, CB_SETCURSEL, 2, 0);   // Drawing
                     Shoot(d, "FileParametersGeneral");
                     PressButton(d, 4351);
                     if (IsWindow(d) && IsWindowVisible(d)) {
                         ADD_FAILURE() << "Confirm was refused";
                         PressButton(d, 39320);
                     }
                 }}});
    Choose(CMD_SETUP_PARAMETERS);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_EQ(shown, 0x00C000u);
    // The window and the document each hold a kind, and both must follow the choice.
    EXPECT_EQ(EditorKindOf(window), kEditorDrawing);
    EXPECT_EQ(DataFileKind(window->ActiveDataFile), kEditorDrawing);
    EXPECT_NE(Hwnd(window->View), oldView);
    EXPECT_TRUE(IsWindow(Hwnd(window->View)));
    // The old view must be destroyed, not just hidden behind the new one.
    EXPECT_FALSE(IsWindow(oldView));
    EXPECT_TRUE(Modified());
}
