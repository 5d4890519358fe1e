// File times in local time on Windows, for the auto-save question.
#include "shell/backups.h"

#include <windows.h>

#include "shell/quicklaunch.h"

// Splits the 64-bit time into FILETIME's two 32-bit halves, converts it to local time and then to
// calendar fields; a null target or failed conversion answers 0 and writes nothing.
int FileTimeToLocalTime(uint64_t fileTime, LocalTime* time) {
    if (!time) return 0;
    FILETIME utc = {DWORD(fileTime), DWORD(fileTime >> 32)};
    FILETIME local;
    SYSTEMTIME fields;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) return 0;
    *time = LocalTime{fields.wYear, fields.wMonth, fields.wDayOfWeek, fields.wDay,
                      fields.wHour, fields.wMinute, fields.wSecond, fields.wMilliseconds};
    return 1;
}
