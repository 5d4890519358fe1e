// The net commands as a user meets them under Wine, each reached from its
// menu with the mouse and the keys: File > Interactive Reports > Signal Net
// Scan fills its log with what the log finds without a window, in a log
// window wide enough for its columns; Nets > Hilight Net with nothing under
// the cursor asks for the signal in "Select Signal" and highlights the net
// chosen; Nets > Name Net gives the highlighted items the name typed.
// Before <windows.h>, whose `near` macro would empty a field of the board.
#include "bench/netboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/options.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "nets/netscan.h"
#include "nets/netscanlog.h"
#include "nets/scanindex.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/worker.h"
#include "tests/shell/loglines.h"
#include "tests/win32/window_helpers.h"

namespace {

// How long a run may take before the test gives up (a wait, not a goal).
constexpr int kRunWaitMs = 60000;
// The controls of "Select Signal" and "Signal Name" (resources/dialogs.rc).
constexpr int kSignalList = 3880, kSelectConfirm = 3988, kNameField = 2450, kNameConfirm = 2945;

// Clicks the title of the frame's menu bar at the index and types the keys
// into the menu that opens. All the input is queued before the menu's
// modal loop starts, which takes it from the queue; then the queue is
// pumped.
void MenuInput(HWND frame, int index, const std::vector<WORD>& keys) {
    RECT r;
    ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), UINT(index), &r));
    SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (WORD key : keys) SendKey(key);
    PumpFor(500);
}

// The index of the title in the frame's menu bar, -1 when it has none.
int MenuTitleIndex(HWND frame, const char* title) {
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
        char text[64] = "";
        GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text) == title) return i;
    }
    return -1;
}

// The Down presses that reach the item of the command in the title's menu
// from none chosen (separators are stepped over), then Return.
std::vector<WORD> KeysToItem(HWND frame, int title, UINT command) {
    HMENU popup = GetSubMenu(GetMenu(frame), title);
    std::vector<WORD> keys;
    for (int i = 0; i < GetMenuItemCount(popup); i++) {
        if (GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
        keys.push_back(VK_DOWN);
        if (GetMenuItemID(popup, i) == command) {
            keys.push_back(VK_RETURN);
            return keys;
        }
    }
    ADD_FAILURE() << "no item " << command;
    return {};
}

std::string SignalOf(Cell* item) {
    char name[64] = "";
    if (Cell* signal = ItemSignal(item)) CopyRecordText(name, sizeof name, signal);
    return name;
}

class Win32NetMenu : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags & ~kOptionWriteLogFiles;
        path = TempFilePath("qv-netmenu.pcb");
        {
            netboard::NetBoard board(8, 2);   // a gap and clearance faults among them
            ASSERT_NE(SaveDataFileAs(board.window, path.c_str(), KindAndCode(2u, kFileTypeNative6)), 0u);
            // Saved first: the run gives the board's items their signals.
            board.window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
            NetScanLog(board.window, &expected);
            board.window->LogWindow = nullptr;
        }
        w = OpenQueuedWindow(path, 2);
        ASSERT_NE(w, nullptr);
        frame = Hwnd(w->Frame);
        ShowWindow(frame, SW_RESTORE);
        // At the right of the screen, so the log has room on its left.
        MoveWindow(frame, GetSystemMetrics(SM_CXSCREEN) - 780, 30, 760, 560, TRUE);
        SetForegroundWindow(frame);
        PumpFor(200);
    }
    void TearDown() override {
        if (w) {
            SetModified(w->ActiveDataFile, 0);
            CloseEditingWindow(w);
            PumpFor(100);
        }
        DeleteFileA(path.c_str());
    }

    std::string path;
    std::vector<std::string> expected;   // the log of the board, run without a window
    EditingWindow* w = nullptr;
    HWND frame = nullptr;
};

TEST_F(Win32NetMenu, SignalNetScanFromTheFileMenuFillsItsLog) {
    ASSERT_GT(expected.size(), 10u);
    MenuInput(frame, MenuTitleIndex(frame, "&File"), {'I', 'N'});   // &Interactive Reports, Signal &Net Scan
    auto summed = [&] {
        for (const std::string& line : testfiles::LogLinesOf(w))
            if (line.find(" scanned, ") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return !HasWorkerThread(w) && summed(); }, kRunWaitMs)) << "the log ran to its end";
    PumpFor(300);

    std::vector<std::string> shown = testfiles::LogLinesOf(w);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind("NETSCAN ERROR LOG -- ", 0), 0u) << shown[0];
    // The progress lines under the log's caret probe no net while the run
    // scans it, so the window shows what the run finds alone.
    std::vector<std::string> run(shown.begin() + 1, shown.end());
    EXPECT_EQ(run, expected);
    for (size_t i = 0; i < std::max(run.size(), expected.size()); i++)
        if (i >= run.size() || i >= expected.size() || run[i] != expected[i])
            ADD_FAILURE() << "line " << i << ": shown '" << (i < run.size() ? run[i] : "") << "' expected '"
                          << (i < expected.size() ? expected[i] : "") << "'";

    EditingWindow* log = LogWindowOf(w);
    ASSERT_NE(log, nullptr);
    RECT text;
    GetClientRect(Hwnd(log->View), &text);
    EXPECT_GE(text.right - text.left, 80 * log->Text.CharWidth) << "the log shows its 80 columns; screen "
                                                                  << GetSystemMetrics(SM_CXSCREEN);
    WriteFramePng(Hwnd(log->Frame), TestOutputFolder() + "netmenu-signal-net-scan.png");
}

