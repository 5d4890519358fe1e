// Frames moved to their place on a monitor.
#include "shell/win32/placement.h"

#include <windows.h>

#include "shell/monitors.h"
#include "shell/placement.h"
#include "shell/win32/quicklaunch.h"

ScreenRect MonitorRectOf(const EditingWindow* window) {
    if (MonitorTable.count > 0) {
        int i = window->Monitor >= 0 && window->Monitor < MonitorTable.count ? window->Monitor : 0;
        return MonitorTable.entries[i].rect;
    }
    return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void PlaceFrame(EditingWindow* window, int mode) {
    HWND frame = HwndOf(window->Frame);
    ScreenRect monitor = MonitorRectOf(window);
    if (window->View) {   // the monitor under the view's centre
        RECT view;
        GetWindowRect(HwndOf(window->View), &view);
        int found = FindMonitorAt((view.left + view.right) / 2, (view.top + view.bottom) / 2);
        if (found < 0 && MonitorTable.count > 0) return;
        if (found >= 0) monitor = MonitorTable.entries[found].rect;
    }
    ScreenRect rect;
    int maximise = 0;
    if (!PlacementRect(mode, monitor, window->WindowRect, &rect, &maximise)) return;
    if (IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (maximise) PostMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}
