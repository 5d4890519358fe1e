// The Place Component dialog under Windows, as a user drives it: a board
// naming the built-in TTL library, the part typed into the name box and
// Enter, the entry found, numbered and generated, and Confirm leaving the
// pending component for the Place command.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

#include "commands/placedialogs.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/view.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string Field(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

TEST(Win32Components, PlaceComponentFindsNumbersAndPreparesThePart) {
    RegisterTestClass("QvComponentOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvComponentOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\boards\\parts.pcb", 2u << 16);
    window->ActiveDataFile = head;
    ParseNativeRecord(head, head, "Library:: Name:TTL.LIB", 0, 0, 1, 1);

    int rows = 0;
    std::string name, reference;
    DriveDialogWhenUp("Place Component", [&](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, 2580, LB_GETCOUNT, 0, 0), 2);   // TTL.LIB, <current file>
        rows = int(SendDlgItemMessageA(d, 2570, LVM_GETITEMCOUNT, 0, 0));
        if (rows == 0) {   // no library: the search would only show its box
            PressButton(d, 39320);
            return;
        }
        HWND combo = GetDlgItem(d, 2510);
        SetWindowTextA(combo, "7400");
        SetFocus(combo);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(39321, BN_CLICKED), 0);   // Enter
        PumpFor(200);
        name = Field(d, 2510);
        reference = Field(d, 2511);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-PlaceComponent.png");
        PressButton(d, 2951);
    });
    EXPECT_EQ(OpenPlaceComponentDialog(window), 1);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_GT(rows, 280);
    EXPECT_EQ(name, "7400a");
    EXPECT_EQ(reference, "U1a");
    Cell* ring = GetDefaultComponentText(head);
    ASSERT_NE(NextMember(ring), ring);
    std::string line = LibraryLineText(NextMember(ring));
    EXPECT_EQ(line.rfind("Component::", 0), 0u) << line;
    EXPECT_NE(line.find("Name:\"7400a\" P1:\"U1a\""), std::string::npos) << line;

    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

TEST(Win32Components, EditComponentsListsEveryComponent) {
    RegisterTestClass("QvComponentOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvComponentOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\boards\\edit.pcb", 2u << 16);
    window->ActiveDataFile = head;
    Cell* cursor = head;
    for (const char* line : {"Component:: Bounds:0,0;1,1 Name:\"7400a\" P1:\"U1a\" P2:\"NAND\"",
                             "EndComp:: InsertionPoint:.5,.5", "Component:: Bounds:2,0;3,1 Name:\"R\" P1:\"R5\"",
                             "EndComp:: InsertionPoint:2.5,.5"})
        cursor = ParseNativeRecord(head, cursor, line, 0, 0, 1, 0);
    int rows = 0;
    std::string reference;
    DriveDialogWhenUp("Edit Components", [&](HWND d) {
        HWND list = GetDlgItem(d, 2870);
        rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        char text[64] = {};
        LVITEMA item{};
        item.iSubItem = 2;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, 1, LPARAM(&item));
        reference = text;
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-EditComponents.png");
        PressButton(d, 2981);   // Confirm without changes: nothing written
    });
    EXPECT_EQ(OpenEditComponentsDialog(window, 2), 0);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(reference, "R5");
    EXPECT_FALSE(NeedsSaving(head));
    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

}  // namespace