TEST_F(Win32NetMenu, HilightNetAsksForTheSignalThenNameNetRenamesIt) {
    Cell* head = w->ActiveDataFile;
    w->CursorPoint = {-5.0, -5.0};   // off the board: nothing under the cursor
    const std::string chosen = netboard::NetBoard::SignalName(2, 1);
    bool selected = false;
    DriveDialogWhenUp("Select Signal", [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, kSignalList);
        int index = int(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(chosen.c_str())));
        if (index < 0) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SendMessageA(list, LB_SETTOPINDEX, WPARAM(index), 0);
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpFor(300);
        selected = int(SendMessageA(list, LB_GETCURSEL, 0, 0)) == index;
        WriteFramePng(dialog, TestOutputFolder() + "netmenu-select-signal.png");
        SendClickOn(GetDlgItem(dialog, kSelectConfirm));
        // A click a loaded machine lost must fail the test, not leave the
        // dialog waiting for the ctest timeout.
        PumpUntil([&] { return !IsWindow(dialog); }, 5000);
        if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    MenuInput(frame, MenuTitleIndex(frame, "&Nets"), {'H'});   // &Hilight Net
    ASSERT_TRUE(PumpUntil([&] { return DrivenDialogActed; }, 10000)) << "Select Signal opened";
    PumpFor(300);
    EXPECT_TRUE(selected);
    int lit = 0, others = 0;
    WalkDocumentItems(head, [&](Cell* item, Cell*) {
        if ((item->tag & kItemMarkHighlight) != kItemMarkHighlighted) return;
        (SignalOf(item) == chosen ? lit : others)++;
    });
    EXPECT_GE(lit, 2) << "the chosen net's pads are highlighted";
    EXPECT_EQ(others, 0);
    WriteFramePng(frame, TestOutputFolder() + "netmenu-hilight-net.png");

    // The field clicked, its text chosen by Home and Shift+End and typed
    // over, Confirm clicked: all queued here and taken in order by the
    // dialog's own loop, which turns the typed keys into characters.
    DriveDialogWhenUp("Signal Name", [&](HWND dialog) {
        SendClickOn(GetDlgItem(dialog, kNameField));
        SendKey(VK_HOME);
        INPUT shiftEnd[4] = {};
        WORD keys[4] = {VK_SHIFT, VK_END, VK_END, VK_SHIFT};
        for (int i = 0; i < 4; i++) {
            shiftEnd[i].type = INPUT_KEYBOARD;
            shiftEnd[i].ki.wVk = keys[i];
            shiftEnd[i].ki.wScan = WORD(MapVirtualKeyA(keys[i], 0));
            shiftEnd[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
        }
        SendInput(4, shiftEnd, sizeof shiftEnd[0]);
        SendText("CLOCK");
        SendClickOn(GetDlgItem(dialog, kNameConfirm));
    });
    int nets = MenuTitleIndex(frame, "&Nets");
    MenuInput(frame, nets, KeysToItem(frame, nets, CMD_NET_NAME));   // "&Name Net" shares its letter
    ASSERT_TRUE(PumpUntil([&] { return DrivenDialogActed; }, 10000)) << "Signal Name opened";
    PumpFor(300);
    int renamed = 0, left = 0;
    std::string names;
    WalkDocumentItems(head, [&](Cell* item, Cell*) {
        if ((item->tag & kItemMarkHighlight) != kItemMarkHighlighted) return;
        (SignalOf(item) == "CLOCK" ? renamed : left)++;
        names += SignalOf(item) + " ";
    });
    SCOPED_TRACE(names);
    EXPECT_EQ(renamed, lit) << "every highlighted item carries the new name";
    EXPECT_EQ(left, 0);
    EXPECT_EQ(NeedsSaving(head), 1);
    WriteFramePng(frame, TestOutputFolder() + "netmenu-name-net.png");
}

}  // namespace
