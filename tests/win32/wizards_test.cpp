// The build-component wizards under Windows, as a user drives them: the
// footprint wizard switched to the T.H. DIP tab with 8 pins a side leaves a
// DIP16 of 16 pads for the Place command, its logical preview showing the
// tab's dimension drawing and its tab control fitted to the tab; the
// schematic wizard's pin table takes a pin through its menus and "&Place in
// File" leaves the symbol; the pin table moves between cells by Tab,
// Shift+Tab, the arrows, Space and clicks beside an open editor; Escape
// after a change and ten seconds warns, and No keeps the wizard.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/undo.h"
#include "format/records.h"
#include "format/savefile.h"
#include "graphic/commanddispatch.h"
#include "graphic/view.h"
#include "platform/clock.h"
#include "render/backbuffer.h"
#include "resources/commandcodes.rh"
#include "shell/initialise.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string Field(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Typing into a field: its text, the modified flag, the change notice.
void Type(HWND dialog, int id, const char* text) {
    HWND edit = GetDlgItem(dialog, id);
    SetWindowTextA(edit, text);
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_UPDATE), LPARAM(edit));
}

void ChooseTab(HWND dialog, int tab) { ChooseDialogTab(dialog, 4096, tab); }

void Snapshot(HWND dialog, const char* name) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    WriteFramePng(dialog, TestOutputFolder() + name);
}

struct Owner {
    HWND window;
    EditingWindow* record;
    Cell* head;
};

Owner MakeOwner(int kind, const char* path) {
    RegisterViewClasses();
    // The previews draw through the back buffer, as in the program.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    RebuildBackBuffer({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    RegisterTestClass("QvWizardOwner", DefWindowProcA);
    Owner o{};
    o.window = CreateWindowExA(0, "QvWizardOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 900, 700, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    o.record = NewEditingWindowRecord(kind, 0);
    o.record->Frame = reinterpret_cast<WindowHandle>(o.window);
    SetWindowLongPtrA(o.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(o.record));
    o.head = CreateDataFile(o.record, path, uint32_t(kind) << 16);
    o.record->ActiveDataFile = o.head;
    GetLayerByName(o.head, 0, 0x000000, 0xFFFFFF, "Top Silk");
    GetLayerByName(o.head, 2, 0xAA0000, 0x55FFFF, "Top Copper");
    return o;
}

void Free(Owner& o) {
    SetWindowLongPtrA(o.window, GWLP_USERDATA, 0);
    DestroyWindow(o.window);
    ReleaseCellTree(WindowRing(o.record));
    FreeEditingWindowRecord(o.record);
}

// The pads of the component the DefaultComponent text makes.
int PendingPads(Cell* head) {
    Cell* placed = ParseComponentText(head, GetDefaultComponentText(head), head, 1, 1, 1);
    if (!placed) return -1;
    int pads = 0;
    for (Cell* m = NextMember(placed->link); m != placed->link; m = NextMember(m)) pads += ItemKind(m) == kItemPad;
    return pads;
}

TEST(Win32Wizards, FootprintWizardBuildsADip16) {
    Owner o = MakeOwner(kEditorPcb, "C:\\boards\\wizard.pcb");
    std::string opened, pattern, bgaRows;
    bool previewShown = false;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        opened = Field(d, 4128);
        ChooseTab(d, 5);
        Type(d, 5653, "10000");   // BGA rows beyond the 420 that have names
        bgaRows = Field(d, 5653);
        ChooseTab(d, 0);
        Type(d, 4369, "8");
        pattern = Field(d, 4128);
        previewShown = !IsWindowVisible(GetDlgItem(d, 4098));
        Snapshot(d, "dialog-BuildPcbComponent.png");
        PressButton(d, 6553);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 1);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(opened, "PLCC44");
    EXPECT_EQ(pattern, "DIP16");
    EXPECT_EQ(bgaRows, "420");
    EXPECT_TRUE(previewShown);
    Cell* ring = GetDefaultComponentText(o.head);
    ASSERT_NE(NextMember(ring), ring);
    std::string line = LibraryLineText(NextMember(ring));
    EXPECT_NE(line.find("Name:\"DIP16\""), std::string::npos) << line;
    EXPECT_EQ(PendingPads(o.head), 16);
    Free(o);
}

