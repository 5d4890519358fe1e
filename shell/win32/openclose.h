// Making and destroying a frame and its children on Windows.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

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
