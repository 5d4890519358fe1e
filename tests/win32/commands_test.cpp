// The graphic commands on the real system: every item of the Place, Grab,
// Delete, Zoom, Undo and Setup menus of a PCB frame's menu bar reaches the
// dispatcher; a line, a pad and an arc are placed with mouse clicks in a
// PCB window, each after its property dialog (the pad's with a size typed,
// which the placed pad carries; the arc's escaped once, which places
// nothing), the pad is deleted and taken back by Undo, and the saved file
// reads back with the items.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "dialogs/itemdialog.h"
#include "format/nativefile.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/quitexitsave.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"
#include "resources/dialogbuttons.rh"

namespace {

std::string ReadAll(const std::string& path) {
    std::string text;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
        std::fclose(in);
    }
    return text;
}

// The records of the keyword: lines that begin with it.
int Count(const std::string& text, const char* keyword) {
    std::string what = std::string("\n") + keyword;
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Every command id of the menu and its sub-menus.
void CollectIds(HMENU menu, std::vector<UINT>* ids) {
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        if (HMENU sub = GetSubMenu(menu, i)) CollectIds(sub, ids);
        else ids->push_back(GetMenuItemID(menu, i));
    }
}

void PressKey(HWND view, UINT virtualKey) {
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    SendMessageA(view, WM_KEYDOWN, virtualKey, LPARAM(1 | (scan << 16)));
    SendMessageA(view, WM_KEYUP, virtualKey, LPARAM(1 | (scan << 16) | 0xC0000000u));
}

// The pointer moved by whole pixels and the view told, as the mouse does.
// Paints waiting first: a cross-hair waiting for its paint takes up the
// carried items' moves only once it is drawn again.
void MovePointer(HWND view, int dx, int dy) {
    PumpFor(50);
    SetCursorPos(TrackedMousePos.x + dx, TrackedMousePos.y + dy);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    PumpFor(50);
}

void LeftClick(HWND view) {
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(view, WM_LBUTTONUP, 0, 0);
}

// A command typed as two keys: the frame hands it on with source 2.
void TypedCommand(EditingWindow* window, HWND view, uint16_t code) {
    window->CommandSource = 2;
    SendMessageA(view, WM_COMMAND, code, 0);
    PumpFor(50);
}

// The place dialog of the code, confirmed as it opens.
void ConfirmPlaceDialog(uint16_t code) {
    const ItemTemplate* form = FindItemTemplate(code);
    ASSERT_NE(form, nullptr);
    int confirm = form->confirm;
    DriveDialogWhenUp(form->caption, [confirm](HWND d) { PressButton(d, confirm); });
}

const char kBoardText[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: e2e.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:2 Screen:+0000FF Print:+000000 Name:Bottom\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:0,0;4,3\r\n\r\nEND OF FILE\r\n";

}  // namespace

TEST(Win32Commands, EveryItemOfTheseMenusIsOnThePcbMenuBar) {
    PrepareFrames();
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    std::vector<UINT> ids;
    CollectIds(GetMenu(Hwnd(window->Frame)), &ids);
    const uint16_t expected[] = {
        20556, 20559, 20525, 20549, 20545, 20569, 20554, 20570, 20560, 20566, 20564, 20547, 20555, 20565, 20550,
        20562, 20568,                                                          // Place
        18241, 18243, 18244, 18245, 18246, 18247, 18249, 18252, 18253, 18254, 18255, 18256, 18258, 18259, 18260,
        18262, 18264, 18265,                                                   // Grab
        17473, 17475, 17477, 17478, 17479, 17480, 17481, 17484, 17485, 17487, 17488, 17490, 17492,   // Delete
        23105, 23106, 23107, 23113, 23115, 23116, 23119, 23122, 23123, 23127, 23128, 23129,          // Zoom
        21825, 21829, 21840, 21842, 21843, 21845,                              // Undo
        21318, 21319, 21324, 21325, 21328, 21332, 21335, 21347,                // Setup
    };
    for (uint16_t code : expected)
        EXPECT_NE(std::find(ids.begin(), ids.end(), UINT(code)), ids.end())
            << char(code >> 8) << char(code & 0xFF) << " " << code;
    CloseEditingWindow(window);
    PumpFor(100);
}

