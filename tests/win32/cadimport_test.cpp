// A top-copper Gerber layer without a format block opened as a user opens a
// file: the "Gerber Import Alert" comes up and is answered from the
// keyboard; the board then gets the bottom layer and the drill file added,
// shows its three layers (a screenshot in the test output), and a DXF with
// a block opens as a drawing with a Component. A Protel board opens with
// its components, and the thread colours window of a DST design, opened
// and closed by Setup's Embroidery command, recolours a thread layer and
// marks the document modified. hp2xx's plots at.hpg and ci.hp open from the
// Open dialog, clicked as a person clicks, as drawings with their arcs.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "format/savefile.h"
#include "core/tables.h"
#include "resources/commandcodes.rh"
#include "shell/commandcodes.h"
#include "shell/import.h"
#include "shell/openclose.h"
#include "tests/shell/window_list.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

int CountItems(Cell* head, uint8_t kind) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag == kind;
    return n;
}

// A square outline of 0.1 inch tracks with pads at its corners, in the
// file's implicit format (three fraction digits, no apertures defined).
std::string Layer(int offset) {
    std::string s = "G04 no format block, no apertures*\nG04 a square*\n";
    for (int i = 0; i < 4; i++) {
        int x = 200 + offset + (i & 1) * 600, y = 200 + (i >> 1) * 600;
        s += "D02*X" + std::to_string(x) + "Y" + std::to_string(y) + "D03*\n";
    }
    s += "X200Y200D02*X800Y200D01*X800Y800D01*X200Y800D01*X200Y200D01*\nM02*\n";
    return s;
}

class CadImport : public ::testing::Test {
protected:
    void SetUp() override { PrepareFrames(); }
    void TearDown() override { CloseAllWindows(); }
};