TEST(Win32Wizards, AddToLibraryStoresTheEntryAndEndsTheWizard) {
    std::string folder = TempFilePath("qvwizardlibrary\\");
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "Built.lib";
    {
        std::ofstream out(path, std::ios::binary);
        out << kLibraryBanner << "\r\n\r\n\r\n,--- Chips\r\n";
    }
    char oldPath[1024] = {};
    GetSetting("Library Path", oldPath, sizeof oldPath);
    SetSetting("Library Path", folder.c_str());
    Owner o = MakeOwner(kEditorPcb, "C:\\boards\\library.pcb");
    ParseNativeRecord(o.head, o.head, "Library:: Name:Built.lib", 0, 0, 1, 1);
    std::string wizardText;
    int members = -1;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        ChooseTab(d, 0);
        Type(d, 4369, "4");   // a DIP8
        DriveDialogWhenUp("Library Management", [&](HWND m) {
            auto shown = [m](int id) { return (GetWindowLongA(GetDlgItem(m, id), GWL_STYLE) & WS_VISIBLE) != 0; };
            wizardText = shown(2629) && !shown(2620) ? "shown" : "hidden";
            SendDlgItemMessageA(m, 2621, LB_SETCURSEL, 0, 0);
            SendMessageA(m, WM_COMMAND, MAKEWPARAM(2621, LBN_SELCHANGE), LPARAM(GetDlgItem(m, 2621)));
            SendDlgItemMessageA(m, 2622, LB_SETCURSEL, 0, 0);
            SendMessageA(m, WM_COMMAND, MAKEWPARAM(2622, LBN_SELCHANGE), LPARAM(GetDlgItem(m, 2622)));
            PressButton(m, 2962);
            members = int(SendDlgItemMessageA(m, 2623, LB_GETCOUNT, 0, 0));
            PressButton(m, 2961);
        });
        PressButton(d, 6552);
        if (IsWindow(d)) PressButton(d, 39320);   // the store failed: leave anyway
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 0);   // nothing placed
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(wizardText, "shown");
    EXPECT_EQ(members, 1);
    Cell* ring = GetDefaultComponentText(o.head);
    EXPECT_EQ(NextMember(ring), ring);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(",--- Chips\r\nDIP8"), std::string::npos) << text.str();
    SetSetting("Library Path", oldPath);
    DeleteFileA(path.c_str());
    Free(o);
}

TEST(Win32Wizards, RefusedNamesKeepTheWizardOpen) {
    Owner o = MakeOwner(kEditorPcb, "C:\\boards\\refused.pcb");
    std::string refusal;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        Type(d, 4128, "PLCC 44");
        // The error box comes up inside the press; answer it from a timer.
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (HWND box = FindWindowA(nullptr, "Build Component Error")) PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        PressButton(d, 6553);
        refusal = IsWindow(d) ? "still open" : "closed";
        Type(d, 4128, "PLCC44");
        PressButton(d, 6553);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 1);
    EXPECT_EQ(refusal, "still open");
    Free(o);
}

TEST(Win32Wizards, EscapeAfterWorkAsksAndNoKeepsTheWizard) {
    Owner o = MakeOwner(kEditorPcb, "C:\\boards\\escape.pcb");
    int warnings = 0;
    std::string kept;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        Type(d, 4130, "74HC00");
        ShiftMillisecondClock(10001);
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (HWND box = FindWindowA(nullptr, "Build Component Warning")) PostMessageA(box, WM_COMMAND, IDNO, 0);
        });
        PressButton(d, 39320);
        if (IsWindow(d)) warnings++;
        kept = Field(d, 4130);
        ShiftMillisecondClock(-10001);
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (HWND box = FindWindowA(nullptr, "Build Component Warning")) PostMessageA(box, WM_COMMAND, IDYES, 0);
        });
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 0);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(kept, "74HC00");
    Free(o);
}

TEST(Win32Wizards, SchematicWizardPlacesASymbolFromThePinTable) {
    Owner o = MakeOwner(kEditorSchematic, "C:\\sheets\\wizard.sch");
    int rows16 = 0, rows8 = 0;
    DriveDialogWhenUp("Schematic Component", [&](HWND d) {
        HWND table = GetDlgItem(d, 4624);
        rows16 = int(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0));
        Type(d, 4384, "8");
        rows8 = int(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0));
        Type(d, 4432, "7400");
        Type(d, 4433, "U?");
        ChooseTab(d, 1);
        Snapshot(d, "dialog-BuildSchComponent.png");
        PressButton(d, 6553);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 1);
    EXPECT_EQ(rows16, 16);
    EXPECT_EQ(rows8, 8);
    Cell* ring = GetDefaultComponentText(o.head);
    ASSERT_NE(NextMember(ring), ring);
    std::string line = LibraryLineText(NextMember(ring));
    EXPECT_NE(line.find("Name:\"7400\""), std::string::npos) << line;
    Free(o);
}

