// Status texts of the camera window on Windows.
#include "astro/camerastate.h"

#include <windows.h>

void SetCameraText(WindowHandle window, const char* text) {
    if (window) SendMessageA(reinterpret_cast<HWND>(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}
