// Sub-windows on Windows: SubWindowProc and the window-system calls that
// shell/subwindow.cpp makes. What a message decides is plain code there.
#include "shell/win32/subwindow.h"

#include "shell/subwindow.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"
#include "shell/win32/openclose.h"
#include "shell/win32/quicklaunch.h"

namespace {

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
    auto* record = static_cast<EditingWindow*>(create->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    record->Frame = HandleOf(window);
    CreateEditorView(record);
    // A pane shown active would take activation from its dialog, and a
    // window manager takes a window once shown active for one of its own,
    // with a title bar.
    if (record->ShowFlag) ShowWindow(window, SW_SHOWNOACTIVATE);
    return 0;
}

void OnTimer(EditingWindow* record) {
    if (!record->View) return;
    HWND view = Hwnd(record->View);
    PostMessageA(view, WM_TIMER, 0, 0);
    RECT client;
    GetClientRect(view, &client);
    int dx = StepPreviewSweep(record, int(client.right));
    if (dx) ScrollWindow(view, dx, 0, nullptr, nullptr);
}

}  // namespace

LRESULT CALLBACK SubWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
    EditingWindow* record = RecordOf(window);
    if (!record) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:   // the view fills the window
        if (record->View) {
            RECT client;
            GetClientRect(window, &client);
            MoveWindow(Hwnd(record->View), 0, 0, client.right, client.bottom, TRUE);
        }
        return 0;
    case WM_MOVE:
        RepaintMovedView(record);
        return 0;
    case WM_KEYDOWN:   // keys reach a sub-window only through its view
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == CMD_FILE_CLOSE) CloseSubWindowFile(record);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {   // only its dialog closes it
            PostMessageA(window, WM_COMMAND, CMD_FILE_QUIT, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_TIMER:
        OnTimer(record);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- The window-system calls of shell/subwindow.cpp

int OpenSubWindowFrame(EditingWindow* record, const char* className, WindowHandle dialog, int left, int top,
                       int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SubWindowProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = className;
    // A name used before (the counter wrapped) keeps the class made then.
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    HWND window = CreateWindowExA(0, className, "Quorvanta-6", WS_POPUP | WS_CLIPCHILDREN, left, top, width, height,
                                  Hwnd(dialog), nullptr, ProgramInstance(), record);
    return window ? 1 : 0;
}

void DestroySubWindowFrame(EditingWindow* record) {
    if (HWND window = Hwnd(record->Frame)) {
        ShowWindow(window, SW_HIDE);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);   // no message of its destruction reaches the record
        DestroyWindow(window);
    }
    record->Frame = nullptr;
    record->View = nullptr;
}

void SendFrameCommand(EditingWindow* record, uint32_t id) {
    if (record->Frame) SendMessageA(Hwnd(record->Frame), WM_COMMAND, WPARAM(id), 0);
}

void EraseView(EditingWindow* record) {
    if (record->View) InvalidateRect(Hwnd(record->View), nullptr, TRUE);
}

WindowHandle FocusedWindow() { return HandleOf(GetFocus()); }

void FocusWindow(WindowHandle window) {
    if (window) SetFocus(Hwnd(window));
}
