// The log window on Windows: a text editing window owned by the report
// window's frame over the right third of it, restored when minimised, its
// view repainted as lines come in.
#include <windows.h>

#include "core/datafile.h"
#include "shell/openclose.h"
#include "shell/reportlog.h"
#include "shell/win32/quicklaunch.h"

EditingWindow* OpenLogFrame(EditingWindow* report) {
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
        int width = (r.right - r.left) / 3;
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
