// Waiting on the window's thread for a worker without stopping the message
// flow: the worker's questions, document calls and repaints are served
// meanwhile, so it never waits for a dialog that waits for it.
#pragma once

#include <windows.h>

// Dispatches messages until done() answers true (checked at least every
// 10 ms). A WM_QUIT met on the way is posted again and ends the wait.
template <typename Done>
void WaitPumping(Done done) {
    MSG message;
    while (!done()) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(int(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