TEST_F(CadImport, GerberLayersAndDrillsMakeABoard) {
    const std::string top = TempFilePath("qv-cad-board.GTL");
    const std::string bottom = TempFilePath("qv-cad-board.GBL");
    const std::string drill = TempFilePath("qv-cad-board.drl");
    WriteFile(top, Layer(0));
    WriteFile(bottom, Layer(50));
    std::string holes = "M48\nINCH,LZ\nT1C0.035\n%\nT1\n";
    for (int i = 0; i < 10; i++) holes += "X00" + std::to_string(2000 + i * 600) + "Y002000\n";
    WriteFile(drill, holes + "M30\n");

    // The prompt is answered by the keyboard: Enter on its focused confirm
    // button keeps the offered format.
    DriveDialogWhenUp("Gerber Import Alert", [](HWND dialog) {
        SetForegroundWindow(dialog);
        SendKey(VK_RETURN);
        // Should the display give the key to another window, the dialog
        // still ends, and the test still reads the file.
        if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EditingWindow* window = OpenQueuedFileWindow(top);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(DrivenDialogActed);
    Cell* head = window->ActiveDataFile;
    EXPECT_EQ(DataFileKind(head), kEditorPcb);
    EXPECT_EQ(CountItems(head, kItemPad), 4);
    EXPECT_EQ(CountItems(head, kItemLine), 4);

    DriveDialogWhenUp("Gerber Import Alert", [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(ImportFileIntoDataFile(window, bottom.c_str(), 0), 1);
    EXPECT_EQ(ImportFileIntoDataFile(window, drill.c_str(), 0), 1);
    EXPECT_EQ(CountItems(head, kItemPad), 18);

    // Layer 0 (the pads and drills), the top and the bottom layer.
    int layers = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        layers += m->tag == kTagHeaderRecord && CellKey(m) == kHeaderKeyLayer && m->value < 4;
    EXPECT_EQ(layers, 3);
    InvalidateRect(Hwnd(window->Frame), nullptr, TRUE);
    PumpFor(300);
    EXPECT_EQ(WriteFramePng(Hwnd(window->Frame), TestOutputFolder() + "gerber-board.png"), 1);
    for (const std::string& path : {top, bottom, drill}) DeleteFileA(path.c_str());
}

TEST_F(CadImport, DxfWithABlockOpensAsADrawing) {
    const std::string path = TempFilePath("qv-cad-part.dxf");
    WriteFile(path, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPIN\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
                    "0\nCIRCLE\n10\n1\n20\n0\n40\n0.1\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                    "0\nINSERT\n2\nPIN\n10\n1\n20\n1\n0\nINSERT\n2\nPIN\n10\n1\n20\n2\n50\n90\n"
                    "0\nLINE\n10\n0\n20\n0\n11\n3\n21\n3\n0\nENDSEC\n0\nEOF\n");
    EditingWindow* window = OpenQueuedFileWindow(path);
    ASSERT_NE(window, nullptr);
    Cell* head = window->ActiveDataFile;
    EXPECT_EQ(DataFileKind(head), kEditorDrawing);
    EXPECT_EQ(CountItems(head, kItemComponent), 2);
    EXPECT_EQ(CountItems(head, kItemLine), 1);
    DeleteFileA(path.c_str());
}

TEST_F(CadImport, ProtelBoardOpensWithItsComponents) {
    const std::string path = TempFilePath("qv-cad-board.pcb");
    WriteFile(path, "PCB FILE 4\r\nCOMP\r\nU1\r\nDIP14\r\n74HC00\r\n100 200 60 0 0 7\r\n100 300 60 0 0 7\r\n"
                    "0 0 0 0\r\nCP 0 0 60 60 1 30 0 13\r\n1\r\nENDCOMP\r\nFT\r\n0 0 1000 0 10 1\r\n");
    EditingWindow* window = OpenQueuedFileWindow(path);
    ASSERT_NE(window, nullptr);
    Cell* head = window->ActiveDataFile;
    EXPECT_EQ(DataFileKind(head), kEditorPcb);
    EXPECT_EQ(CountItems(head, kItemComponent), 1);
    EXPECT_EQ(CountItems(head, kItemLine), 1);
    DeleteFileA(path.c_str());
}

TEST_F(CadImport, ThreadColoursWindowRecoloursALayer) {
    std::string dst = "LA:x\rST:2\rCO:0\r+X:1\r-X:1\r+Y:1\r-Y:1\r";
    dst.resize(512, ' ');
    dst += std::string("\x01\0\x03\x01\0\x03\0\0\xF3", 9);
    const std::string path = TempFilePath("qv-thread.dst");
    WriteFile(path, dst);
    EditingWindow* window = OpenQueuedFileWindow(path);
    ASSERT_NE(window, nullptr);
    Cell* head = window->ActiveDataFile;
    ASSERT_EQ(DataFileKind(head), kEditorEmbroidery);
    // As the Setup menu gives it: to the frame, which passes it on to the view.
    PostMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_SETUP_EMBROIDERY, 0);
    PumpUntil([&] { return window->ToolWindows[kEmbroideryWindow] != nullptr; }, 3000);
    HWND box = Hwnd(window->ToolWindows[kEmbroideryWindow]);
    ASSERT_TRUE(IsWindow(box));
    char caption[64] = "";
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Embroidery");
    HWND list = GetDlgItem(box, 4810);
    ASSERT_GT(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(4810, LBN_SELCHANGE), LPARAM(list));
    uint16_t layer = uint16_t(SendMessageA(list, LB_GETITEMDATA, 0, 0));
    EXPECT_EQ(head->subType & kDocModified, 0) << "selecting a row writes nothing";
    HWND red = GetDlgItem(box, 6613);
    SendMessageA(red, TBM_SETPOS, TRUE, 200);
    SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), LPARAM(red));
    Cell* record = FindLayer(head, layer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((FindSubCell(record, kLayerCodeScreen)->a.u >> 16) & 0xFF, 200u);
    EXPECT_NE(head->subType & kDocModified, 0) << "a colour written marks the document modified";
    // The row's swatch follows the written colour.
    UpdateWindow(list);
    RECT row{};
    SendMessageA(list, LB_GETITEMRECT, 0, LPARAM(&row));
    HDC dc = GetDC(list);
    COLORREF swatch = GetPixel(dc, row.right - 15, (row.top + row.bottom) / 2);
    ReleaseDC(list, dc);
    EXPECT_EQ(GetRValue(swatch), 200) << std::hex << swatch;
    // A number typed out of range is clamped before it is combined.
    TypeInto(box, 6624, "300");
    SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), LPARAM(red));
    EXPECT_EQ(FindSubCell(record, kLayerCodeScreen)->a.u & 0xFFFFFF00u, 0xC8FF00u);
    PumpFor(100);
    WriteFramePng(Hwnd(window->Frame), TestOutputFolder() + "/thread-colours.png");
    PostMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_SETUP_EMBROIDERY, 0);
    PumpUntil([&] { return window->ToolWindows[kEmbroideryWindow] == nullptr; }, 3000);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(window->ToolWindows[kEmbroideryWindow], nullptr);
    DeleteFileA(path.c_str());
}

