// File > Printer Out as a user meets it under Wine: a board opened in a PCB
// window, the Printer Output dialog on its Format tab with the preview of
// the chosen output, then the save dialog; the PDF, PostScript and PNG files
// appear under the chosen names and the Print record keeps the choice.
// The dialog opens where "&Save" left it, lays its buttons out again when
// resized, and edits a layer's print colour through its "LayerPrint" menu
// and the transparency colour through its swatch; the printer set-up keeps
// a stored printer without a dialog. The dialog is photographed into the
// test output folder.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/tables.h"
#include "dialogs/fillers.h"
#include "core/filequeue.h"
#include "core/programstate.h"
#include "output/printsetup.h"
#include "output/printer.h"
#include "output/outputfile.h"
#include "output/postscript.h"
#include "output/printeroutput.h"
#include "output/win32/printeroutput.h"
#include "shell/initialise.h"
#include "shell/win32/initialise.h"
#include "shell/commandcodes.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

// The dialogs of one command, driven from a timer inside their modal loops:
// each step waits for a dialog with its control and then acts.
struct Step {
    int control;                        // a visible dialog with this control, or
    std::function<void(HWND)> action;
    const char* windowClass = nullptr;  // a visible window of this class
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

// A step whose window has not come for this long fails the walk: every
// dialog of the thread is cancelled, so that a modal loop cannot hold the
// test for ever.
constexpr DWORD kStepPatience = 20000;
DWORD LastStepAt = 0;

void CALLBACK StepTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (StepsDone >= Steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    if (!Running && GetTickCount() - LastStepAt > kStepPatience) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                if (IsWindowVisible(window) && ClassOf(window) == "#32770") PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            },
            0);
        return;
    }
    const Step& next = Steps[StepsDone];
    HWND dialog = next.windowClass ? FindWindowA(next.windowClass, nullptr) : VisibleDialogWith(next.control);
    if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
    if (Running || !dialog) return;
    size_t step = StepsDone++;
    Running = true;
    Steps[step].action(dialog);
    Running = false;
    LastStepAt = GetTickCount();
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
        frame = Hwnd(window->Frame);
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
        LastStepAt = GetTickCount();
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

