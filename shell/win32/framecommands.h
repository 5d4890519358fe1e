// The frame's WM_COMMAND on Windows.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// Carries out a command the frame keeps; posts any other on to the view.
LRESULT OnFrameCommand(HWND frame, EditingWindow* window, WPARAM wParam, LPARAM lParam);
