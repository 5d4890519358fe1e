// The Win32 frame of an editing window: its window procedure and the
// children it makes (the editor view, the file tab bar and the status bar
// with its tool tips). The decisions are in shell/frame.h; only Win32 code
// includes this.
#pragma once

#include <windows.h>

#include "shell/editwindow.h"

// The window procedure of every frame class. The EditingWindow is the
// creation parameter and then the frame's user data.
LRESULT CALLBACK EditingWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// The EditingWindow a frame or sub-window keeps as its user data, or null.
EditingWindow* RecordOf(HWND window);
// After a move: a graphic view that kept its size repaints where it now is.
void RepaintMovedView(EditingWindow* window);

// Makes (or remakes, keeping its size) the view of the window's editor kind;
// for an editing window also sets the frame's class icon, title and menu.
// Null for an editor kind outside 1 to 9.
HWND CreateEditorView(EditingWindow* window);
// The file tab bar: an empty tab control across the top of the frame, with
// the "Tab Font"; its tabs are filled by the file tab code. Nothing when it
// exists.
void CreateFileTabBar(EditingWindow* window);
// Hides its tool tips and destroys it; nothing when there is none.
void DestroyFileTabBar(EditingWindow* window);
// The status bar with five owner-drawn parts and its tool-tip control.
// Nothing when it exists.
void CreateStatusBar(EditingWindow* window);
// Destroys the status bar's tool-tip control and the status bar.
void DestroySubWindowChildren(EditingWindow* window);
// Sets the status parts for the bar's present width and moves the tools.
void LayoutStatusBar(EditingWindow* window);

// Paints a view that has no painter of its own yet: a graphic view shows
// its editor kind's built-in picture, a text view its background.
void PaintEmptyView(HWND view);
