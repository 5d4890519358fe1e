// The report dialogs on real controls under Wine: "BOM Output Files" opens
// with the defaults, moves the following columns when a width is typed,
// writes the bill and a CSV parts list on Confirm and opens again with what
// the BomOut record kept; "Resequencing" shows a board's annotation box,
// steps its start value by the spin arrow and stores what was confirmed.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commands/resequence.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/tables.h"
#include "dialogs/win32/dialogs.h"
#include "format/records.h"
#include "render/backbuffer.h"
#include "shell/initialise.h"
#include "tests/win32/window_helpers.h"

namespace {

// Text beyond 511 characters is cut to fit the buffer with its closing null, so long paths are
// best compared by their ends.
std::string Field(HWND dialog, int id) {
    char text[512];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The size test has to come first: for a text shorter than the end, the unsigned subtraction would
// wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// TCM_SETCURSEL moves the selection without telling the parent, so the TCN_SELCHANGE that a click
// would cause is sent by hand. Without it the dialog would go on showing the controls of the old
// page.
void ChooseTab(HWND dialog, int tab) {
    HWND tabs = GetDlgItem(dialog, 4096);
    SendMessageA(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
    NMHDR header{tabs, 4096, UINT(TCN_SELCHANGE)};
    SendMessageA(dialog, WM_NOTIFY, 4096, LPARAM(&header));
}

void Snapshot(HWND dialog, const char* name) {
    ShowWindow(dialog, SW_SHOW);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    WriteFramePng(dialog, TestOutputFolder() + name);
}

// Binary mode keeps each "\r\n" as written, which the checks below search for. A file that can't
// be opened gives an empty string, so those checks fail instead of the read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportDialogs : public ::testing::Test {
protected:
    // Sets up the least a report dialog needs: a plain owner window whose user data points to an
    // editing window record, and a PCB document with one copper layer and three components. The
    // document is built in memory; the path gives it its name, from which the dialog derives its
    // output files.
    void Make(const std::string& path) {
        RegisterViewClasses();
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        // The virtual screen spans all monitors and can start at negative coordinates, so its left
        // and top are added to the width and height.
        RebuildBackBuffer(
            {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
        RegisterTestClass("QvReportOwner", DefWindowProcA);
        owner = CreateWindowExA(0, "QvReportOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 900, 700,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        window = NewEditingWindowRecord(kEditorPcb, 0);
        window->Frame = reinterpret_cast<WindowHandle>(owner);
        SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        head = CreateDataFile(window, path.c_str(), uint32_t(kEditorPcb) << 16);
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerCopper, 0xAA0000, 0x55FFFF, "Top Copper");
        // The references are deliberately out of order, so that a sorted report can be told from
        // one in document order. R2 and R1 share the value 10K, while C1 gets 100n.
        for (const char* r : {"R2", "R1", "C1"}) {
            std::string line = std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") + r + "\" P2:\"" +
                               (r[0] == 'C' ? "100n" : "10K") + "\"";
            // The cursor answered for the opening record goes into the closing one, which ties the
            // insertion point 1,2 to this component.
            Cell* cursor = ParseNativeRecord(head, head, line.c_str(), 0, 0, 1, 0);
            ParseNativeRecord(head, cursor, "EndComp:: InsertionPoint:1,2", 0, 0, 1, 0);
        }
    }
    // The user data is cleared first, so messages sent while the owner is destroyed find no
    // record. The cells go before the record, because WindowRing still needs it. A test that never
    // called Make has nothing to release.
    void TearDown() override {
        if (!window) return;
        SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
        DestroyWindow(owner);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // DialogBoxParamA returns only when the dialog has ended, so the actions are arranged before
    // it opens and must themselves press a button that closes it. The check on DrivenDialogActed
    // keeps a test from passing when its checks inside the dialog never ran.
    INT_PTR Run(const char* name, DLGPROC procedure, LPARAM init, const char* caption, std::function<void(HWND)> act) {
        DriveDialogWhenUp(caption, std::move(act));
        INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, procedure, init);
        EXPECT_TRUE(DrivenDialogActed) << caption;
        return result;
    }
    HWND owner = nullptr;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

TEST_F(ReportDialogs, BomOutWritesTheBillAndACsvPartsList) {
    std::string folder = TestOutputFolder();
    Make(folder + "bomout.pcb");
    // Files left by an earlier run would satisfy the checks below even if this run wrote nothing.
    DeleteFileA((folder + "bomout.bom").c_str());
    DeleteFileA((folder + "bomout.csv").c_str());
    INT_PTR result = Run("BomOut", BomOutProc, 17986, "BOM Output Files", [&](HWND d) {
        EXPECT_TRUE(EndsWith(Field(d, 4353), "bomout.bom")) << Field(d, 4353);
        EXPECT_TRUE(EndsWith(Field(d, 4609), "bomout.lst")) << Field(d, 4609);
        EXPECT_EQ(IsDlgButtonChecked(d, 4354), 1u) << "the bill as text";
        EXPECT_EQ(IsDlgButtonChecked(d, 4612), 1u) << "no parts list";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 4104))) << "nothing to save yet";
        EXPECT_EQ(Field(d, 4481), "29");   // the pattern's start
        EXPECT_EQ(Field(d, 4401), "---");  // an unchecked column
        EXPECT_EQ(Field(d, 4593), "5");
        EXPECT_EQ(Field(d, 4594), "80");
        // Both later starts move by the same 8 columns: 29 becomes 37 and 80 becomes 88.
        TypeInto(d, 4386, "20");           // the modifier wider: the columns after it move
        EXPECT_EQ(Field(d, 4481), "37");
        EXPECT_EQ(Field(d, 4594), "88");
        Snapshot(d, "dialog-BomOut.png");
        ChooseTab(d, 1);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 4611)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 4355)));
        // Choosing CSV also changes the proposed name, from the bomout.lst seen at the start to
        // bomout.csv.
        PressButton(d, 4611);   // CSV
        EXPECT_TRUE(EndsWith(Field(d, 4609), "bomout.csv")) << Field(d, 4609);
        PressButton(d, 4105);
    });
    EXPECT_EQ(result, 1);
    std::string csv = ReadFile(folder + "bomout.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\r')), "Name,Rot,X Pos,Y Pos,T/B,Pattern,Type/Value,Modifier");
    // C1 stands directly before R1 although it was added last, so the list is sorted. Its line has
    // seven fields under eight headings: with no modifier, the line ends after the value.
    EXPECT_NE(csv.find("\r\nC1,0,1.000,2.000,,0805,100n\r\nR1,"), std::string::npos) << csv;
    // R1 and R2 have the same pattern and value, so the bill puts them side by side in one entry.
    EXPECT_NE(ReadFile(folder + "bomout.bom").find("R1    R2"), std::string::npos);
    EXPECT_NE(FindHeaderRecord(head, kHeaderKeyBomOut), nullptr);

    // The second run gets the same document and init value, so the CSV choice and the width 20 can
    // only come from what the first run stored. It ends with the other button, which makes the
    // dialog answer 0.
    result = Run("BomOut", BomOutProc, 17986, "BOM Output Files", [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 4611), 1u) << "the record keeps the CSV parts list";
        EXPECT_TRUE(EndsWith(Field(d, 4609), ".csv"));
        EXPECT_EQ(Field(d, 4386), "20");
        PressButton(d, 39320);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(ReportDialogs, ResequencingOnABoard) {
    Make("C:\\boards\\reseq.pcb");
    // The parameters are global and outlive a dialog, so they are reset here; otherwise the
    // defaults checked below would depend on which tests ran before.
    TheResequenceParams = ResequenceParams{};
    INT_PTR result = Run("ResequenceComponents", ResequenceComponentsProc, 17741, "Resequencing", [&](HWND d) {
        EXPECT_EQ(Field(d, 3060), "Back annotate to schematic");
        EXPECT_EQ(IsDlgButtonChecked(d, 3060), 1u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 3061)));
        EXPECT_EQ(IsDlgButtonChecked(d, 3032), 1u);
        EXPECT_EQ(Field(d, 3040), "100");
        PressButton(d, 3030);   // lower left
        HWND spin = GetDlgItem(d, 3041);
        // The end-scroll message must not count as a step: the two line-up messages alone take the
        // value from 100 through 101 to 102.
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(spin));
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(spin));
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(spin));
        EXPECT_EQ(Field(d, 3040), "102");
        PressButton(d, 3060);   // not held by the multi-sheet box: off
        EXPECT_EQ(IsDlgButtonChecked(d, 3060), 0u);
        Snapshot(d, "dialog-Resequencing.png");
        PressButton(d, 3901);
    });
    EXPECT_EQ(result, 1);
    // Corner, start value and annotation carry what was set in the dialog; the step was not
    // touched and keeps its default of 1.
    EXPECT_EQ(TheResequenceParams.StartCorner, 1);
    EXPECT_EQ(TheResequenceParams.StartValue, 102);
    EXPECT_EQ(TheResequenceParams.StepValue, 1);
    EXPECT_EQ(TheResequenceParams.Annotate, 0);
    // The stored corner is shown again, and leaving by the other button answers 0 and keeps the
    // start value at 102.
    result = Run("ResequenceComponents", ResequenceComponentsProc, 17741, "Resequencing", [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 3030), 1u);
        PressButton(d, 39320);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TheResequenceParams.StartValue, 102);
}

}  // namespace
