// The Win32 side of the graphic window's requests: WM_COMMAND posted or sent,
// and a frame menu opened by its letter.
#include "graphic/windowposts.h"

#include <windows.h>

#include "core/datafile.h"
#include "core/win32/handles.h"
#include "graphic/win32/graphicwindow.h"

namespace {
}  // namespace

std::vector<WindowPost>& RecordedWindowPosts() {
    static std::vector<WindowPost> posts;   // nothing is recorded here
    return posts;
}

// Posting returns before the frame has handled the command, so a caller can't count on its effect
// yet. Without a frame the request is dropped.
void PostFrameCommandOf(EditingWindow* window, uint32_t code, uint32_t lParam) {
    if (window->Frame) PostMessageA(Hwnd(window->Frame), WM_COMMAND, code, LPARAM(lParam));
}
void PostViewCommand(EditingWindow* window, uint32_t code) {
    if (window->View) PostMessageA(Hwnd(window->View), WM_COMMAND, code, 0);
}
// Unlike the post, this returns only after the view's window procedure has handled the command, so
// the caller sees its results at once.
void SendViewCommand(EditingWindow* window, uint32_t code) {
    if (window->View) SendMessageA(Hwnd(window->View), WM_COMMAND, code, 0);
}

void OpenFrameSubMenu(EditingWindow* window, char menu, char item) {
    HWND frame = Hwnd(window->Frame);
    if (!frame) return;
    if (!GetMenu(frame) && window->Menu) SetMenu(frame, reinterpret_cast<HMENU>(window->Menu));
    // The item letter waits in the queue for the menu that the Alt letter opens.
    BYTE key = BYTE(item);
    // The byte is used as a virtual-key code, which equals the character only for capital letters
    // and digits: 'F' is 0x46, the F key, but 'f' is 0x66, a numeric pad key. Both events must be
    // queued first, because the call below runs the menu's own loop and returns only when the menu
    // closes.
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    // Bit 29 of lParam says that Alt is down. The cast through uint8_t keeps a letter above 0x7F
    // from being sign-extended.
    DefWindowProcA(frame, WM_SYSCHAR, WPARAM(uint8_t(menu)), 0x20000000);
}

intptr_t SendToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The range test comes first, so that a bad index never reads ToolWindows.
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool]) return 0;
    return SendMessageA(Hwnd(window->ToolWindows[tool]), message, WPARAM(wParam), LPARAM(lParam));
}
void PostToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool]) return;
    PostMessageA(Hwnd(window->ToolWindows[tool]), message, WPARAM(wParam), LPARAM(lParam));
}
void InvalidateViewUnderTool(EditingWindow* window, int tool) {
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool] || !window->View) return;
    HWND view = Hwnd(window->View);
    RECT r;
    GetWindowRect(Hwnd(window->ToolWindows[tool]), &r);
    // The rectangle is mapped as two points, its corners, from screen to client coordinates, which
    // InvalidateRect expects.
    MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(view, &r, TRUE);
}
void FocusView(EditingWindow* window) {
    if (window->View) SetFocus(Hwnd(window->View));
}


void SendKeyToLogWindow(EditingWindow* window) {
    HWND log = Hwnd(window->LogWindow);
    // Outside key messages the stored message is 0 and nothing is sent.
    if (!log || !CurrentKeyMessage.message) return;
    auto* record = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(log, GWLP_USERDATA));
    if (!record || EditorKindOf(record) != kEditorText || !record->View) return;
    SendMessageA(Hwnd(record->View), CurrentKeyMessage.message, CurrentKeyMessage.wParam, CurrentKeyMessage.lParam);
}

std::string& RecordedFrameCaption() {
    static std::string caption;   // nothing is recorded here
    return caption;
}
void SetFrameCaption(EditingWindow* window, const char* text) {
    if (window->Frame && window->SubWindowMark == kEditingWindowMark) SetWindowTextA(Hwnd(window->Frame), text ? text : "");
}
