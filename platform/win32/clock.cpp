// The local time on Windows: now, and of a file time.
#include "platform/clock.h"

#include <windows.h>

int FileTimeToLocalTime(uint64_t fileTime, LocalTime* time) {
    if (!time) return 0;
    // Splits the 64-bit count into its halves: 0x100000002 gives low 2, high 1.
    FILETIME utc = {DWORD(fileTime), DWORD(fileTime >> 32)};
    FILETIME local;
    SYSTEMTIME fields;
    // If either conversion fails, *time keeps its old contents.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) return 0;
    *time = LocalTime{fields.wYear, fields.wMonth, fields.wDayOfWeek, fields.wDay,
                      fields.wHour, fields.wMinute, fields.wSecond, fields.wMilliseconds};
    return 1;
}

void ReadLocalTime(LocalTime* now) {
    SYSTEMTIME time;
    GetLocalTime(&time);
    *now = {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay,
            time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

namespace {
int64_t clockShift = 0;
}

// Milliseconds since the system started plus the shift, so the value is unrelated to the date.
int64_t MillisecondClock() { return int64_t(GetTickCount64()) + clockShift; }

// Shifts add up: 500 and then -200 leave the clock 300 ahead.
void ShiftMillisecondClock(int64_t milliseconds) { clockShift += milliseconds; }
