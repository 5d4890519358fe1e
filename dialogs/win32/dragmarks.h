// Drag feedback drawn straight into a window: outlines with an inverting
// pen, which the same call erases again. The list dialogs that reorder rows
// by dragging mark the drop place with it. Only Win32 code includes this.
#pragma once

#include <windows.h>

// Draws the outline of each given rectangle (either may be null) into the
// window with an inverting 1-pixel pen: the polyline (left, top), (right,
// top), (right, bottom), (left, bottom), (left, top). Pending drawing is
// flushed first, with a 10 ms pause so that it reaches the screen before the
// marks are inverted over it. Drawing the same rectangles again restores the
// window as it was.
void XorDrawDragMarks(HWND window, const RECT* first, const RECT* second);
