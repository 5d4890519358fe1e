// The window an editing window's record gets until the frames exist: a plain
// top-level window that lists the files waiting in the record's ring and
// closes like any window. It refreshes its text on the program tick the
// timer posts to every frame.
#include <windows.h>

#include <cstring>
#include <vector>

#include "shell/startup.h"
#include "shell/win32/quicklaunch.h"

namespace {

const char kPlaceholderClass[] = "QuorPlaceholder";
constexpr int kTextControlId = 100;
constexpr size_t kTextSize = 64 * 1024;

EditingWindow* RecordOf(HWND window) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void RefreshText(HWND window) {
    EditingWindow* record = RecordOf(window);
    HWND text = GetDlgItem(window, kTextControlId);
    if (!record || !text) return;
    std::vector<char> wanted(kTextSize), shown(kTextSize);
    OutCursor out = OutCursorOf(wanted.data(), wanted.size());
    AppendPlaceholderText(out, record);
    GetWindowTextA(text, shown.data(), int(shown.size()));
    if (std::strcmp(wanted.data(), shown.data()) != 0) SetWindowTextA(text, wanted.data());
}

LRESULT CALLBACK PlaceholderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kTextControlId), 8, 8, LOWORD(lParam) - 16, HIWORD(lParam) - 16, TRUE);
        return 0;
    case WM_TIMER:   // the program tick
        RefreshText(window);
        return 0;
    case WM_DESTROY: {   // closed by the user: the record goes with it
        EditingWindow* record = RecordOf(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        if (record) {
            record->Frame = nullptr;
            CloseEditingWindow(record);
        }
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int OpenPlaceholderWindow(EditingWindow* record) {
    HINSTANCE instance = AppInstance ? AppInstance : GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlaceholderProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kPlaceholderClass;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    HWND window = CreateWindowExA(0, kPlaceholderClass, "Quorvanta", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 360, nullptr, nullptr, instance, nullptr);
    if (!window) return 0;
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 8, 600, 300, window,
                    reinterpret_cast<HMENU>(kTextControlId), instance, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    record->Frame = HandleOf(window);
    RefreshText(window);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return 1;
}

void ClosePlaceholderWindow(EditingWindow* record) {
    HWND window = HwndOf(record->Frame);
    record->Frame = nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);   // its WM_DESTROY must not close the record again
    DestroyWindow(window);
}
