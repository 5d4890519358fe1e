// The frame's share of the text view on Windows: the menu bar on demand,
// the hidden bars brought back and the general dialogs.
#include "text/win32/textwindowhooks.h"

#include "core/editwindow.h"
#include "shell/framekinds.h"
#include "shell/win32/frame.h"
#include "shell/win32/generaldialogs.h"
#include "shell/win32/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statustools.h"

// Lets a frame's menu bar and file tab bar come and go with the pointer, brings back the bars and
// title bar its options ask for, and runs general dialogs owned by the frame. Both bar functions
// change the menu, style or bar windows first and send WM_SIZE last, so the frame's size handling
// meets the finished set.
void FollowPointerForMenuBar(EditingWindow* window, bool nearTop) {
    if (!window || !window->Frame) return;
    bool onDemand = window->BarsHidden || !(window->OptionFlags & kOptionMenuBar);
    if (!onDemand) return;
    HWND frame = Hwnd(window->Frame);
    bool shown = GetMenu(frame) != nullptr;
    // A menu already in the wanted state ends the call, so repeated pointer moves send no further
    // WM_SIZE.
    if (nearTop == shown) return;
    SetFrameMenu(window, nearTop);
    if (nearTop && !window->FileTabBar) CreateFileTabBar(window);
    if (!nearTop && (window->BarsHidden || !(window->OptionFlags & kOptionFileTabBar))) DestroyFileTabBar(window);
    SendMessageA(frame, WM_SIZE, 0, 0);
}

void RestoreFrameBars(EditingWindow* window) {
    if (!window || !window->Frame) return;
    HWND frame = Hwnd(window->Frame);
    if (window->OptionFlags & kOptionTitleBar) {
        SetWindowLongPtrA(frame, GWL_STYLE, LONG_PTR(WS_VISIBLE | WS_OVERLAPPEDWINDOW));
        // After a style change Windows keeps the old border metrics until SWP_FRAMECHANGED makes
        // it recalculate them.
        SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    if (!window->FileTabBar && (window->OptionFlags & kOptionFileTabBar)) CreateFileTabBar(window);
    if (!window->StatusBar && (window->OptionFlags & kOptionStatusBar)) CreateStatusBar(window);
    CreateEditorView(window);
    SendMessageA(frame, WM_SIZE, 0, 0);
}

INT_PTR RunGeneralDialog(EditingWindow* window, const char* name, LPARAM parameter) {
    HWND owner = window && window->Frame ? Hwnd(window->Frame) : nullptr;
    return DialogBoxParamA(ProgramInstance(), name, owner, GeneralDialogProc, parameter);
}
