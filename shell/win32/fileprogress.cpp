// The file progress box on Windows: a modeless box owned by the quick-launch
// window with the file's name, a bar and the count of kilobytes read. The
// buffered file drives it through platform/progress.h; the shell answers
// those calls here.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/progress.h"
#include "resources/filedialogs.rh"
#include "shell/filedialogs.h"
#include "shell/quicklaunch.h"
#include "shell/win32/quicklaunch.h"

namespace {

constexpr int kProgressRangeLimit = 65535;

HWND ProgressBox;
HWND ProgressBar;

INT_PTR CALLBACK FileProgressProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == FILEPROGRESS_COUNT) {   // one more step of 256 KB
        char text[32] = "";
        GetDlgItemTextA(box, FILEPROGRESS_COUNT, text, sizeof text);
        SetDlgItemTextA(box, FILEPROGRESS_COUNT, NextProgressCountText(text).c_str());
        return TRUE;
    }
    return FALSE;
}

// n = 0: one step; n below kFileProgressMinimum: close; else a new box for n
// steps, named by the path's file name.
int ShowFileProgress(int n, const char* path) {
    if (ProgressBox || ProgressBar) {
        if (n != 0) {
            if (ProgressBar) DestroyWindow(ProgressBar);
            if (ProgressBox) DestroyWindow(ProgressBox);
            ProgressBox = ProgressBar = nullptr;
        } else {
            SendMessageA(ProgressBar, PBM_STEPIT, 0, 0);
            SendMessageA(ProgressBox, WM_COMMAND, FILEPROGRESS_COUNT, 0);
        }
    }
    if (n < kFileProgressMinimum) return 1;
    std::string name = path ? path : "";
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    ProgressBox = CreateDialogParamA(ProgramInstance(), "FileProgress", Hwnd(QuickLaunchWindowHandle), FileProgressProc, 0);
    if (!ProgressBox) return 1;
    SetDlgItemTextA(ProgressBox, FILEPROGRESS_NAME, name.c_str());
    ShowWindow(ProgressBox, SW_SHOW);
    UpdateWindow(ProgressBox);
    RECT place;
    GetWindowRect(GetDlgItem(ProgressBox, FILEPROGRESS_PLACE), &place);
    MapWindowPoints(nullptr, ProgressBox, reinterpret_cast<POINT*>(&place), 2);
    ProgressBar = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, ProgressBox, nullptr,
                                  ProgramInstance(), nullptr);
    int range = n > kProgressRangeLimit ? kProgressRangeLimit : n;
    SendMessageA(ProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, range));
    SendMessageA(ProgressBar, PBM_SETSTEP, 1, 0);
    return 1;
}

// One step (0) or the close (-1) of the box.
int CloseFileProgress(int n) { return ShowFileProgress(n, nullptr); }

}  // namespace

void BeginFileProgress(int steps, const char* path) { ShowFileProgress(steps, path); }

void StepFileProgress() { CloseFileProgress(0); }

void EndFileProgress() { CloseFileProgress(-1); }
