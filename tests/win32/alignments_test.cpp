// The Edit menu's Grid Align Text under Wine, as a user runs it: its warning
// box comes up on the frame, Cancel leaves the texts, OK moves them onto the
// grid as one undo step.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "graphic/commanddispatch.h"
#include "resources/commandcodes.rh"
#include "tests/win32/window_helpers.h"

namespace {

// A timer callback takes no argument of the test's own, so these globals carry the button to press
// in and the box's text out.
int gButton = IDOK;
bool gAnswered = false;
std::string gText;

// Runs from the warning box's own message loop while the dispatched command is still waiting.
// Ticks before the box exists just return and leave the timer running; gAnswered is set first so
// that a later tick cannot answer twice.
void CALLBACK AnswerWarning(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA("#32770", "Text Grid Snap Warning");
    if (!box || gAnswered) return;
    gAnswered = true;
    KillTimer(nullptr, timer);
    char text[256] = "";
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        // The length test passes over statics with little or no text, such as an icon, and keeps
        // the message.
        if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(c, text, sizeof text) > 10) gText = text;
    }
    EXPECT_EQ(WriteFramePng(box, TestOutputFolder() + "box-TextGridSnapWarning.png"), 1);
    PostMessageA(box, WM_COMMAND, gButton, 0);
}

double TextX(Cell* text) { return GetCellValue(FindSubCell(text, kTextX)); }

TEST(Alignments, GridAlignTextAsksFirstAndMovesTheTextsOnOk) {
    RegisterTestClass("QvAlignOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvAlignOwner", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 400,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\boards\\align.pcb", uint32_t(kEditorPcb) << 16);
    window->ActiveDataFile = head;
    // With a step of 0.1, x 0.14 lies nearest 0.1 and y 0.26 nearest 0.3, so the two coordinates
    // move in opposite directions.
    window->GridStep = 0.1;
    Cell* text = NewTextItem(head, 1, 0, 3, 0.3, 0.06, 0, 0.14, 0.26, 0, "R1");

    gButton = IDCANCEL;
    gAnswered = false;
    // The timer must be set before the dispatch, which does not return until the box is answered.
    // With no window the system picks the timer's id, and the callback kills it by the id it is
    // handed.
    SetTimer(nullptr, 0, 100, AnswerWarning);
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_GRID_ALIGN_TEXT, kSourceKey), 1);
    EXPECT_TRUE(gAnswered);
    EXPECT_EQ(gText, "This function will move all text strings\nto the nearest grid snap position.\n\nDo you wish to proceed?");
    EXPECT_DOUBLE_EQ(TextX(text), 0.14);

    gButton = IDOK;
    gAnswered = false;
    SetTimer(nullptr, 0, 100, AnswerWarning);
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_GRID_ALIGN_TEXT, kSourceKey), 1);
    EXPECT_TRUE(gAnswered);
    EXPECT_NEAR(TextX(text), 0.1, 1e-12);
    EXPECT_NEAR(GetCellValue(FindSubCell(text, kTextY)), 0.3, 1e-12);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_DOUBLE_EQ(TextX(text), 0.14);

    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(head->link);
    FreeEditingWindowRecord(window);
}

}  // namespace
