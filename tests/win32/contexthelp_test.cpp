// The hover-help and menu-help windows on the real system: a registered
// dialog's control under a resting pointer gets its tip after the delay,
// beside the pointer; a held key keeps it away; a menu item's help shows one
// tick after it is selected, right of the item.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/contexthelp.h"
#include "shell/resourcetext.h"
#include "shell/win32/contexthelp.h"
#include "tests/win32/window_helpers.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void Tick(HWND window, int times) {
    for (int i = 0; i < times; i++) SendMessageA(window, WM_TIMER, 0, 0);
}

std::string ControlText(HWND window, int id) {
    char text[4096] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

}  // namespace

TEST(Win32ContextHelp, ARestingPointerOverARegisteredControlShowsItsTipBesideIt) {
    PrepareFrames();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND help = CreateDialogParamA(instance, "ContextHelp", nullptr, ContextHelpProc, 0);
    ASSERT_NE(help, nullptr);
    HWND dialog = CreateDialogParamA(instance, "PlaceSignalName", nullptr, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpFor(100);
    RECT field;
    GetWindowRect(GetDlgItem(dialog, 2450), &field);
    POINT p = {(field.left + field.right) / 2, (field.top + field.bottom) / 2};
    SetCursorPos(p.x, p.y);

    SendMessageA(help, WM_COMMAND, 39321, reinterpret_cast<LPARAM>(dialog));
    Tick(help, 1);   // the pointer's first position counts as a movement
    Tick(help, kHoverDelayTicks - 1);
    EXPECT_FALSE(IsWindowVisible(help)) << "not before the delay";
    Tick(help, 1);
    ASSERT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(ControlText(help, 4097), DefaultHelpTitle("Signal Name", 2450));
    EXPECT_EQ(ControlText(help, 4098), kNoHelpMessage);
    RECT tip;
    GetWindowRect(help, &tip);
    EXPECT_EQ(tip.left, p.x + 6);
    EXPECT_EQ(tip.top, p.y + 16);
    PumpFor(100);
    EXPECT_EQ(WriteFramePng(help, TestOutputFolder() + "hover-help.png"), 1);

    // Moving the pointer hides the tip; an unregistered dialog gets none.
    SetCursorPos(p.x + 10, p.y);
    Tick(help, 1);
    EXPECT_FALSE(IsWindowVisible(help));
    SendMessageA(help, WM_COMMAND, 39316, reinterpret_cast<LPARAM>(dialog));
    Tick(help, 2 * kHoverDelayTicks);
    EXPECT_FALSE(IsWindowVisible(help));

    SendMessageA(help, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(help));
    DestroyWindow(dialog);
}

TEST(Win32ContextHelp, MenuHelpShowsOneTickAfterTheItemRightOfIt) {
    PrepareFrames();
    LoadContextHelp();
    HWND help = CreateDialogParamA(GetModuleHandleA(nullptr), "MenuHelp", nullptr, MenuHelpProc, 0);
    ASSERT_NE(help, nullptr);
    int item[4] = {100, 120, 90, 18};
    SendMessageA(help, 4009, reinterpret_cast<WPARAM>(item), 18003);
    EXPECT_FALSE(IsWindowVisible(help));
    Tick(help, 1);
    ASSERT_TRUE(IsWindowVisible(help));
    RECT r;
    GetWindowRect(help, &r);
    EXPECT_EQ(r.left, 100 + 90 + 6);
    EXPECT_EQ(r.top, 120);
    EXPECT_FALSE(ControlText(help, 4098).empty());
    // An item without an entry says its key, one line for 100 ticks.
    SendMessageA(help, 4009, reinterpret_cast<WPARAM>(item), 0x7FF1);
    Tick(help, 1);
    EXPECT_EQ(ControlText(help, 4098), "Menu 7FF1");
    Tick(help, kMenuHelpTicksPerLine - 1);
    EXPECT_TRUE(IsWindowVisible(help));
    Tick(help, 1);
    EXPECT_FALSE(IsWindowVisible(help));
    SendMessageA(help, WM_COMMAND, IDCANCEL, 0);
    ReleaseCellTree(&ContextHelpList);
}