// The documents of the preview panes the dialog owns.
std::vector<EditingWindow*> PanesOf(HWND dialog) {
    struct Search {
        HWND dialog;
        std::vector<EditingWindow*> found;
    } search{dialog, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char title[32] = {};
            GetWindowTextA(window, title, sizeof title);
            if (GetWindow(window, GW_OWNER) == s->dialog && std::string(title) == "Quorvanta-6")
                if (auto* pane = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
                    if (pane->ActiveDataFile) s->found.push_back(pane);
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// The pads of the first Component of a document.
int ComponentPads(Cell* head) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        int pads = 0;
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) pads += ItemKind(i) == kItemPad;
        return pads;
    }
    return -1;
}

// ---- The pin table as a user drives it

// Steps run one after another from a timer inside whatever modal loop is
// running (the wizard's, a cell editor's): a step answers true when done,
// false to be called again. A step that waits too long fails the run, and
// the last step ends the wizard.
struct StepRun {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    int waited = 0;
    std::string failedAt;
    HWND wizard = nullptr;
};
StepRun Steps;

// The open cell editor of this thread and its control (an "Edit" or a
// "ComboBox"), or null.
HWND CellEditor() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            HWND control = GetDlgItem(window, 2000);
            if (!control || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        LPARAM(&found));
    return found;
}
std::string EditorKind() {
    HWND editor = CellEditor();
    return editor ? ClassOf(GetDlgItem(editor, 2000)) : std::string();
}

// Leaves the wizard after work: the Escape warning is answered Yes. The
// look goes on until the wizard is gone, however long a loaded machine
// takes to show the warning (it shows only once the wizard has been open
// for ten seconds, so a quick run may never see it).
HWND LeavingWizard = nullptr;
void LeaveWizard(HWND wizard) {
    LeavingWizard = wizard;
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindWindowA(nullptr, "Build Component Warning");
        if (box) PostMessageA(box, WM_COMMAND, IDYES, 0);
        if (box || !IsWindow(LeavingWizard)) KillTimer(nullptr, id);
    });
    PostMessageA(wizard, WM_COMMAND, 39320, 0);
}

void CALLBACK StepTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (Steps.next >= Steps.steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    if (Steps.steps[Steps.next]()) {
        Steps.next++;
        Steps.waited = 0;
    } else if (++Steps.waited > 60) {
        Steps.failedAt = "step " + std::to_string(Steps.next);
        KillTimer(nullptr, timer);
        if (HWND editor = CellEditor()) PostMessageA(editor, WM_COMMAND, 39320, 0);
        LeaveWizard(Steps.wizard);
    }
}

RECT CellRect(HWND table, int row, int column) {
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessageA(table, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r));
    MapWindowPoints(table, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ClickCell(HWND table, int row, int column) {
    RECT r = CellRect(table, row, column);
    SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The row of the table whose cell the editor covers (its top lies a few
// pixels above the cell's), or -1.
int EditorRow(HWND table) {
    HWND editor = CellEditor();
    if (!editor) return -1;
    RECT e;
    GetWindowRect(editor, &e);
    for (int row = 0; row < int(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0)); row++) {
        RECT r = CellRect(table, row, 1);
        if (e.top >= r.top - 8 && e.top < r.top) return row;
    }
    return -1;
}

// The column whose cell the editor covers (its left lies at most a pixel
// left of the cell's), or -1.
int EditorColumn(HWND table) {
    HWND editor = CellEditor();
    if (!editor) return -1;
    RECT e;
    GetWindowRect(editor, &e);
    for (int column = 1; column <= 4; column++)
        if (e.left == CellRect(table, 0, column).left || e.left == CellRect(table, 0, column).left - 1) return column;
    return -1;
}

std::vector<std::string> ComboItems() {
    std::vector<std::string> items;
    HWND combo = CellEditor() ? GetDlgItem(CellEditor(), 2000) : nullptr;
    for (int n = 0; combo && n < int(SendMessageA(combo, CB_GETCOUNT, 0, 0)); n++) {
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(n), LPARAM(text));
        items.push_back(text);
    }
    return items;
}

void SendShiftTab() {
    INPUT in[4] = {};
    const WORD keys[4] = {VK_SHIFT, VK_TAB, VK_TAB, VK_SHIFT};
    for (int n = 0; n < 4; n++) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = keys[n];
        in[n].ki.wScan = WORD(MapVirtualKeyA(keys[n], 0));
        in[n].ki.dwFlags = n >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, in, sizeof in[0]);
}