// hp2xx's test plots at.hpg (arcs through three points) and ci.hp
// (circles after a comment), opened as a user opens them: the Open
// dialog's row clicked, then Confirm, with the mouse through the system's
// queue. Each must come up as a drawing with its arcs, not as text.
constexpr int kOpenList = 1410, kOpenConfirm = 1949, kOpenUpDir = 1951;
int PlotStep;
bool PlotDone;
std::string PlotName;
std::vector<std::string> PlotFailures;

HWND VisibleOpenDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window) == "#32770" && GetDlgItem(window, kOpenUpDir)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK DrivePlotOpen(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = VisibleOpenDialog();
    if (!dialog) {
        if (PlotStep > 0) PlotDone = true;   // Confirm closed it
        return;
    }
    HWND list = GetDlgItem(dialog, kOpenList);
    int row = -1;
    for (int i = 0, n = ListView_GetItemCount(list); i < n && row < 0; i++)
        if (ListViewCellText(list, i, 0) == PlotName) row = i;
    switch (PlotStep++) {
    case 0:
        SetForegroundWindow(dialog);
        break;
    case 1: {
        if (row < 0) {
            PlotFailures.push_back(PlotName + " is not listed");
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            break;
        }
        RECT r = {};
        ListView_GetItemRect(list, row, &r, LVIR_LABEL);
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        SendClickAt(r.left + 12, (r.top + r.bottom) / 2);
        break;
    }
    case 2:
    case 3:
        break;   // the row is selected and previewed
    case 4:
        SendClickOn(GetDlgItem(dialog, kOpenConfirm));
        break;
    case 5:
    case 6:
    case 7:
        break;   // the click is carried out
    default:
        PlotFailures.push_back("Confirm did not open " + PlotName);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        break;
    }
}

TEST_F(CadImport, HpglPlotsOpenFromTheOpenDialogAsDrawings) {
    const char* plots = "Z:\\usr\\share\\doc\\hp2xx\\hp-tests\\";
    if (GetFileAttributesA((std::string(plots) + "at.hpg").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "hp2xx's test plots are not installed (package hp2xx)";
    std::string folder = TempFilePath("qv_plots");
    if (folder.back() == '\\') folder.pop_back();
    CreateDirectoryA(folder.c_str(), nullptr);
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(folder.c_str());
    const uint32_t options = OptionFlags;
    OptionFlags = kDefaultOptionFlags & ~kOptionExplorerFileOpen;   // the program's own Open dialog
    const std::pair<const char*, int> cases[] = {{"at.hpg", 2}, {"ci.hp", 4}};
    for (const auto& [name, arcs] : cases) {
        ASSERT_TRUE(CopyFileA((std::string(plots) + name).c_str(), (folder + "\\" + name).c_str(), FALSE)) << name;
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kEditorText, 1), nullptr);
        ASSERT_NE(window, nullptr);
        MoveWindow(Hwnd(window->Frame), 20, 20, 1000, 750, TRUE);
        PumpFor(200);
        PlotName = name;
        PlotStep = 0;
        PlotDone = false;
        PlotFailures.clear();
        UINT_PTR timer = SetTimer(nullptr, 0, 300, DrivePlotOpen);
        PostMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_FILE_OPEN, 0);
        EXPECT_TRUE(PumpUntil([] { return PlotDone && !VisibleOpenDialog(); }, 30000)) << name;
        KillTimer(nullptr, timer);
        PumpFor(300);
        for (const std::string& failure : PlotFailures) ADD_FAILURE() << failure;
        // The plot's window: the one whose document is the plot.
        EditingWindow* shown = nullptr;
        for (EditingWindow* w : ListedWindows())
            if (w->ActiveDataFile && DocumentPath(w->ActiveDataFile).find(name) != std::string::npos) shown = w;
        ASSERT_NE(shown, nullptr) << name << " did not open";
        Cell* head = shown->ActiveDataFile;
        EXPECT_EQ(DataFileKind(head), kEditorDrawing) << name << " opened as another kind, not as a plot";
        EXPECT_EQ(CountItems(head, kItemArc), arcs) << name;
        InvalidateRect(Hwnd(shown->Frame), nullptr, TRUE);
        PumpFor(300);
        WriteFramePng(Hwnd(shown->Frame), TestOutputFolder() + "hpgl-open-" + name + ".png");
        CloseAllWindows();
        DeleteFileA((folder + "\\" + name).c_str());
    }
    OptionFlags = options;
    SetCurrentDirectoryA(before);
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