namespace {

RECT ChildRect(HWND dialog, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A right click on the print colour column of a layer row: the pointer
// goes there and the list's context menu notice follows.
POINT PrintColumnPoint(HWND list, int row) {
    RECT item = {};
    SendMessageA(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return {item.right - 20, (item.top + item.bottom) / 2};
}

void RightClickPrintColumn(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, 6211);
    POINT at = PrintColumnPoint(list, row);
    ClientToScreen(list, &at);
    SetCursorPos(at.x, at.y);
    PostMessageA(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
}

// A double click on a layer row at the point (list coordinates).
void DoubleClick(HWND list, POINT at) {
    POINT screen = at;
    ClientToScreen(list, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpFor(300);
}

// The open pop-up menu: its item chosen by its mnemonic.
Step PickMenuItem(char mnemonic) {
    return {0, [mnemonic](HWND menu) { PostMessageA(menu, WM_CHAR, WPARAM(mnemonic), 0); }, "#32768"};
}

// The colour chooser: the three components typed, then confirmed.
Step ChooseColour(int red, int green, int blue) {
    return {5099, [=](HWND chooser) {
                const int values[3] = {red, green, blue};
                const int fields[3] = {5082, 5086, 5090};
                for (int i = 0; i < 3; i++) SetDlgItemInt(chooser, fields[i], UINT(values[i]), FALSE);
                PostMessageA(chooser, WM_COMMAND, 5099, 0);
            }};
}

Step Answer(int button) {
    return {button, [button](HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }};
}

uint32_t PrintColourOf(Cell* document, const char* name) {
    for (Cell* m = NextMember(document); m && m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer) continue;
        std::string layer;
        LayerNameOf(m, layer);
        if (layer != name) continue;
        Cell* print = FindSubCell(m, kLayerCodePrint);
        return print ? print->a.u32[0] : 0xDEAD;
    }
    return 0xDEAD;
}

}  // namespace

TEST_F(PrinterOutputWalk, OpensWhereSavedResizesAndEditsColoursThroughMenuAndSwatch) {
    SetSetting(kPlotterOutputBoxKey, "60,40,900,640;");
    Cell* document = window->ActiveDataFile;
    RECT opened = {}, escape = {}, preview = {}, tabs = {};
    RECT client = {};
    bool saveAtOpening = true, saveAfterResize = false, saveAfterSaving = true;
    std::string stored, transparency;
    uint32_t disabled = 0, chosen = 0, nameClicked = 0, colourClicked = 0;
    RECT dragged = {}, group = {};
    Run({
        {6311,
         [&](HWND d) {
             GetWindowRect(d, &opened);
             saveAtOpening = IsWindowEnabled(GetDlgItem(d, 6903));
             MoveWindow(d, 60, 40, 1100, 760, TRUE);
             PumpFor(200);
             saveAfterResize = IsWindowEnabled(GetDlgItem(d, 6903));
             GetClientRect(d, &client);
             escape = ChildRect(d, 39320);
             preview = ChildRect(d, 6002);
             tabs = ChildRect(d, 6005);
             // A drag towards a tiny frame stops where "Output Formatting" fits.
             GetWindowRect(GetDlgItem(d, 6330), &group);
             dragged = {60, 40, 160, 140};
             SendMessageA(d, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&dragged));
             PostMessageA(d, WM_COMMAND, MAKEWPARAM(6903, BN_CLICKED), 0);
         }},
        Answer(IDYES),
        {6311,
         [&](HWND d) {
             char text[64] = "";
             GetSetting(kPlotterOutputBoxKey, text, sizeof text);
             stored = text;
             saveAfterSaving = IsWindowEnabled(GetDlgItem(d, 6903));
             SelectTab(d, 1);
             RightClickPrintColumn(d, 1);   // the "Top" layer
         }},
        PickMenuItem('d'),
        {6311,
         [&](HWND d) {
             disabled = PrintColourOf(document, "Top");
             // A double click on the name leaves the colour; on the colour it
             // toggles printing back on.
             HWND list = GetDlgItem(d, 6211);
             const POINT colour = PrintColumnPoint(list, 1);
             DoubleClick(list, {8, colour.y});
             nameClicked = PrintColourOf(document, "Top");
             DoubleClick(list, colour);
             colourClicked = PrintColourOf(document, "Top");
             RightClickPrintColumn(d, 1);
         }},
        PickMenuItem('n'),
        ChooseColour(0, 255, 0),
        {6311,
         [&](HWND d) {
             chosen = PrintColourOf(document, "Top");
             SelectTab(d, 0);
             PostMessageA(d, WM_COMMAND, MAKEWPARAM(6138, STN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(d, 6138)));
         }},
        ChooseColour(0x12, 0x34, 0x56),
        {6311,
         [&](HWND d) {
             char text[16] = "";
             GetDlgItemTextA(d, 6137, text, sizeof text);
             transparency = text;
             SelectTab(d, 1);
             Shoot(d, "resized-layers");
             PostMessageA(d, WM_COMMAND, 39320, 0);
         }},
    });
    ASSERT_EQ(StepsDone, Steps.size());
    DeleteSetting(kPlotterOutputBoxKey);

    EXPECT_EQ(opened.left, 60);
    EXPECT_EQ(opened.top, 40);
    EXPECT_EQ(opened.right - opened.left, 900);
    EXPECT_EQ(opened.bottom - opened.top, 640);
    EXPECT_FALSE(saveAtOpening);
    EXPECT_TRUE(saveAfterResize) << "a resize offers to save the geometry";
    EXPECT_EQ(stored, "60,40,1100,760;");
    EXPECT_FALSE(saveAfterSaving);
    // The button row along the bottom right, the preview to the right edge.
    EXPECT_GT(escape.right, client.right - 20);
    EXPECT_LT(escape.right, client.right);
    EXPECT_GT(escape.bottom, client.bottom - 20);
    EXPECT_GT(preview.right, client.right - 20);
    EXPECT_GT(preview.bottom, escape.top - 20);
    EXPECT_GT(tabs.bottom, escape.top - 20);

    EXPECT_EQ(dragged.left, 60);
    EXPECT_EQ(dragged.right, group.right + (group.right - group.left));
    EXPECT_GT(dragged.bottom, group.bottom) << "held below the group";
    EXPECT_EQ(nameClicked, 0x0100FFFFu) << "a double click on the name changes nothing";
    EXPECT_EQ(colourClicked, 0x0000FFFFu) << "a double click on the colour toggles bit 24";
    EXPECT_EQ(disabled, 0x0100FFFFu) << "\"&Disable\" sets bit 24 of the print colour";
    EXPECT_EQ(chosen, 0x00FF00FFu) << "\"&New CMY Color\" stores green as magenta";
    EXPECT_EQ(transparency, "123456");
    EXPECT_EQ(PrintColourOf(document, "Top"), 0x0000FFFFu) << "Escape restores the colour";
}

TEST(PrinterSetupModes, AStoredPrinterIsTurnedWithoutADialog) {
    // A stored device mode naming a printer the system does not have.
    DEVMODEA stored = {};
    lstrcpynA(reinterpret_cast<char*>(stored.dmDeviceName), "No Such Printer Anywhere", CCHDEVICENAME);
    stored.dmSize = sizeof stored;
    stored.dmSpecVersion = DM_SPECVERSION;
    stored.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    stored.dmOrientation = DMORIENT_PORTRAIT;
    ASSERT_EQ(WriteSettingsBlob("Printer Setup", &stored, int(sizeof stored)), 1);
    const PRINTDLGA saved = PrintDialogState;
    PrintDialogState.hDevMode = PrintDialogState.hDevNames = nullptr;
    PrintDialogState.hDC = nullptr;

    struct Case {
        int mode;
        short orientation;
    };
    for (const Case c : {Case{kPrinterSetupStored, DMORIENT_PORTRAIT}, Case{kPrinterSetupLandscape, DMORIENT_LANDSCAPE},
                         Case{kPrinterSetupPortrait, DMORIENT_PORTRAIT}}) {
        EXPECT_EQ(PrinterSetup(nullptr, c.mode), 0) << c.mode << ": no such printer, and no dialog";
        ASSERT_NE(PrintDialogState.hDevMode, nullptr) << c.mode << ": the stored block is held";
        const auto* held = static_cast<const DEVMODEA*>(GlobalLock(PrintDialogState.hDevMode));
        EXPECT_STREQ(reinterpret_cast<const char*>(held->dmDeviceName), "No Such Printer Anywhere");
        EXPECT_EQ(held->dmOrientation, c.orientation) << c.mode;
        EXPECT_EQ(held->dmFields, 0u) << c.mode;
        GlobalUnlock(PrintDialogState.hDevMode);
    }
    GlobalFree(PrintDialogState.hDevMode);
    PrintDialogState = saved;
    WriteSettingsBlob("Printer Setup", nullptr, 0);
}

namespace {

// The file-writing print queues that tests/win32/print-to-queue sets up
// (blank-separated), and where it wants the board's own 300-dpi picture.
std::vector<std::string> PrintQueues() {
    std::vector<std::string> names;
    const char* list = std::getenv("QV_PRINT_QUEUES");
    for (const char* p = list ? list : ""; *p;) {
        const char* end = std::strchr(p, ' ');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n) names.emplace_back(p, n);
        p += n + (end ? 1 : 0);
    }
    return names;
}

// Makes the named printer the held one, as a stored set-up would.
int HoldPrinter(const std::string& name) {
    DEVMODEA stored = {};
    lstrcpynA(reinterpret_cast<char*>(stored.dmDeviceName), name.c_str(), CCHDEVICENAME);
    stored.dmSize = sizeof stored;
    stored.dmSpecVersion = DM_SPECVERSION;
    stored.dmFields = DM_ORIENTATION;
    stored.dmOrientation = DMORIENT_PORTRAIT;
    if (WriteSettingsBlob("Printer Setup", &stored, int(sizeof stored)) != 1) return 0;
    if (PrintDialogState.hDC) DeleteDC(PrintDialogState.hDC);
    if (PrintDialogState.hDevMode) GlobalFree(PrintDialogState.hDevMode);
    PrintDialogState.hDC = nullptr;
    PrintDialogState.hDevMode = PrintDialogState.hDevNames = nullptr;
    return PrinterSetup(nullptr, kPrinterSetupStored);
}

// The text of every message box that came up while printing; each is
// closed so that a failure cannot hold the test.
std::vector<std::string> BoxesSeen;

void CALLBACK CloseBoxTick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = VisibleDialogWith(0xFFFF);
    if (!box) return;
    char text[512] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    BoxesSeen.emplace_back(text);
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// The print set-up record as the program's start-up prepares it: the
// system's print dialogs check its size.
class PrintToQueue : public PrinterOutputWalk {
protected:
    void SetUp() override {
        queues = PrintQueues();
        if (queues.size() < 2) GTEST_SKIP() << "run by tests/win32/print-to-queue with its CUPS queues";
        PrinterOutputWalk::SetUp();
        PreparePrintSetup();
    }
    std::vector<std::string> queues;
};

}  // namespace

