// Status texts of the camera window on Windows.
#include "astro/camerastate.h"

#include <windows.h>

// Passes text, log lines and redraw requests to Win32 controls as messages; a null window is
// skipped and null text is sent as an empty string.
void SetCameraText(WindowHandle window, const char* text) {
    if (window) SendMessageA(reinterpret_cast<HWND>(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void ResetCameraList(WindowHandle list) {
    if (list) SendMessageA(reinterpret_cast<HWND>(list), LB_RESETCONTENT, 0, 0);
}

void AddCameraListLine(WindowHandle list, const char* text) {
    if (!list) return;
    HWND box = reinterpret_cast<HWND>(list);
    LRESULT at = SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    // A negative result means the line was not added, so the list only scrolls to a real index.
    if (at >= 0) SendMessageA(box, LB_SETTOPINDEX, WPARAM(at), 0);
}

void RedrawCameraControl(WindowHandle window) {
    if (window) InvalidateRect(reinterpret_cast<HWND>(window), nullptr, FALSE);
}
