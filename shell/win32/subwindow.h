// The Win32 sub-window: the window procedure of the preview panes that
// dialogs embed. Making, loading and destroying them is shell/subwindow.h;
// only Win32 code includes this.
#pragma once

#include <windows.h>

// The window procedure of every sub-window class. The EditingWindow is the
// creation parameter and then the window's user data. It makes the view on
// WM_CREATE and keeps it filling the window, closes the shown document on
// the "&Close File" command, swallows keys sent to itself and refuses
// SC_CLOSE, and on WM_TIMER (passed on by its dialog) passes the tick to the
// view and runs one step of the preview sweep.
LRESULT CALLBACK SubWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
