// Where the children of a frame go, and the frame's minimum size.
#pragma once

#include "core/editwindow.h"

constexpr int kFrameMinimumWidth = 240;
constexpr int kFrameMinimumHeight = 180;

// Where the children go in a frame client area of width x height: the tab
// bar across the top (tabHeight, 0 without one), the view below it down to
// the status bar (statusHeight, 0 without one). Rectangles are left, top,
// right, bottom (exclusive) in client pixels.
struct FrameLayout {
    ScreenRect tabBar;
    ScreenRect view;
};
FrameLayout LayoutFrameChildren(int width, int height, int tabHeight, int statusHeight);

// A frame being dragged to a size below the minimum: the right edge moves
// to left + 240 and the bottom to top + 180. 1 when it changed the rectangle.
int ClampSizingRect(ScreenRect* rect);
