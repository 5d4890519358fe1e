// What the text view's window procedure asks of the frame's code on
// Windows, which sits above it: the menu bar shown on demand, and the
// program's general dialogs, the hidden bars brought back. Defined in shell/win32/textwindowhooks.cpp.
#pragma once

#include <windows.h>

struct EditingWindow;

// The pointer moved within (or below) the top strip of the view: where the
// menu bar is hidden (the bars hidden by the view key, or "Display Menu
// Bar" off) the frame shows it with the file tab bar, or hides them again,
// and lays itself out anew. Nothing where the menu bar is always shown.
void FollowPointerForMenuBar(EditingWindow* window, bool nearTop);

// The frame's title bar, file tab bar and status bar back as the window's
// options want them, the view made anew and the frame laid out.
void RestoreFrameBars(EditingWindow* window);

// The modal dialog of the template with the program's general dialog
// procedure and its init parameter, owned by the frame; its answer (-1 when
// the template is missing).
INT_PTR RunGeneralDialog(EditingWindow* window, const char* name, LPARAM parameter);
