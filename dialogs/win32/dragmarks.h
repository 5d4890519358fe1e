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

// A row of a report list view being dragged, the pointer at `p` (list
// client coordinates): above the rows or below the list, the list scrolls
// by `scrollStep` pixels, the marks taken off and put back around the
// scroll; over a row the marks move, when they are not there yet, to the
// list's width and 2 * `half` pixels of height from that row's top +
// `offset`, and *markRow becomes the row. -1 when no row is under the
// pointer (the marks stay).
int MoveListDragMarks(HWND list, POINT p, int scrollStep, int half, int offset, RECT* marks, int* markRow);
// Starts dragging a row of the list in the dialog: the dialog captures the
// mouse, the "Drag" cursor shows, the Peep sounds, and the marks, the
// list's width and 2 * `half` pixels high, are drawn centred on the
// pointer. Answers the marks.
RECT BeginListDragMarks(HWND dialog, HWND list, int half);
