// The Progress window of a flood or isolation run.
#include "shell/isolationrun.h"

#include <windows.h>

#include "core/editwindow.h"
#include "shell/win32/workerprogress.h"

void OpenRunProgressWindow(EditingWindow* window, int rows) {
    if (HWND progress = OpenWorkerProgressWindow(window, rows)) {
        ShowWindow(progress, SW_SHOWNORMAL);
        UpdateWindow(progress);
    }
}