void SendLeftButton(bool down) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof in);
}

std::string VisualSound() {
    char buffer[16];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendVisualSound(out);
    return buffer;
}

TEST(Win32Wizards, PinTableKeysAndClicksMoveBetweenCells) {
    Owner o = MakeOwner(kEditorSchematic, "C:\\sheets\\pintable.sch");
    const uint32_t savedOptions = OptionFlags;
    OptionFlags &= ~kOptionSoundblasterTones;   // a beep shows as the visual sound
    while (AgeVisualSound()) {
    }
    HWND table = nullptr;
    std::string tabName, downType, verticalRow, shiftTabName, bottomLocation, clickedAway, beep;
    int tabRow = -1, tabColumn = -1, downRow = -1, downColumn = -1, shiftRow = -1, shiftColumn = -1, awayRow = -1;
    std::vector<std::string> vertical, horizontal;
    auto editorIs = [](const char* kind) { return [kind] { return EditorKind() == kind; }; };
    auto noEditor = [] { return CellEditor() == nullptr; };
    DriveDialogWhenUp("Schematic Component", [&](HWND d) {
        Steps = StepRun{};
        Steps.wizard = d;
        table = GetDlgItem(d, 4624);
        ChooseTab(d, 1);
        Steps.steps = {
            // Tab in the Name editor: the name taken, the Type list of the same row.
            [&] { ClickCell(table, 1, 1); return true; },
            [&] {
                if (EditorKind() != "Edit") return false;
                SendText("CLK");
                SendKey(VK_TAB);
                return true;
            },
            [&] {
                if (EditorKind() != "ComboBox") return false;
                tabName = ListViewCellText(table, 1, 1), tabRow = EditorRow(table), tabColumn = EditorColumn(table);
                SendKey(VK_DOWN);   // the type taken, the next row's Type list
                return true;
            },
            [&] {
                if (EditorKind() != "ComboBox" || EditorRow(table) != 2) return false;
                downType = ListViewCellText(table, 1, 2), downRow = EditorRow(table), downColumn = EditorColumn(table);
                SendKey(VK_ESCAPE);
                return true;
            },
            noEditor,
            // Shift+Tab in the Name editor: column 4 of the row above.
            [&] { ClickCell(table, 3, 1); return true; },
            [&] {
                if (EditorKind() != "Edit") return false;
                SendText("D0");
                SendShiftTab();
                return true;
            },
            [&] {
                if (EditorKind() != "ComboBox" || EditorRow(table) != 2) return false;
                shiftTabName = ListViewCellText(table, 3, 1), shiftRow = EditorRow(table), shiftColumn = EditorColumn(table);
                vertical = ComboItems();   // row 2 has no Location: the vertical list
                SendKey(VK_ESCAPE);
                return true;
            },
            noEditor,
            // A Top pin takes the horizontal list.
            [&] { ClickCell(table, 0, 3); return true; },
            [&] {
                if (EditorKind() != "ComboBox") return false;
                SendDlgItemMessageA(CellEditor(), 2000, CB_SETCURSEL, 2, 0);   // "Top"
                SendKey(VK_RETURN);
                return true;
            },
            noEditor,
            [&] { ClickCell(table, 0, 4); return true; },
            [&] {
                if (EditorKind() != "ComboBox") return false;
                horizontal = ComboItems();
                SendKey(VK_ESCAPE);
                return true;
            },
            noEditor,
            // A press beside the open Name editor takes the name, then reaches
            // the cell under it as a fresh press.
            [&] { ClickCell(table, 5, 1); return true; },
            [&] {
                if (EditorKind() != "Edit") return false;
                SendText("X5");
                RECT r = CellRect(table, 7, 1);
                SendMouseTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                SendLeftButton(true);
                return true;
            },
            [&] {
                SendLeftButton(false);
                return true;
            },
            [&] {
                if (EditorKind() != "Edit" || EditorRow(table) != 7) return false;
                clickedAway = ListViewCellText(table, 5, 1), awayRow = EditorRow(table);
                SendKey(VK_ESCAPE);
                return true;
            },
            noEditor,
            // Space in the last cell of the last row beeps.
            [&] { ClickCell(table, 15, 4); return true; },
            editorIs("ComboBox"),
            [&] {
                SendKey(VK_ESCAPE);
                return true;
            },
            noEditor,
            [&] {
                while (AgeVisualSound()) {
                }
                SetFocus(table);
                SendKey(VK_SPACE);
                return true;
            },
            [&] {
                beep = VisualSound();
                if (beep.empty()) return false;
                bottomLocation = ListViewCellText(table, 0, 3);
                LeaveWizard(Steps.wizard);
                return true;
            },
        };
        SetTimer(nullptr, 0, 150, StepTick);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 0);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(Steps.failedAt, "");
    EXPECT_EQ(tabName, "CLK");
    EXPECT_EQ(tabRow, 1);
    EXPECT_EQ(tabColumn, 2);
    EXPECT_EQ(downType, "Normal");
    EXPECT_EQ(downRow, 2);
    EXPECT_EQ(downColumn, 2);
    EXPECT_EQ(shiftTabName, "D0");
    EXPECT_EQ(shiftRow, 2);
    EXPECT_EQ(shiftColumn, 4);
    EXPECT_EQ(vertical, (std::vector<std::string>{"6 (Top)", "5", "4", "3", "2", "1 (Bottom)"}));
    EXPECT_EQ(bottomLocation, "Top");
    EXPECT_EQ(horizontal, (std::vector<std::string>{"-1 (Left)", "0 (Center)", "1 (Right)"}));
    EXPECT_EQ(clickedAway, "X5");
    EXPECT_EQ(awayRow, 7);
    EXPECT_EQ(beep, "Beep");
    OptionFlags = savedOptions;
    Free(o);
}

// The footprint wizard's logical preview holds the open tab's dimension
// drawing, and the tab control ends just below the open tab's controls.
TEST(Win32Wizards, LogicalPreviewFollowsTheTab) {
    Owner o = MakeOwner(kEditorPcb, "C:\\boards\\logical.pcb");
    std::vector<int> bottoms, lowest;
    bool logicalShown = false;
    int logicalPads = -1;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        logicalShown = !IsWindowVisible(GetDlgItem(d, 4097));   // the frame is hidden under the pane
        for (int tab : {2, 0, 5}) {
            ChooseTab(d, tab);
            RECT r;
            GetWindowRect(GetDlgItem(d, 4096), &r);
            bottoms.push_back(r.bottom);
            int low = 0;
            for (int id = 4352 + 256 * tab; id < 4352 + 256 * tab + 256; id++)
                if (HWND c = GetDlgItem(d, id)) {
                    RECT cr;
                    GetWindowRect(c, &cr);
                    low = std::max(low, int(cr.bottom));
                }
            lowest.push_back(low);
        }
        // The drawing parsed into the logical pane: a grid of 36 balls.
        for (EditingWindow* pane : PanesOf(d))
            if (DocumentPath(pane->ActiveDataFile) == "Build Component") logicalPads = ComponentPads(pane->ActiveDataFile);
        Snapshot(d, "dialog-BuildPcbComponent-BGA.png");
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenBuildComponentDialog(o.record), 0);
    EXPECT_TRUE(logicalShown);
    ASSERT_EQ(bottoms.size(), 3u);
    for (size_t n = 0; n < 3; n++) {
        EXPECT_GT(bottoms[n], lowest[n]) << n;
        EXPECT_LE(bottoms[n], lowest[n] + 3 * LOWORD(GetDialogBaseUnits())) << n;
    }
    EXPECT_NE(bottoms[1], bottoms[2]);   // the T.H. DIP tab has fewer rows than the BGA
    EXPECT_EQ(logicalPads, 36);
    Free(o);
}

