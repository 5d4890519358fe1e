// File > Printer Out as a user meets it under Wine: a board opened in a PCB
// window, the Printer Output dialog on its Format tab with the preview of
// the chosen output, then the save dialog; the PDF, PostScript and PNG files
// appear under the chosen names and the Print record keeps the choice.
// The dialog is photographed into the test output folder.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/programstate.h"
#include "output/printsetup.h"
#include "shell/commandcodes.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

// The dialogs of one command, driven from a timer inside their modal loops:
// each step waits for a dialog with its control and then acts.
struct Step {
    int control;
    std::function<void(HWND)> action;
};
std::vector<Step> Steps;
size_t StepsDone = 0;
bool Running = false;

HWND VisibleDialogWith(int control) {
    struct Search {
        int control;
        HWND found;
    } search = {control, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && ClassOf(window) == "#32770" && GetDlgItem(window, s->control))
                s->found = window;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK StepTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (StepsDone >= Steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND dialog = VisibleDialogWith(Steps[StepsDone].control);
    if (Running || !dialog) return;
    size_t step = StepsDone++;
    Running = true;
    Steps[step].action(dialog);
    Running = false;
}

void SelectTab(HWND dialog, int index) { ChooseDialogTab(dialog, 6005, index); }

void Shoot(HWND dialog, const std::string& name) {
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "printer-output-" + name + ".png"), 1) << name;
}

// The Printer Output dialog: the output button clicked on the Format tab,
// photographed, confirmed.
Step ChooseOutput(int button, const std::string& shot) {
    return {6311, [button, shot](HWND d) {
                SelectTab(d, 2);
                SendMessageA(GetDlgItem(d, button), BM_CLICK, 0, 0);
                PumpFor(200);
                if (!shot.empty()) Shoot(d, shot);
                PostMessageA(d, WM_COMMAND, 6901, 0);
            }};
}

// The save dialog: the path typed (and the export filter chosen by its
// text), then OK.
Step SaveAs(const std::string& path, const char* filter = nullptr) {
    return {IDOK, [path, filter](HWND common) {
                if (!GetDlgItem(common, 1148) && !GetDlgItem(common, 1152)) return;
                for (HWND c = FindWindowExA(common, nullptr, "#32770", nullptr); c && filter;
                     c = FindWindowExA(common, c, "#32770", nullptr)) {
                    HWND combo = GetDlgItem(c, 1460);
                    if (!combo) continue;
                    LRESULT at = SendMessageA(combo, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(filter));
                    SendMessageA(combo, CB_SETCURSEL, WPARAM(at), 0);
                    SendMessageA(c, WM_COMMAND, MAKEWPARAM(1460, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
                }
                SetDlgItemTextA(common, 1152, path.c_str());
                SetDlgItemTextA(common, 1148, path.c_str());
                PostMessageA(common, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(common, IDOK)));
            }};
}

const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: board.pcb\r\nFile Type: PCB\r\n\r\n"
    "Units:: Default:1.000000\" Table:25.4mm\r\n"
    "Print:: Flags:3,0,24 Scaling:1 Bounds:0,0;0,0\r\n"
    "Layer:: Type:0 Screen:+000000 Print:+FFFFFF Name:Silk\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n"
    "Layer:: Type:10 Screen:+0000FF Print:+FFFF00 Name:Bottom\r\n\r\n"
    "Line:: Layer:\"Top\" Width:0.05 Vertices:0.5,0.5;3,0.5\r\n"
    "Arc:: Layer:\"Bottom\" Center:2,2 Radius:0.5 Width:0.04\r\n"
    "Pad:: Layer:\"Silk\" Type:T1 Center:1,2 Size:0.2 Hole:0.08\r\n"
    "Text:: Layer:\"Silk\" InsertionPoint:0.3,1 Height:0.2 Length:2.5 Data:QUORVANTA\r\n\r\nEND OF FILE\r\n";

std::string FileStart(const std::string& path, size_t n) {
    std::string bytes(n, '\0');
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return "(missing)";
    bytes.resize(std::fread(bytes.data(), 1, n, in));
    std::fclose(in);
    return bytes;
}

class PrinterOutputWalk : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        board = TempFilePath("qv-printer-output.pcb");
        if (FILE* out = std::fopen(board.c_str(), "wb")) {
            std::fwrite(kBoard, 1, sizeof kBoard - 1, out);
            std::fclose(out);
        }
        window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        ASSERT_NE(window, nullptr);
        frame = HwndOf(window->Frame);
        ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
        uint32_t savedTicks = TimerTicks;
        TimerTicks = 20;
        SendMessageA(frame, WM_TIMER, 0, 0);
        TimerTicks = savedTicks;
        ASSERT_NE(window->ActiveDataFile, nullptr);
        MoveWindow(frame, 20, 20, 1000, 760, TRUE);
        PumpFor(200);
    }
    void TearDown() override {
        if (window && window->ActiveDataFile) window->ActiveDataFile->subType &= uint8_t(~0x80);
        CloseEditingWindow(window);
        PumpFor(100);
        DeleteFileA(board.c_str());
    }
    void Run(std::vector<Step> steps) {
        Steps = std::move(steps);
        StepsDone = 0;
        SetTimer(nullptr, 0, 100, StepTick);
        PostMessageA(frame, WM_COMMAND, CMD_FILE_PRINT, 0);
        PumpUntil([] { return StepsDone >= Steps.size(); }, 15000);
        PumpFor(1000);
    }
    std::string board;
    EditingWindow* window = nullptr;
    HWND frame = nullptr;
};

}  // namespace

TEST_F(PrinterOutputWalk, PdfPostScriptAndPngFilesThroughTheDialogs) {
    const std::string pdf = TempFilePath("qv-walk-board.pdf");
    const std::string ps = TempFilePath("qv-walk-board.ps");
    const std::string png = TempFilePath("qv-walk-board.png");
    for (const std::string* path : {&pdf, &ps, &png}) DeleteFileA(path->c_str());

    Run({ChooseOutput(6314, "pdf"), SaveAs(pdf)});
    ASSERT_EQ(StepsDone, 2u);
    EXPECT_EQ(FileStart(pdf, 8), "%PDF-1.3");
    EXPECT_EQ(OutputTypeOf(ReadPrintSetup(window->ActiveDataFile).Flags), uint32_t(kPdfFile));
    EXPECT_TRUE(window->ActiveDataFile->subType & 0x80) << "the stored set-up marks the document";

    Run({ChooseOutput(6313, ""), SaveAs(ps)});
    ASSERT_EQ(StepsDone, 2u);
    EXPECT_EQ(FileStart(ps, 14), "%!PS-Adobe-3.0");

    Run({ChooseOutput(6315, "pixel-file"), SaveAs(png, "Portable Network Graphics")});
    ASSERT_EQ(StepsDone, 2u);
    EXPECT_EQ(FileStart(png, 4), "\x89PNG");
    std::printf("files: %s %s %s\n", pdf.c_str(), ps.c_str(), png.c_str());
}