// File > Printer Out to a real printer: the board as a device independent
// bitmap to one queue, as a PostScript data stream to the other; the script
// around the test checks what the queues wrote against the PNG left here.
TEST_F(PrintToQueue, ADibAndAPostScriptStreamReachTheirQueues) {
    const char* png = std::getenv("QV_PRINT_PNG");
    if (!png) GTEST_SKIP() << "run by tests/win32/print-to-queue with its CUPS queues";
    const PRINTDLGA saved = PrintDialogState;

    struct Case {
        int button;
        const char* shot;
    };
    const Case cases[2] = {{6311, "dib-print"}, {6312, ""}};
    const UINT_PTR watch = SetTimer(nullptr, 0, 200, CloseBoxTick);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(HoldPrinter(queues[i]), 1) << queues[i] << " is not a printer Wine knows";
        BoxesSeen.clear();
        Run({ChooseOutput(cases[i].button, cases[i].shot)});
        PumpFor(2000);
        EXPECT_EQ(StepsDone, 1u) << queues[i];
        EXPECT_TRUE(BoxesSeen.empty()) << queues[i] << ": " << (BoxesSeen.empty() ? "" : BoxesSeen[0]);
    }
    KillTimer(nullptr, watch);

    // The program's own picture of the board at 300 dpi.
    Cell* document = window->ActiveDataFile;
    GetHeaderSubCell(document, kHeaderKeyPrint, kPrintFlagsTag)->a.u32[0] = 0x01180003;
    GetHeaderSubCell(document, kHeaderKeyPrint, kPrintScalingTag)->a.d = 300;
    EXPECT_EQ(WriteDrawingFile(window, png, kDrawingPng), kExportWritten);

    if (PrintDialogState.hDC) DeleteDC(PrintDialogState.hDC);
    if (PrintDialogState.hDevMode) GlobalFree(PrintDialogState.hDevMode);
    PrintDialogState = saved;
    WriteSettingsBlob("Printer Setup", nullptr, 0);
}