// A board written by hand and opened as a user opens it: the footprint
// preview shows the PLCC's pads on its copper layer and the outline on its
// silk layer, as it shows the DIP's through-hole pads.
// A board as a user writes it by hand: the header lines, its layers, its
// items, the end line.
std::string HandWrittenBoard(const std::string& layers, const std::string& items) {
    return "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: hand.pcb\r\nFile Type: PCB\r\n"
           "File Date: 12/15/26\r\nFile Time: 10:00 pm\r\n\r\nUnits:: Default:1.000000\" Table:25.4mm\r\n" +
           layers + "\r\n" + items + "\r\nEND OF FILE\r\n";
}

// The pixels of the footprint wizard's preview of the generated footprint,
// drawn afresh.
std::vector<uint32_t> FootprintPreviewShot(HWND dialog) {
    for (EditingWindow* pane : PanesOf(dialog)) {
        if (DocumentPath(pane->ActiveDataFile) != "Current File") continue;
        HWND view = Hwnd(pane->View ? pane->View : pane->Frame);
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpFor(300);
        RECT r;
        GetClientRect(view, &r);
        return Screenshot(view, r.right, r.bottom);
    }
    return {};
}

TEST(Win32Wizards, FootprintPreviewOfAHandWrittenBoard) {
    PrepareFrames();
    const std::string path = TempFilePath("qvhandwritten.pcb");
    {
        std::ofstream out(path, std::ios::binary);
        out << HandWrittenBoard("Layer:: Type:2 Screen:+AA0000 Print:-000000 Name:Top Copper\r\n"
                                "Layer:: Type:10 Screen:+0000AA Print:-000000 Name:Bottom Copper\r\n"
                                "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Top Silk\r\n",
                                "Line:: Layer:\"Top Copper\" Width:.01\" Vertices:0,0;1,0\r\n");
    }
    EditingWindow* board = OpenQueuedWindow(path, kEditorPcb);
    ASSERT_NE(board, nullptr);
    int copper = -1, silk = -1;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        Snapshot(d, "dialog-BuildPcbComponent-handwritten.png");
        std::vector<uint32_t> shot = FootprintPreviewShot(d);
        copper = int(std::count(shot.begin(), shot.end(), 0xAA0000u));
        silk = int(std::count(shot.begin(), shot.end(), 0xFFFFFFu));
        PressButton(d, 39320);
    });
    OpenBuildComponentDialog(board);
    EXPECT_GT(copper, 200);
    EXPECT_GT(silk, 100);
    SendMessageA(Hwnd(board->Frame), WM_CLOSE, 0, 0);
    PumpFor(100);
    DeleteFileA(path.c_str());
}

