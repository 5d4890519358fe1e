// The Progress window of a flood or isolation run, opened on the
// user-interface thread before the worker starts (shell/win32/isolationrun.cpp;
// natively shell/posix/isolationrun.cpp opens none, so a run paints nothing).
#pragma once

struct EditingWindow;

void OpenRunProgressWindow(EditingWindow* window, int rows);
