// The hover-help and menu-help windows on the real system: a registered
// dialog's control under a resting pointer gets its tip after the delay,
// beside the pointer; a held key keeps it away; a menu item's help shows one
// tick after it is selected, right of the item; a dialog's own tooltips get
// a control's help text when they ask for it.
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
    EXPECT_EQ(ControlText(help, 4097), DefaultHelpTitle("Signal Name"));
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

namespace {

// A dialog that runs its own tooltips and answers their text requests;
// it counts the requests it answered.
int TooltipRequests = 0;
INT_PTR CALLBACK TooltipDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_NOTIFY && AnswerTooltipRequest(dialog, lParam)) {
        TooltipRequests++;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

TEST(Win32ContextHelp, ADialogsTooltipsShowTheHelpOfTheControlUnderThePointer) {
    PrepareFrames();
    LoadContextHelp();
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "PlaceSignalName", nullptr, TooltipDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    HWND tips = CreateDialogTooltips(dialog);
    ASSERT_NE(tips, nullptr);
    HWND field = GetDlgItem(dialog, 2450);
    ASSERT_NE(field, nullptr);
    PumpFor(100);

    // A request as the tooltip control sends it, for a control without an
    // entry and then for one with an entry in the shipped help.
    struct Case {
        const char* name;
        const char* caption;
        int id;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {"no entry: the caption, never the id", "Signal Name", 2450, false,
         "Signal Name\nThere is no help message available for this item."},
        {"Escape of any dialog", "Signal Name", 39320, true, "Escape\r\n\r\n"},
        {"Confirm of any dialog", "Signal Name", 39321, true, "Confirm\r\n\r\n"},
        {"an entry", "Secret Password", 1011, true, "Password\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SetWindowTextA(dialog, c.caption);
        SetWindowLongPtrA(field, GWLP_ID, c.id);
        NMTTDISPINFOA request = {};
        request.hdr.hwndFrom = tips;
        request.hdr.idFrom = reinterpret_cast<UINT_PTR>(field);
        request.hdr.code = TTN_GETDISPINFOA;
        request.uFlags = TTF_IDISHWND;
        TooltipRequests = 0;
        SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
        EXPECT_EQ(TooltipRequests, 1) << c.name;
        ASSERT_NE(request.lpszText, nullptr) << c.name;
        std::string text = request.lpszText;
        if (c.found) {
            EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.name << ": " << text;
            EXPECT_GT(text.size(), std::string(c.text).size()) << c.name << ": the entry's text follows";
        } else {
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
    // Other notices are not tooltip requests, nor is a request for a tool
    // that is not a window.
    NMHDR other = {tips, 0, TTN_SHOW};
    EXPECT_EQ(AnswerTooltipRequest(dialog, reinterpret_cast<LPARAM>(&other)), FALSE);
    NMTTDISPINFOA byNumber = {};
    byNumber.hdr = {tips, 7, TTN_GETDISPINFOA};
    EXPECT_EQ(AnswerTooltipRequest(dialog, reinterpret_cast<LPARAM>(&byNumber)), FALSE);
    EXPECT_EQ(byNumber.lpszText, nullptr);

    // The tooltip control itself asks when its tip comes up over the field.
    RECT r;
    GetWindowRect(field, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(p.x, p.y);
    TooltipRequests = 0;
    MSG move = {field, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4), GetTickCount(), p};
    SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    PumpFor(1500);
    EXPECT_GE(TooltipRequests, 1);
    char shown[512] = {};
    GetWindowTextA(tips, shown, sizeof shown);
    EXPECT_EQ(std::string(shown).rfind("Password", 0), 0u) << shown;
    EXPECT_EQ(WriteFramePng(tips, TestOutputFolder() + "dialog-tooltip.png"), 1);

    DestroyWindow(dialog);
    ReleaseCellTree(&ContextHelpList);
}

// The item dialogs of the Edit menu are where a new user first rests the
// pointer: the hover window, with the pointer resting on each control in
// turn, shows its own help, the help its family of dialogs shares ("Edit"
// and the id) or nothing (a label), never the text for a control without
// help.
TEST(Win32ContextHelp, EveryControlOfTheLineArcAndFillDialogsHasItsHelp) {
    PrepareFrames();
    ASSERT_GT(LoadContextHelp(), 0);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND help = CreateDialogParamA(instance, "ContextHelp", nullptr, ContextHelpProc, 0);
    ASSERT_NE(help, nullptr);
    for (const char* name : {"EditLine", "EditArc", "EditFill"}) {
        HWND dialog = CreateDialogParamA(instance, name, nullptr, PlainDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << name;
        SetWindowPos(dialog, HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        PumpFor(100);
        SendMessageA(help, WM_COMMAND, 39321, reinterpret_cast<LPARAM>(dialog));
        int shown = 0, labels = 0;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            RECT r;
            GetWindowRect(c, &r);
            // The pointer comes in two steps, as a hand brings it: the first
            // hides the tip of the control before, the second starts the wait.
            SetCursorPos((r.left + r.right) / 2 - 3, (r.top + r.bottom) / 2 - 3);
            Tick(help, 1);
            SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Tick(help, 1 + kHoverDelayTicks);
            const int id = GetDlgCtrlID(c);
            if (!IsWindowVisible(help)) {
                labels++;
                EXPECT_EQ(id & 0xFFFF, 0xFFFF) << name << ": no tip over control " << id;
                continue;
            }
            shown++;
            EXPECT_NE(ControlText(help, 4098), kNoHelpMessage) << name << " control " << id;
            EXPECT_NE(ControlText(help, 4098), kNoHelpText) << name << " control " << id;
        }
        EXPECT_GT(shown, 20) << name;
        EXPECT_GT(labels, 0) << name << ": its labels";
        SendMessageA(help, WM_COMMAND, 39316, reinterpret_cast<LPARAM>(dialog));
        DestroyWindow(dialog);
    }
    SendMessageA(help, WM_COMMAND, IDCANCEL, 0);
    ReleaseCellTree(&ContextHelpList);
}
