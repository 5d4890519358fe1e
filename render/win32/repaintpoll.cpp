// The repaint's look at the thread's input queue: a key "I" or "O", a left
// or right button press or a wheel turn waiting makes it give way. The
// messages stay in the queue.
#include <windows.h>

#include "render/repaint.h"

int RepaintInputPending() {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) &&
        (msg.wParam == 0x49 || msg.wParam == 0x4F))
        return 1;
    if (PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD)) return 1;
    if (PeekMessageA(&msg, nullptr, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD)) return 1;
    if (PeekMessageA(&msg, nullptr, WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_NOREMOVE | PM_NOYIELD)) return 1;
    return 0;
}
