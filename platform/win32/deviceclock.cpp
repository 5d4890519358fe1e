// The device clock on Windows: the system's tick count and Sleep.
#include "platform/deviceclock.h"

#include <windows.h>

int64_t DeviceTicks() { return int64_t(GetTickCount64()); }

void DeviceSleep(int milliseconds) { Sleep(DWORD(milliseconds > 0 ? milliseconds : 0)); }
