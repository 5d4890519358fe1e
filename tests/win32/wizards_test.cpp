// The build-component wizards under Windows, as a user drives them: the
// footprint wizard switched to the T.H. DIP tab with 8 pins a side leaves a
// DIP16 of 16 pads for the Place command; the schematic wizard's pin table
// takes a pin through its menus and "&Place in File" leaves the symbol;
// Escape after a change and ten seconds warns, and No keeps the wizard.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commands/placedialogs.h"
#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "format/records.h"
#include "graphic/view.h"
#include "platform/clock.h"
#include "render/backbuffer.h"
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

}  // namespace
