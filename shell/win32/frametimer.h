// The frame's WM_TIMER on Windows.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// Passes the tick on to the view and tool windows and carries out the
// frame's own timer duties.
void OnFrameTimer(HWND frame, EditingWindow* window);
