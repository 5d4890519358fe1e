// The Query Items tool window under Wine, as a user reaches it: EQ opens it
// at the frame's top-right corner, the update the view sends after a pause
// of the cursor fills in the pad under it, a type button shows another
// group and saves the choice, and EQ again closes it. Query Sequence: a
// layer chosen and a spin step reach its first line.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "resources/commandcodes.rh"
#include "tests/win32/window_helpers.h"

namespace {

// The buffer starts empty, so a control that gives no text reads as "", and a text of more than
// 255 characters comes back cut.
std::string Text(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// IsWindowVisible also asks that every parent be visible, so true means the dialog itself is up
// too. An id the dialog does not have gives a null handle and reads as hidden.
bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }

TEST(ToolWindows, QueryItemsOpensShowsThePadUnderTheCursorAndCloses) {
    // A choice kept from an earlier run would change which groups show at first, and with them the
    // expected letters and the saved "15". The setting is deleted again at the end for the same
    // reason.
    DeleteSetting("Query Item Flags");
    RegisterTestClass("QvToolOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvToolOwner", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    // Record and frame point at each other: Frame leads to the window, its user data back to the
    // record. The link is cleared before the frame is destroyed, so that no message of the
    // destruction can find the record through it.
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\boards\\query.pcb", uint32_t(kEditorPcb) << 16);
    window->ActiveDataFile = head;
    // Layers are numbered from 0 in the order they are made here: the pad below is put on layer 1,
    // and the dialog is expected to name it "Bottom".
    GetLayerByName(head, kLayerCopper, 0x808080, 0, "Top");
    GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Bottom");
    NewPadItem(head, 1, 6, 3, 0.2, 0.1, 0, 1, 1, 0, 7, nullptr, nullptr);
    window->Zoom = 100;
    window->CursorPoint = {1, 1};

    // The command is a toggle. The first dispatch leaves the dialog's handle in the kQueryWindow
    // slot, the second one below must empty that slot and destroy the window.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_ITEMS, kSourceKey), 1);
    HWND dialog = reinterpret_cast<HWND>(window->ToolWindows[kQueryWindow]);
    ASSERT_NE(dialog, nullptr);
    // Timers and posted messages reach the dialog only while this thread pumps, so the fields are
    // read after a wait and not straight after the dispatch.
    PumpFor(300);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Query Items");
    RECT frame, self;
    GetWindowRect(owner, &frame);
    GetWindowRect(dialog, &self);
    // Both rectangles are in screen coordinates. With the frame at 40, 40 and 700 wide, the
    // dialog's right edge belongs at 738 and its top at 42.
    EXPECT_EQ(self.right, frame.right - 2);
    EXPECT_EQ(self.top, frame.top + 2);
    // Lines, pads and texts at first, and the pad under the cursor.
    EXPECT_EQ(Text(dialog, 1001), "L");
    // The letter's case tells whether a group is shown: "L" is on and "a" is off, and the click
    // below turns it into "A". Group 1200 is the arcs' and 1300 the pads'.
    EXPECT_EQ(Text(dialog, 1002), "a");
    EXPECT_TRUE(Visible(dialog, 1300));
    EXPECT_FALSE(Visible(dialog, 1200));
    EXPECT_EQ(Text(dialog, 1332), "7");
    EXPECT_EQ(Text(dialog, 1333), "Bottom");
    EXPECT_EQ(Text(dialog, 1334), "Rectangular SMT");
    EXPECT_EQ(Text(dialog, 1337), "N/A");
    // The arcs button shows their group above the pads and saves the choice.
    RECT before;
    // The place is taken before the click, because the arcs' group opens above the pads and pushes
    // them down. Screen y grows downwards, so the later top must be the greater one.
    GetWindowRect(GetDlgItem(dialog, 1300), &before);
    SendMessageA(GetDlgItem(dialog, 1002), BM_CLICK, 0, 0);
    PumpFor(100);
    EXPECT_EQ(Text(dialog, 1002), "A");
    EXPECT_TRUE(Visible(dialog, 1200));
    RECT after;
    GetWindowRect(GetDlgItem(dialog, 1300), &after);
    EXPECT_GT(after.top, before.top);
    char saved[32] = "";
    GetSetting("Query Item Flags", saved, sizeof saved);
    EXPECT_STREQ(saved, "15");
    // WriteFramePng copies pixels off the screen, so the dialog and its children are painted anew
    // first. RDW_UPDATENOW does that before the call returns.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "tool-QueryItems.png"), 1);

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_ITEMS, kSourceKey), 1);
    PumpFor(200);
    EXPECT_EQ(window->ToolWindows[kQueryWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));

    DeleteSetting("Query Item Flags");
    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(head->link);
    FreeEditingWindowRecord(window);
}

