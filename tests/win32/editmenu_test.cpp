// The Edit menu's item editing on the real property dialog under Wine: a
// track picked, its width typed (which ticks the width row's compare box)
// and "All Lines in File" pressed; the tracks of the same width change, the
// other keeps its width, and one undo takes the whole edit back.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/edit.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/undo.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kWidthField = 2110;
constexpr int kWidthCompareBox = kWidthField + 2;
constexpr int kAllLinesInFile = 2913;

std::function<void(HWND)> gAction;
bool gActed = false;

// Drives the dialog once it is up, from a timer inside its modal loop.
void CALLBACK DriveEditDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", "Edit Line");
    if (!dialog || gActed) return;
    gActed = true;
    KillTimer(nullptr, timer);
    gAction(dialog);
}

class EditMenu : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass("QvEditOwner", DefWindowProcA);
        owner = CreateWindowExA(0, "QvEditOwner", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 600, 500,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        window->Frame = reinterpret_cast<WindowHandle>(owner);
        SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        head = CreateDataFile(window, "C:\\boards\\edits.pcb", 2u << 16);
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerCopper, 0x808080, 0, "Pads");
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top Copper");
    }
    void TearDown() override {
        SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
        DestroyWindow(owner);
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
    std::vector<double> Widths() {
        std::vector<double> w;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kItemLine) w.push_back(GetCellValue(FindSubCell(m, kLineWidth)));
        return w;
    }
    HWND owner = nullptr;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

TEST_F(EditMenu, AllLinesOfTheSameWidthInOneUndoStep) {
    Cell* picked = NewLineItem(head, 1, 0, 3, 0.010, 0.1, 0.1, 0.9, 0.1, nullptr);
    NewLineItem(head, 1, 0, 3, 0.010, 0.1, 0.3, 0.9, 0.3, nullptr);
    NewLineItem(head, 1, 0, 3, 0.020, 0.1, 0.5, 0.9, 0.5, nullptr);
    gActed = false;
    gAction = [](HWND dialog) {
        HWND edit = GetDlgItem(dialog, kWidthField);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char* p = "0.025"; *p; p++) SendMessageA(edit, WM_CHAR, WPARAM(uint8_t(*p)), 1);
        // Typing a value ticks its row's boxes: change it, and only where it is as it was.
        EXPECT_EQ(IsDlgButtonChecked(dialog, kWidthCompareBox), BST_CHECKED);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-EditLine-all-in-file.png"), 1);
        SendMessageA(GetDlgItem(dialog, kAllLinesInFile), BM_CLICK, 0, 0);
    };
    SetTimer(nullptr, 0, 100, DriveEditDialog);
    ASSERT_EQ(EditPickedItem(window, picked, nullptr), 1);
    EXPECT_TRUE(gActed);
    EXPECT_EQ(Widths(), (std::vector<double>{0.025, 0.025, 0.020}));
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Widths(), (std::vector<double>{0.010, 0.010, 0.020}));
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
}

}  // namespace
