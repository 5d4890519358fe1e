// Pauses on Windows: a plain Sleep of the calling thread.
#include "platform/pause.h"

#include <windows.h>

void PauseMilliseconds(int milliseconds) {
    if (milliseconds > 0) Sleep(DWORD(milliseconds));
}
