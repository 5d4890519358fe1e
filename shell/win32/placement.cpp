// Frames moved to their place on a monitor.
#include "shell/win32/placement.h"

#include <windows.h>

#include "shell/monitors.h"
#include "shell/openclose.h"
#include "shell/placement.h"
#include "shell/win32/quicklaunch.h"

// Works out which monitor a window belongs to and moves its frame, with any companion windows,
// into the places a mode prescribes there. MonitorRectOf uses the window's stored monitor number,
// replaced by entry 0 when out of range, or the primary screen when the table is empty. PlaceFrame
// starts from that rectangle but prefers the monitor under the view.
ScreenRect MonitorRectOf(const EditingWindow* window) {
    if (MonitorTable.count > 0) {
        int i = window->Monitor >= 0 && window->Monitor < MonitorTable.count ? window->Monitor : 0;
        return MonitorTable.entries[i].rect;
    }
    return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void PlaceFrame(EditingWindow* window, int mode) {
    HWND frame = Hwnd(window->Frame);
    ScreenRect monitor = MonitorRectOf(window);
    if (window->View) {   // the monitor under the view's centre
        RECT view;
        GetWindowRect(Hwnd(window->View), &view);
        int found = FindMonitorAt((view.left + view.right) / 2, (view.top + view.bottom) / 2);
        // With a monitor table, a view centred off every monitor leaves the frame where it is.
        // Without a table the rectangle from MonitorRectOf stands.
        if (found < 0 && MonitorTable.count > 0) return;
        if (found >= 0) monitor = MonitorTable.entries[found].rect;
    }
    ScreenRect rect;
    int maximise = 0;
    if (!PlacementRect(mode, monitor, window->WindowRect, &rect, &maximise)) return;
    // Restored first, so that the move applies to a normal window and not to a maximised one.
    if (IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (maximise) PostMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ScreenRect others[2];
    int count = PlacementCompanionRects(mode, monitor, others);
    if (count == 0) return;
    // The SiblingWindows that share this window's documents, made when missing.
    EditingWindow* companions[2] = {};
    int found = 0;
    Cell* self = WindowRing(window);
    // Walks the ring once, back to this window's own cell, and stops early when enough companions
    // are found.
    for (Cell* member = NextMember(self); member != self && found < count; member = NextMember(member))
        if (member->tag == 0) companions[found++] = WindowOfRingMember(member);
    // Makes the companions still missing. If one cannot be made, none of them is moved.
    for (; found < count; found++)
        if (!(companions[found] = CreateEditingWindow(NewEditingWindowRecord(EditorKindOf(window), 0), window))) return;
    for (int i = 0; i < count; i++) {
        HWND other = Hwnd(companions[i]->Frame);
        MoveWindow(other, others[i].left, others[i].top, others[i].right - others[i].left,
                   others[i].bottom - others[i].top, TRUE);
        ShowWindow(other, SW_SHOW);
        PostMessageA(other, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
}
