// The monitors as Windows reports them. The multi-monitor functions are
// looked up in user32 when first needed, so that a system without them
// falls back to the one display's resolution.
#include "shell/monitors.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

using EnumDisplayMonitorsFunction = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFunction = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct MonitorFunctions {
    EnumDisplayMonitorsFunction enumerate;
    GetMonitorInfoFunction info;
};

MonitorFunctions FindMonitorFunctions() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return {};
    return {reinterpret_cast<EnumDisplayMonitorsFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "EnumDisplayMonitors"))),
            reinterpret_cast<GetMonitorInfoFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetMonitorInfoA")))};
}

struct Enumeration {
    MonitorEntry* entries;
    int limit;
    int count;
    GetMonitorInfoFunction info;
};

}  // namespace

// Takes the next entry: the device name of the monitor's information and
// the rectangle the enumeration passes. Stops the enumeration once the
// table is full.
BOOL CALLBACK MonitorEnumCallback(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
    auto* e = reinterpret_cast<Enumeration*>(data);
    if (e->count >= e->limit) return FALSE;
    MonitorEntry& entry = e->entries[e->count++];
    entry = {};
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (e->info && e->info(monitor, &info)) {
        size_t length = strnlen(info.szDevice, sizeof info.szDevice);
        std::memcpy(entry.deviceName, info.szDevice, std::min(length, sizeof entry.deviceName - 1));
    }
    entry.rect = {int32_t(rect->left), int32_t(rect->top), int32_t(rect->right), int32_t(rect->bottom)};
    return e->count < e->limit;
}

int EnumerateMonitors(MonitorEntry* entries, int limit) {
    static const MonitorFunctions functions = FindMonitorFunctions();
    if (!functions.enumerate || limit <= 0) return 0;
    Enumeration e = {entries, limit, 0, functions.info};
    HDC screen = GetDC(nullptr);
    functions.enumerate(screen, nullptr, MonitorEnumCallback, reinterpret_cast<LPARAM>(&e));
    ReleaseDC(nullptr, screen);
    return e.count;
}

int GetDisplayResolution(int32_t* width, int32_t* height) {
    HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return 0;
    *width = GetDeviceCaps(display, HORZRES);
    *height = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    return 1;
}
