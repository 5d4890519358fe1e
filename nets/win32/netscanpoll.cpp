// The net scan's look for a key press in the user-interface thread's queue,
// and the removal of every waiting key message before and after its
// question.
#include <windows.h>

#include "nets/netscan.h"

int NetScanKeyWaiting(EditingWindow*) {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) ? 1 : 0;
}

void RemoveWaitingKeys(EditingWindow*) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, 0x108, PM_REMOVE | PM_NOYIELD)) {
    }
}
