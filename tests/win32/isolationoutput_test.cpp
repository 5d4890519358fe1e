// Block > Isolation Output as a user meets it under Wine: the settings
// dialog opens over a board with a block, a file name that would leave the
// output folder is refused at Confirm with a message, then CNC G-codes and
// the top file are chosen and confirmed, and the worker writes the file into
// the folder. The dialog is photographed into the test output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: amp.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Pad Master\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:1,1;2,1\r\n\r\nEND OF FILE\r\n";

struct DialogStep {
    std::string caption;
    std::function<void(HWND)> action;
};
std::vector<DialogStep> Steps;
size_t StepsDone = 0;

void CALLBACK StepTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (StepsDone >= Steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND dialog = FindWindowA("#32770", Steps[StepsDone].caption.c_str());
    if (!dialog || !IsWindowVisible(dialog)) return;
    Steps[StepsDone++].action(dialog);
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Selects the layer combo's entry of the layer number.
void SelectLayer(HWND dialog, int id, int layer) {
    HWND combo = GetDlgItem(dialog, id);
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        auto* record = reinterpret_cast<Cell*>(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0));
        if (record && record->value == layer) {
            SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Win32IsolationOutput, DialogRefusesAForeignNameThenWritesTheTopFile) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
    const std::string board = TempFilePath("qv-isoout-amp.pcb");
    const std::string folder = TempFilePath("qv-isoout-files");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string target = folder + "\\qv-isoout-amp-t.cnc";
    DeleteFileA(target.c_str());
    { std::ofstream(board, std::ios::binary) << kBoard; }

    EditingWindow* w = OpenBoardWithBlock(board, {0, 0}, {4, 4}, {1, 1});
    ASSERT_NE(w, nullptr);

    Cell* top = FindLayerByExactName(w->ActiveDataFile, "Top");
    ASSERT_NE(top, nullptr);
    const int topLayer = top->value;
    std::string firstName, refusal;
    Steps = {
        {"Isolation Output",
         [&](HWND dialog) {
             char text[128];
             GetDlgItemTextA(dialog, 4721, text, sizeof text);
             firstName = text;
             EXPECT_EQ(IsDlgButtonChecked(dialog, 4758), BST_CHECKED) << "HPGL on first use";
             Click(dialog, 4759);   // CNC G-codes: the names take ".cnc"
             SetDlgItemTextA(dialog, 4757, folder.c_str());
             Click(dialog, 4720);
             SelectLayer(dialog, 4723, topLayer);
             SetDlgItemTextA(dialog, 4731, "..\\evil.cnc");
             Click(dialog, 4730);
             RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
             PumpFor(150);
             EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-isolation-output.png"), 1);
             PostMessageA(dialog, WM_COMMAND, 4701, 0);
         }},
        {"Isolation Output Error",
         [&](HWND box) {
             char text[512];
             GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
             refusal = text;
             PostMessageA(box, WM_COMMAND, IDOK, 0);
         }},
        {"Isolation Output",
         [&](HWND dialog) {
             Click(dialog, 4730);   // the bottom row off: its name is not used
             PostMessageA(dialog, WM_COMMAND, 4701, 0);
         }},
    };
    StepsDone = 0;
    SetTimer(nullptr, 0, 100, StepTick);
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_ISOLATION_OUTPUT, kSourceKey), 1);
    EXPECT_EQ(StepsDone, 3u);
    EXPECT_EQ(firstName, "qv-isoout-amp-t.plt") << "the board's name, HPGL";
    EXPECT_NE(refusal.find("evil.cnc"), std::string::npos) << refusal;

    for (int i = 0; i < 100 && GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES; i++) PumpFor(50);
    PumpFor(300);
    std::string text = ReadWhole(target);
    EXPECT_EQ(text.rfind("G90\r\nG75\r\nM03\r\nM08\r\nG00 Z1.0000\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("M06 T1 / Tool=Mill, Size=0.0100\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G01 X2.0000 Y1.0000\r\n"), std::string::npos) << text;
    EXPECT_EQ(GetFileAttributesA((TempFilePath("evil.cnc")).c_str()), INVALID_FILE_ATTRIBUTES);
    char format[32] = "";
    GetSetting("Isolation Format", format, sizeof format);
    EXPECT_STREQ(format, "0,4");

    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(target.c_str());
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(board.c_str());
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
}
