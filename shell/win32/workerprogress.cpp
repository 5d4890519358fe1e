// ProgressProc and the worker's progress window (workerprogress.h).
#include "shell/win32/workerprogress.h"

#include <commctrl.h>

#include "resources/filedialogs.rh"
#include "shell/worker.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

namespace {

// Shows a worker's progress in a modeless dialog and passes on the user's wish to stop. Opening
// sizes the dialog for its rows and stores its handle in the editing window; ShowWorkerProgress
// later copies a snapshot of the worker's state into the controls. IDCANCEL only requests the stop
// and leaves the dialog up, while PROGRESS_CLOSE destroys it.
constexpr int kRowUnits = 10;   // dialog units a row takes

}  // namespace

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        int rows = int(lParam);
        if (rows < 0) rows = 0;
        if (rows > kWorkerProgressRows) rows = kWorkerProgressRows;
        // A vertical dialog unit is an eighth of the base height. With a base height of 16 and 3
        // rows the shift is 16 * 10 * 3 / 8 = 60 pixels; dividing last keeps the rounding small.
        int shift = HIWORD(GetDialogBaseUnits()) * kRowUnits * rows / 8;
        HWND bar = GetDlgItem(dialog, PROGRESS_BAR);
        RECT r;
        GetWindowRect(bar, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        MoveWindow(bar, r.left, r.top + shift, r.right - r.left, r.bottom - r.top, FALSE);
        GetWindowRect(dialog, &r);
        SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + shift, SWP_NOMOVE | SWP_NOZORDER);
        for (int i = rows; i < kWorkerProgressRows; i++) {
            ShowWindow(GetDlgItem(dialog, PROGRESS_LABEL(i)), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, PROGRESS_VALUE(i)), SW_HIDE);
        }
        if (FrameIcons[0]) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // The close box (or Esc) stops the run; the worker's end closes
            // the window as always, with what it made kept.
            RequestWorkerStop(reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, DWLP_USER)));
            return TRUE;
        }
        if (LOWORD(wParam) != PROGRESS_CLOSE) return FALSE;
        if (HWND parent = GetParent(dialog)) {
            // The covered rectangle has to be read while the dialog still exists.
            RECT under;
            GetWindowRect(dialog, &under);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&under), 2);
            InvalidateRect(parent, &under, FALSE);
        }
        DestroyWindow(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND OpenWorkerProgressWindow(EditingWindow* window, int rows) {
    CloseWorkerProgressWindow(window);
    HWND parent = Hwnd(window->View ? window->View : window->Frame);
    HWND progress = CreateDialogParamA(ProgramInstance(), "Progress", parent, ProgressProc, LPARAM(rows));
    // Set only after WM_INITDIALOG has run, so that handler cannot use it; the IDCANCEL branch
    // reads it later.
    if (progress) SetWindowLongPtrA(progress, DWLP_USER, reinterpret_cast<LONG_PTR>(window));
    window->ProgressWindow = HandleOf(progress);
    return progress;
}

void ShowWorkerProgress(EditingWindow* window) {
    WorkerProgress shown;
    // The take comes first, so even without a window the change counts as taken and the worker's
    // next change posts a new message.
    if (!TakeWorkerProgress(window, &shown) || !window->ProgressWindow) return;
    HWND progress = Hwnd(window->ProgressWindow);
    if (!IsWindow(progress)) return;
    if (!shown.caption.empty()) SetWindowTextA(progress, shown.caption.c_str());
    for (int i = 0; i < kWorkerProgressRows; i++) {
        SetDlgItemTextA(progress, PROGRESS_LABEL(i), shown.labels[i].c_str());
        SetDlgItemTextA(progress, PROGRESS_VALUE(i), shown.values[i].c_str());
    }
    HWND bar = GetDlgItem(progress, PROGRESS_BAR);
    // The range goes before the position because the bar clamps a position to its current range:
    // 250 of 400 would be cut to 100 under a range still at 0 to 100.
    SendMessageA(bar, PBM_SETRANGE32, 0, shown.range);
    SendMessageA(bar, PBM_SETPOS, WPARAM(shown.position), 0);
}

void CloseWorkerProgressWindow(EditingWindow* window) {
    if (!window->ProgressWindow) return;
    HWND progress = Hwnd(window->ProgressWindow);
    // Cleared before the send, so the record no longer names the dialog while it is being
    // destroyed.
    window->ProgressWindow = nullptr;
    if (IsWindow(progress)) SendMessageA(progress, WM_COMMAND, PROGRESS_CLOSE, 0);
}