// A hand-written board opened in a frame of 800 by 600 at (40, 40), in
// front; null when it did not open.
EditingWindow* OpenBoardInFront(const std::string& path, const std::string& layers, const std::string& items) {
    {
        std::ofstream out(path, std::ios::binary);
        out << HandWrittenBoard(layers, items);
    }
    EditingWindow* board = OpenQueuedWindow(path, kEditorPcb);
    if (!board) return nullptr;
    MoveWindow(Hwnd(board->Frame), 40, 40, 800, 600, TRUE);
    SetForegroundWindow(Hwnd(board->Frame));
    PumpFor(500);
    return board;
}

// A board whose layers are named otherwise ("Silk", "Top", "Bottom"): the
// ball grid's balls show in the preview, Place > Build Component hangs the
// footprint on the cursor with its layers shown, a click puts it down, and
// one Undo takes the footprint and its layers back.
TEST(Win32Wizards, AFootprintPlacedOnABoardWithOtherLayerNamesBringsItsLayersShown) {
    PrepareFrames();
    const std::string path = TempFilePath("qvothernames.pcb");
    EditingWindow* board = OpenBoardInFront(path,
                                            "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
                                            "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
                                            "Layer:: Type:10 Screen:+0000FF Print:-000000 Name:Bottom\r\n",
                                            "Line:: Layer:\"Top\" Width:.01\" Vertices:-2,-2;2,2\r\n");
    ASSERT_NE(board, nullptr);
    HWND frame = Hwnd(board->Frame), view = Hwnd(board->View);
    Cell* head = board->ActiveDataFile;
    const size_t layers = LayerRecords(head).size();
    int balls = -1;
    DriveDialogWhenUp("PCB Component", [&](HWND d) {
        ChooseTab(d, 5);
        PumpFor(200);
        Snapshot(d, "dialog-BuildPcbComponent-othernames.png");
        std::vector<uint32_t> shot = FootprintPreviewShot(d);
        balls = int(std::count(shot.begin(), shot.end(), StandardLayerLook("Top Copper")->screen));
        PressButton(d, 6553);
    });
    EXPECT_EQ(DispatchGraphicCommand(board, CMD_PLACE_BUILD_COMPONENT, kSourceKey), 1);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_GT(balls, 100) << "the balls in the preview";
    ASSERT_NE(NextMember(&board->GrabList), &board->GrabList) << "the footprint is on the cursor";
    for (const char* name : {"Top Copper", "Top Silk"}) {
        Cell* layer = FindLayerByExactName(head, name);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_LE(uint32_t(FindSubCell(layer, kLayerCodeScreen)->a.u), 0xFFFFFFu) << name << " shown";
    }
    RECT r;
    GetWindowRect(view, &r);
    SendMouseTo((r.left + r.right) / 2 - 10, (r.top + r.bottom) / 2);
    PumpFor(200);
    SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpFor(500);
    EXPECT_EQ(NextMember(&board->GrabList), &board->GrabList) << "put down";
    int components = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) components += ItemKind(m) == kItemComponent;
    EXPECT_EQ(components, 1);
    EXPECT_EQ(LayerRecords(head).size(), layers + 2);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(300);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "board-othernames-placed.png"), 1);
    GetClientRect(view, &r);
    int copper = 0;
    for (uint32_t p : Screenshot(view, r.right, r.bottom)) copper += p == StandardLayerLook("Top Copper")->screen;
    EXPECT_GT(copper, 20) << "the balls show on the board";

    ASSERT_EQ(UndoStep(board, 0), 1);
    components = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) components += ItemKind(m) == kItemComponent;
    EXPECT_EQ(components, 0);
    EXPECT_EQ(LayerRecords(head).size(), layers) << "the layers went with it";
    EXPECT_EQ(FindLayerByExactName(head, "Top Copper"), nullptr);
    SendMessageA(frame, WM_CLOSE, 0, 0);
    PumpFor(100);
    DeleteFileA(path.c_str());
}