namespace {

// The device name of the held printer set-up and of the stored one.
std::string HeldDeviceName() {
    std::string name;
    if (const auto* held = static_cast<const DEVMODEA*>(GlobalLock(PrintDialogState.hDevMode))) {
        name = reinterpret_cast<const char*>(held->dmDeviceName);
        GlobalUnlock(PrintDialogState.hDevMode);
    }
    return name;
}

std::string StoredDeviceName() {
    DEVMODEA stored = {};
    if (ReadSettingsBlob("Printer Setup", &stored, int(sizeof stored)) < 32) return "";
    return reinterpret_cast<const char*>(stored.dmDeviceName);
}

std::string ItemText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Click(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpFor(200);
}

// The printer set-up that a test changes is put back as it was.
struct HeldPrinter {
    PRINTDLGA saved = PrintDialogState;
    ~HeldPrinter() {
        if (PrintDialogState.hDC) DeleteDC(PrintDialogState.hDC);
        if (PrintDialogState.hDevMode) GlobalFree(PrintDialogState.hDevMode);
        if (PrintDialogState.hDevNames) GlobalFree(PrintDialogState.hDevNames);
        PrintDialogState = saved;
        WriteSettingsBlob("Printer Setup", nullptr, 0);
    }
};

}  // namespace

// "&Setup" on the Printer Setup tab against the real queues: the system's
// print set-up dialog lists them; the other one chosen there becomes the
// tab's printer, and the question whether to keep it for later runs stores
// it on Yes only. The set-up just stored, confirmed again, or a cancelled
// dialog ask nothing.
TEST_F(PrintToQueue, SetupChoosesAQueueAndAsksWhetherToStoreIt) {
    HeldPrinter restore;
    ASSERT_EQ(HoldPrinter(queues[0]), 1) << queues[0] << " is not a printer Wine knows";

    struct Case {
        const char* what;
        const char* choose;   // the queue chosen, or null: the dialog cancelled
        int answer;           // the answer to the question, 0: none expected
        const char* device;   // the tab's device afterwards
        const char* stored;   // the stored set-up's device afterwards
    };
    const std::string first = queues[0], second = queues[1];
    const Case cases[] = {
        {"another queue, not stored", second.c_str(), IDNO, second.c_str(), first.c_str()},
        {"another queue, stored", second.c_str(), IDYES, second.c_str(), second.c_str()},
        {"the stored set-up confirmed", second.c_str(), 0, second.c_str(), second.c_str()},
        {"the dialog cancelled", nullptr, 0, second.c_str(), second.c_str()},
    };
    std::vector<std::string> listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string question, device, orientation;
        bool applyEnabled = false;
        Run({
            {6311,
             [](HWND d) {
                 SelectTab(d, 3);
                 PostMessageA(d, WM_COMMAND, MAKEWPARAM(6491, BN_CLICKED), 0);
             }},
            {0x470,   // the set-up dialog's printer list
             [&](HWND setup) {
                 HWND list = GetDlgItem(setup, 0x470);
                 listed.clear();
                 for (int i = 0; i < int(SendMessageA(list, CB_GETCOUNT, 0, 0)); i++) {
                     char name[256] = "";
                     if (SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof name))
                         SendMessageA(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
                     listed.emplace_back(name);
                 }
                 if (!c.choose) {
                     PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
                     return;
                 }
                 const LRESULT at =
                     SendMessageA(list, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(c.choose));
                 if (at != SendMessageA(list, CB_GETCURSEL, 0, 0)) {
                     SendMessageA(list, CB_SETCURSEL, WPARAM(at), 0);
                     SendMessageA(setup, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(list));
                 }
                 if (c.answer == IDYES) Shoot(setup, "printer-setup");
                 PostMessageA(setup, WM_COMMAND, IDOK, 0);
             }},
            {6311,
             [&](HWND) {
                 // The question, when one came, is up over the dialog now.
                 HWND box = FindWindowA("#32770", kSavePrinterSetupCaption);
                 if (!box) return;
                 question = ItemText(box, 0xFFFF);
                 PostMessageA(box, WM_COMMAND, c.answer ? c.answer : IDCANCEL, 0);
             }},
            {6311,
             [&](HWND d) {
                 device = ItemText(d, 6421);
                 orientation = ItemText(d, 6424);
                 applyEnabled = IsWindowEnabled(GetDlgItem(d, 6902));
                 PostMessageA(d, WM_COMMAND, 39320, 0);
             }},
        });
        ASSERT_EQ(StepsDone, Steps.size());
        EXPECT_EQ(!question.empty(), c.answer != 0) << question;
        if (c.answer) EXPECT_EQ(question, kSavePrinterSetupQuestion);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(orientation, "Portrait");
        EXPECT_EQ(HeldDeviceName(), c.device);
        EXPECT_EQ(StoredDeviceName(), c.stored);
        if (c.choose) EXPECT_TRUE(applyEnabled) << "a new set-up enables \"&Apply\"";
    }
    for (const std::string& queue : queues)
        EXPECT_NE(std::find(listed.begin(), listed.end(), queue), listed.end()) << queue << " is not listed";
}

