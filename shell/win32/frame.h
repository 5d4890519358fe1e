// The Win32 frame of an editing window: its window procedure and the
// frame's menu bar. The decisions are in shell/; only Win32 code includes
// this.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// The window procedure of every frame class. The EditingWindow is the
// creation parameter and then the frame's user data.
LRESULT CALLBACK EditingWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// The EditingWindow a frame or sub-window keeps as its user data, or null.
EditingWindow* RecordOf(HWND window);
// After a move: a graphic view that kept its size repaints where it now is.
void RepaintMovedView(EditingWindow* window);

// Shows or hides the frame's menu bar.
void SetFrameMenu(EditingWindow* window, bool show);
// True when the options ask for a menu bar and the bars are not hidden.
bool MenuBarWanted(const EditingWindow* window);