TEST(ToolWindows, QuerySequenceStepsThroughTheLinesOfALayer) {
    RegisterTestClass("QvToolOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvToolOwner", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EditingWindow* window = NewEditingWindowRecord(kEditorEmbroidery, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\designs\\rose.emb", uint32_t(kEditorEmbroidery) << 16);
    window->ActiveDataFile = head;
    GetLayerByName(head, kLayerDrawing, 0x808080, 0, "Master");
    GetLayerByName(head, kLayerDrawing, 0xFF0000, 0, "Red thread");
    // Two lines on layer 1, "Red thread": from 0, 0 to 1, 0 and from 0, 1 to 1, 1. Hence the "2"
    // expected in field 4113, and the first one made is the one the step must reach.
    Cell* first = NewLineItem(head, 1, 0, 3, 0.01, 0, 0, 1, 0, nullptr);
    NewLineItem(head, 1, 0, 3, 0.01, 0, 1, 1, 1, nullptr);
    window->Zoom = 100;

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_SEQUENCE, kSourceKey), 1);
    HWND dialog = reinterpret_cast<HWND>(window->ToolWindows[kQueryWindow]);
    ASSERT_NE(dialog, nullptr);
    PumpFor(200);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Query Sequence");
    // Choose "Red thread", then one step up: the first line, highlighted.
    HWND combo = GetDlgItem(dialog, 9800);
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    // The entry is found by the layer number in its record, so the test does not depend on the
    // order of the list. Entries that carry no record are passed over.
    for (LRESULT i = 0; i < count; i++) {
        auto* record = reinterpret_cast<Cell*>(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0));
        if (record && record->value == 1) SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
    }
    // CB_SETCURSEL changes the choice without telling the parent, so the notice a user's choice
    // would cause is sent by hand. Without it the dialog would not learn of the new layer.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(9800, CBN_SELCHANGE), LPARAM(combo));
    EXPECT_EQ(Text(dialog, 4113), "2");
    SendMessageA(dialog, WM_VSCROLL, SB_LINEUP, LPARAM(GetDlgItem(dialog, 4098)));
    EXPECT_EQ(Text(dialog, 4097), "1");
    EXPECT_EQ(Text(dialog, 4115), "Line");
    // The mark is read from the item's own tag, since the dialog's fields could be right while
    // nothing in the drawing is highlighted.
    EXPECT_TRUE(first->tag & kItemMarkHighlighted);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "tool-QuerySequence.png"), 1);
    // EQ closes it, as the two share their place; the highlight goes.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_ITEMS, kSourceKey), 1);
    PumpFor(200);
    EXPECT_EQ(window->ToolWindows[kQueryWindow], nullptr);
    EXPECT_FALSE(first->tag & kItemMarkHighlighted);

    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(head->link);
    FreeEditingWindowRecord(window);
}

TEST(ToolWindows, CaptureMarksTheTrackUnderTheCursorAndCopiesIt) {
    RegisterTestClass("QvToolOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvToolOwner", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    Cell* head = CreateDataFile(window, "C:\\boards\\capture.pcb", uint32_t(kEditorPcb) << 16);
    window->ActiveDataFile = head;
    GetLayerByName(head, kLayerCopper, 0x808080, 0, "Top");
    // The two lines meet at 1, 0. The cursor at 0.5, 0 lies on the first one only, so the second
    // can be marked only by following the track through that shared end.
    Cell* a = NewLineItem(head, 0, 0, 3, 0.01, 0, 0, 1, 0, nullptr);
    Cell* b = NewLineItem(head, 0, 0, 3, 0.01, 1, 0, 1, 1, nullptr);
    window->Zoom = 100;
    window->CursorPoint = {0.5, 0};

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_CAPTURE, kSourceKey), 1);
    HWND dialog = reinterpret_cast<HWND>(window->ToolWindows[kCaptureWindow]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, 1001), "L");
    EXPECT_EQ(Text(dialog, 1002), "a");
    // Here the code goes to the Capture dialog itself and not through the dispatcher, and makes it
    // mark the track. It is sent, not posted, so the tags can be checked at once.
    SendMessageA(dialog, WM_COMMAND, CMD_EDIT_QUERY_ITEMS, 0);
    // The mask keeps two bits of the tag, of which just the upper one may be set: 0x30 would fail
    // as much as 0.
    EXPECT_EQ(a->tag & 0x30, 0x20);
    EXPECT_EQ(b->tag & 0x30, 0x20);
    PumpFor(100);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "tool-Capture.png"), 1);
    SendMessageA(dialog, WM_COMMAND, 39321, 0);   // the click in the view
    PumpFor(100);
    EXPECT_EQ(window->ToolWindows[kCaptureWindow], nullptr);
    EXPECT_EQ(a->tag & 0x30, 0);
    std::string copied;
    // If the clipboard cannot be opened or holds no text, `copied` stays empty and the checks
    // below fail. The handle belongs to the clipboard, so it is locked, copied from and unlocked
    // but not freed, all before the clipboard is closed.
    if (OpenClipboard(owner)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) copied = text;
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix: the answer is 0 or npos.
    EXPECT_EQ(copied.rfind("Quorvanta Clipboard Data\r\n\r\n", 0), 0u) << copied;
    // The heading accounts for two of the four line ends, which leaves two for the two lines
    // captured.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 4);

    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    DestroyWindow(owner);
    ReleaseCellTree(head->link);
    FreeEditingWindowRecord(window);
}

}  // namespace
