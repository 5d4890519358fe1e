// The log window on Windows: a text editing window owned by the report
// window's frame over the right of it (a third, or as wide as the report's
// columns need), restored when minimised, its view repainted as lines come
// in.
#include <windows.h>

#include "core/datafile.h"
#include "shell/openclose.h"
#include "shell/reportlog.h"
#include "shell/win32/quicklaunch.h"
#include "text/textpaint.h"

EditingWindow* OpenLogFrame(EditingWindow* report, int columns) {
    HWND owner = Hwnd(report->Frame);
    EditingWindow* log = NewEditingWindowRecord(kEditorText, 1);
    if (!log) return nullptr;
    // Owned from its creation: the frame is made with the owner, and a window
    // with a master is placed by its maker, not by its position mode.
    log->LinkedWindow = report->Frame;
    log = CreateEditingWindow(log, nullptr);
    if (!log) return nullptr;
    report->LogWindow = log->Frame;
    HWND frame = Hwnd(log->Frame);
    RECT r;
    if (owner && GetWindowRect(owner, &r)) {
        // The text's width is the frame's less its borders and the view's
        // scroll bar, which a new empty log does not show yet.
        if (log->Text.CharWidth <= 0) MeasureTextFont(log, TextFontOf(log));
        RECT outer = {}, text = {};
        GetWindowRect(frame, &outer);
        if (log->View) GetClientRect(Hwnd(log->View), &text);
        int chrome = (outer.right - outer.left) - (text.right - text.left) + GetSystemMetrics(SM_CXVSCROLL);
        // Not past the left of the monitor the frame is on.
        MONITORINFO monitor = {sizeof monitor};
        GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
        int width = LogFrameWidth(r.right - r.left, columns, log->Text.CharWidth, chrome,
                                  r.right - monitor.rcWork.left);
        SetWindowPos(frame, nullptr, r.right - width, r.top + 1, width, r.bottom - r.top - 2,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    return log;
}

void RestoreLogFrame(EditingWindow* log) {
    if (log->Frame && IsIconic(Hwnd(log->Frame))) ShowWindow(Hwnd(log->Frame), SW_RESTORE);
}

void RepaintLogLines(EditingWindow* log, int firstLine, int now) {
    if (!log->View) return;
    HWND view = Hwnd(log->View);
    InvalidateRect(view, nullptr, FALSE);
    if (now) UpdateWindow(view);
}

void PostFrameCommand(WindowHandle frame, uint32_t command) {
    if (frame) PostMessageA(Hwnd(frame), WM_COMMAND, WPARAM(command), 0);
}