TEST(Win32Commands, PlaceLinePadAndArcDeleteUndoAndSave) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string board = TempFilePath("qv-commands-e2e.pcb");
    if (FILE* out = std::fopen(board.c_str(), "wb")) {
        std::fwrite(kBoardText, 1, sizeof kBoardText - 1, out);
        std::fclose(out);
    }
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND view = Hwnd(window->View);
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    ASSERT_NE(window->ActiveDataFile, nullptr);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(view);
    PumpFor(300);
    UpdateWindow(view);
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);

    RECT r;
    GetWindowRect(view, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, 0);
    SendMessageA(view, WM_MBUTTONUP, 0, 0);
    ASSERT_NE(window->CrossHairState, kCrossHairOff);

    // A line of two clicks.
    ConfirmPlaceDialog(20556);
    TypedCommand(window, view, 20556);
    EXPECT_TRUE(DrivenDialogActed) << "Place Line opened its dialog";
    ASSERT_EQ(GrabNodeCount(window), 1) << "the rubber band";
    WorldPoint lineStart = window->CursorPoint;
    MovePointer(view, 80, 0);
    ASSERT_GT(window->CursorPoint.x, lineStart.x) << "the cross-hair followed the pointer";
    LeftClick(view);
    int lines = 0;
    for (Cell* m = NextMember(window->ActiveDataFile); m != window->ActiveDataFile; m = NextMember(m))
        if (ItemKind(m) == kItemLine) lines++;
    EXPECT_EQ(lines, 2) << "the segment placed";
    PressKey(view, VK_ESCAPE);   // the rubber band dropped
    PressKey(view, VK_ESCAPE);   // Place Line no longer pending
    EXPECT_EQ(window->PendingCommand, 0);

    // A pad: its dialog takes a size, the preview follows, a click stamps it.
    MovePointer(view, 0, 60);
    DriveDialogWhenUp("Place Pad", [](HWND d) {
        TypeInto(d, 2310, "2mm");   // a new document's pad has no size yet
        TypeInto(d, 2320, "1.5mm");
        PressButton(d, FindItemTemplate(20560)->confirm);
    });
    TypedCommand(window, view, 20560);
    EXPECT_TRUE(DrivenDialogActed) << "Place Pad opened its dialog";
    EXPECT_EQ(GrabNodeCount(window), 1);
    LeftClick(view);
    WorldPoint padAt = window->CursorPoint;
    PressKey(view, VK_ESCAPE);
    PressKey(view, VK_ESCAPE);
    Cell* placedPad = nullptr;
    for (Cell* m = NextMember(window->ActiveDataFile); m != window->ActiveDataFile; m = NextMember(m))
        if (ItemKind(m) == kItemPad) placedPad = m;
    ASSERT_NE(placedPad, nullptr);
    EXPECT_NEAR(GetCellValue(FindSubCell(placedPad, kPadSizeX)), 2 / 25.4, 1e-9) << "the size typed in the dialog";
    EXPECT_NEAR(GetCellValue(FindSubCell(placedPad, kPadSizeY)), 1.5 / 25.4, 1e-9);

    // An arc further right: its dialog escaped places nothing, confirmed the
    // arc goes down with a click.
    MovePointer(view, 80, 0);
    DriveDialogWhenUp("Place Arc", [](HWND d) { PressButton(d, DLG_ESCAPE); });
    TypedCommand(window, view, 20545);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(GrabNodeCount(window), 0) << "no arc on the cursor after Escape";
    ConfirmPlaceDialog(20545);
    TypedCommand(window, view, 20545);
    LeftClick(view);
    PressKey(view, VK_ESCAPE);
    PressKey(view, VK_ESCAPE);

    std::string placed = ReadAll(board);   // not saved yet: the file is as it was
    EXPECT_EQ(Count(placed, "Pad::"), 0);

    // Delete Pad at the pad, then Undo brings it back.
    MovePointer(view, -80, 0);
    EXPECT_NEAR(window->CursorPoint.x, padAt.x, 1e-9);
    TypedCommand(window, view, 17488);
    int pads = 0;
    for (Cell* m = NextMember(window->ActiveDataFile); m != window->ActiveDataFile; m = NextMember(m))
        if (ItemKind(m) == kItemPad) pads++;
    EXPECT_EQ(pads, 0);
    PressKey(view, VK_ESCAPE);
    TypedCommand(window, view, 21845);   // Un-Do Event
    pads = 0;
    for (Cell* m = NextMember(window->ActiveDataFile); m != window->ActiveDataFile; m = NextMember(m))
        if (ItemKind(m) == kItemPad) pads++;
    EXPECT_EQ(pads, 1);

    ASSERT_EQ(SaveActiveDocument(window), 1);
    std::string saved = ReadAll(board);
    EXPECT_EQ(Count(saved, "Line::"), 2);
    EXPECT_EQ(Count(saved, "Pad::"), 1);
    EXPECT_EQ(Count(saved, "Arc::"), 1);

    // The saved file read back into a new document holds the same items.
    EditingWindow* reader = NewEditingWindowRecord(2, 0);
    Cell* head = CreateDataFile(reader, board.c_str(), (2u << 16) | kFileTypeNative6);
    BufferedFile* file = NewBufferedFile();
    ASSERT_TRUE(OpenReadFile(file, board.c_str()));
    ReadFileBlock(file);
    ReadNativeDataFile(nullptr, head, file, board.c_str(), 0);
    CloseFile(file);
    FreeBufferedFile(file);
    int kinds[16] = {};
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) kinds[ItemKind(m)]++;
    EXPECT_EQ(kinds[kItemLine], 2);
    EXPECT_EQ(kinds[kItemPad], 1);
    EXPECT_EQ(kinds[kItemArc], 1);
    ReleaseCellTree(WindowRing(reader));
    FreeEditingWindowRecord(reader);

    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}
