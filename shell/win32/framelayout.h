// Laying out a frame's children on Windows.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// The height of a window in pixels; 0 for none.
int WindowHeight(HWND window);
// Sizes the tab bar and status bar and moves the view between them.
void LayoutFrame(EditingWindow* window);