// "Landscape" and "Portrait" on the Format tab turn the queue's page: the
// Printer Setup tab and the preview's page frame follow, and the PostScript
// stream printed after "Landscape" goes to the queue on a turned page (the
// script around the test checks the file).
TEST_F(PrintToQueue, LandscapeTurnsThePageThePreviewAndThePrint) {
    if (queues.size() < 3) GTEST_SKIP() << "run by tests/win32/print-to-queue with its CUPS queues";
    HeldPrinter restore;
    ASSERT_EQ(HoldPrinter(queues[2]), 1) << queues[2] << " is not a printer Wine knows";

    struct Seen {
        bool portrait = false, landscape = false;
        std::string orientation;
        int pageWidth = 0, pageHeight = 0;
        short held = 0;
    };
    auto look = [](HWND d) {
        Seen seen;
        seen.portrait = IsDlgButtonChecked(d, 6331) == BST_CHECKED;
        seen.landscape = IsDlgButtonChecked(d, 6332) == BST_CHECKED;
        seen.orientation = ItemText(d, 6424);
        RECT page = ChildRect(d, 6003);
        seen.pageWidth = page.right - page.left;
        seen.pageHeight = page.bottom - page.top;
        if (const auto* held = static_cast<const DEVMODEA*>(GlobalLock(PrintDialogState.hDevMode))) {
            seen.held = held->dmOrientation;
            GlobalUnlock(PrintDialogState.hDevMode);
        }
        return seen;
    };
    Seen opened, turned, back, printed;
    bool enabled = false;
    const UINT_PTR watch = SetTimer(nullptr, 0, 200, CloseBoxTick);
    BoxesSeen.clear();
    Run({{6311, [&](HWND d) {
              SelectTab(d, 2);
              Click(d, 6312);
              enabled = IsWindowEnabled(GetDlgItem(d, 6331)) && IsWindowEnabled(GetDlgItem(d, 6332));
              opened = look(d);
              Click(d, 6332);
              turned = look(d);
              Shoot(d, "landscape");
              Click(d, 6331);
              back = look(d);
              Click(d, 6332);
              printed = look(d);
              PostMessageA(d, WM_COMMAND, 6901, 0);
          }}});
    PumpFor(2000);
    KillTimer(nullptr, watch);
    ASSERT_EQ(StepsDone, 1u);
    EXPECT_TRUE(BoxesSeen.empty()) << BoxesSeen.front();
    EXPECT_TRUE(enabled) << "a printer output with a printer enables the orientation";
    struct Row {
        const char* what;
        const Seen& seen;
        bool landscape;
    };
    for (const Row& r : {Row{"opened", opened, false}, Row{"turned", turned, true}, Row{"back", back, false},
                         Row{"printed", printed, true}}) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.seen.portrait, !r.landscape);
        EXPECT_EQ(r.seen.landscape, r.landscape);
        EXPECT_EQ(r.seen.orientation, r.landscape ? "Landscape" : "Portrait");
        EXPECT_EQ(r.seen.held, r.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        EXPECT_GT(r.seen.pageWidth, 0);
        EXPECT_EQ(r.seen.pageWidth > r.seen.pageHeight, r.landscape)
            << r.seen.pageWidth << " x " << r.seen.pageHeight;
    }
}
