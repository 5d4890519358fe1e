// The progress window of a worker thread ("Progress"): a bar and up to ten
// rows of a label and a value, beside the editing window's view. The worker
// leaves what it shows in shell/worker.h; the frame moves it in here.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// Init parameter the number of rows used (0 to 10): the window is as tall
// as those rows and the bar; the other rows are hidden. WM_COMMAND 39321
// closes it and repaints what it covered of its parent; its close box
// (IDCANCEL) asks the worker of the window it was opened for to stop.
INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the window for the window's worker, over its view, and keeps it in
// ProgressWindow (an older one is closed first). Null when it could not be
// made.
HWND OpenWorkerProgressWindow(EditingWindow* window, int rows);
// The frame's answer to kWorkerProgressMessage: what the worker left goes
// into the window.
void ShowWorkerProgress(EditingWindow* window);
// Closes the worker's progress window, when there is one.
void CloseWorkerProgressWindow(EditingWindow* window);
