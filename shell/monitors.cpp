// Measuring the monitors and sizing the back buffer to their union. The back
// buffer's own storage and its lock live in render/backbuffer.cpp; this file
// decides which rectangle it covers.
#include "shell/monitors.h"

#include <algorithm>
#include <cstring>

#include "render/backbuffer.h"
#include "shell/quicklaunch.h"

// Keeps the monitor table, the current monitor and the back buffer in step: BuildMonitorTable
// completes a local table before publishing it, then rebuilds the buffer from the union.
// FindMonitorAt searches the published table, so it needs that call first. The union starts from
// the first rectangle, not from zeros, which would stretch it to the origin.
ScreenRect MonitorUnion(const MonitorList& table) {
    if (table.count <= 0) return {0, 0, 0, 0};
    ScreenRect u = table.entries[0].rect;
    for (int i = 1; i < table.count && i < kMonitorLimit; i++) {
        const ScreenRect& r = table.entries[i].rect;
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

int BuildMonitorTable() {
    MonitorList table = {};
    int count = EnumerateMonitors(table.entries, kMonitorLimit);
    table.count = std::clamp(count, 0, kMonitorLimit);
    if (table.count == 0) {
        int32_t width = 0, height = 0;
        GetDisplayResolution(&width, &height);
        std::strcpy(table.entries[0].deviceName, "Display");
        table.entries[0].rect = {0, 0, width, height};
        table.count = 1;
    }
    for (MonitorEntry& entry : table.entries) entry.deviceName[sizeof entry.deviceName - 1] = 0;
    MonitorTable = table;
    // An index left over from a larger set of monitors falls back to the first.
    if (CurrentMonitor >= MonitorTable.count) CurrentMonitor = 0;

    int built = RebuildBackBuffer(MonitorUnion(MonitorTable));
    const ScreenRect& first = MonitorTable.entries[0].rect;
    // The edges are added in 64 bits so that the sum cannot overflow.
    MoveQuickLaunchWindow(int32_t((int64_t(first.left) + first.right) / 2),
                          int32_t((int64_t(first.top) + first.bottom) / 2));
    return built;
}

int FindMonitorAt(int32_t x, int32_t y) {
    for (int i = 0; i < MonitorTable.count && i < kMonitorLimit; i++) {
        const ScreenRect& r = MonitorTable.entries[i].rect;
        // With monitors spanning 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second alone.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
    }
    return -1;
}