// Place > Build Component chosen while the pointer is off the view (on
// the menus, say), after it last left the view elsewhere: the built
// footprint hangs on a cross-hair taken up at the pointer, as Place >
// Component does, so the click puts it down under the pointer.
TEST(Win32Wizards, ABuiltFootprintGoesDownUnderTheClick) {
    PrepareFrames();
    const std::string path = TempFilePath("qvunderclick.pcb");
    EditingWindow* board = OpenBoardInFront(path,
                                            "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Top Silk\r\n"
                                            "Layer:: Type:2 Screen:+AA0000 Print:-000000 Name:Top Copper\r\n",
                                            "Line:: Layer:\"Top Copper\" Width:.01\" Vertices:-2,-2;2,2\r\n");
    ASSERT_NE(board, nullptr);
    HWND frame = Hwnd(board->Frame), view = Hwnd(board->View);
    RECT r;
    GetWindowRect(view, &r);
    const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SendMouseTo(r.left + 60, r.top + 60);   // last over the view near its corner
    PumpFor(200);
    SendMouseTo(r.right + 80, middle.y);    // then off it
    PumpFor(200);
    DriveDialogWhenUp("PCB Component", [&](HWND d) { PressButton(d, 6553); });
    EXPECT_EQ(DispatchGraphicCommand(board, CMD_PLACE_BUILD_COMPONENT, kSourceKey), 1);
    EXPECT_TRUE(DrivenDialogActed);
    ASSERT_NE(NextMember(&board->GrabList), &board->GrabList) << "the footprint is on the cursor";
    SendMouseTo(middle.x - 10, middle.y);
    PumpFor(200);
    SendClickAt(middle.x, middle.y);
    PumpFor(500);
    ASSERT_EQ(NextMember(&board->GrabList), &board->GrabList) << "put down";
    const WorldPoint clicked = ClientToWorld(board, middle.x - r.left, middle.y - r.top);
    Cell* head = board->ActiveDataFile;
    int components = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        components++;
        ComponentData c;
        DecodeComponent(&c, m);
        // Within a grid step of the point clicked.
        EXPECT_NEAR(c.x, clicked.x, 0.1) << "under the click";
        EXPECT_NEAR(c.y, clicked.y, 0.1) << "under the click";
    }
    EXPECT_EQ(components, 1);
    WriteFramePng(frame, TestOutputFolder() + "board-built-footprint-under-click.png");
    ASSERT_EQ(UndoStep(board, 0), 1);   // unmodified again: closing asks nothing
    SendMessageA(frame, WM_CLOSE, 0, 0);
    PumpFor(100);
    DeleteFileA(path.c_str());
}

}  // namespace
