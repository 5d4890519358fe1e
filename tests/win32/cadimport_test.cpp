// A top-copper Gerber layer without a format block opened as a user opens a
// file: the "Gerber Import Alert" comes up and is answered from the
// keyboard; the board then gets the bottom layer and the drill file added,
// shows its three layers (a screenshot in the test output), and a DXF with
// a block opens as a drawing with a Component. A Protel board opens with
// its components, and the thread colours window of a DST design, opened
// and closed by Setup's Embroidery command, recolours a thread layer and
// marks the document modified.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "resources/commandcodes.rh"
#include "shell/import.h"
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

}  // namespace
