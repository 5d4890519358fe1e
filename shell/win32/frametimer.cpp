// The program tick of a frame: what its countdowns ask of the windows.
#include "shell/win32/frametimer.h"

#include <string>

#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/frametimer.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"

// Passes the tick on by posting WM_TIMER to those of the view, the function popup and the listed
// tool windows that exist, then turns the bits answered by RunFrameTimerDuties into window calls.
// Several bits may be set in one tick, so they are tested one after another, not as alternatives.
void OnFrameTimer(HWND frame, EditingWindow* window) {
    const WindowHandle* tools = window->ToolWindows;
    for (WindowHandle target : {window->View, window->FunctionPopup, tools[kToolCamera], tools[kToolAutoguider],
                                tools[kToolGisDataWindow], tools[kToolPickComponents]})
        if (target) PostMessageA(HwndOf(target), WM_TIMER, 0, 0);
    uint32_t actions = RunFrameTimerDuties(window, 0);
    if ((actions & kTickInvalidateStatus) && window->StatusBar) InvalidateRect(HwndOf(window->StatusBar), nullptr, TRUE);
    if ((actions & kTickCloseFunctionPopup) && window->FunctionPopup) {
        RECT popup;
        // The popup's place is read before it is told to close, as the view area it covered has to
        // be repainted afterwards.
        GetWindowRect(HwndOf(window->FunctionPopup), &popup);
        MapWindowPoints(nullptr, HwndOf(window->View), reinterpret_cast<POINT*>(&popup), 2);
        SendMessageA(HwndOf(window->FunctionPopup), WM_COMMAND, IDCANCEL, 0);
        if (window->View) InvalidateRect(HwndOf(window->View), &popup, TRUE);
    }
    if ((actions & kTickInvalidateView) && window->View) InvalidateRect(HwndOf(window->View), nullptr, TRUE);
    if ((actions & kTickDocumentOpened) && window->ActiveDataFile) {
        // The title names the document until document switching takes over.
        std::string path = DocumentPath(window->ActiveDataFile);
        if (!path.empty()) SetWindowTextA(frame, path.c_str());
    }
    if (actions & kTickCloseWindow) PostMessageA(frame, WM_COMMAND, CMD_FILE_QUIT, 0);
    if (actions & kTickOpenMenuLetter) {
        if (!GetMenu(frame)) SetFrameMenu(window, true);
        WPARAM letter = window->PendingMenuLetter;
        // The letter is taken and cleared before DefWindowProcA, which can stay in the menu's own
        // message loop until the menu closes.
        window->PendingMenuLetter = 0;
        DefWindowProcA(frame, WM_SYSCHAR, letter, 0x20000000);
    }
}
