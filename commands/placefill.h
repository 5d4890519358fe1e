// Filled solids: freeform point by point (each click a corner, Esc
// completes), rectangles by two corners (with a fixed aspect ratio when the
// default asks for one), and a rectangle of fixed size hung on the cursor.
#pragma once

#include "core/editwindow.h"

int FillPointStep(EditingWindow* window);
int FillCompleteStep(EditingWindow* window);
int RectFillFirstCornerStep(EditingWindow* window);
int RectFillSecondCornerStep(EditingWindow* window);
int RectFillCancelStep(EditingWindow* window);
// 1 when the rectangle hangs on the cursor; 0 without the cross-hair or a
// document, or when carried items were committed instead.
int PlaceFixedSizeFill(EditingWindow* window);
