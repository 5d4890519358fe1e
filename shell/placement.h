// Where a frame goes on its monitor: a new frame, and the placement
// commands' positions.
#pragma once

#include "core/editwindow.h"

// The frame rectangle (left, top, right, bottom) of a new window on a
// monitor: half its width and height, a quarter of them in from its left
// and top edges.
ScreenRect NewFramePlacement(const ScreenRect& monitor);

// A placement command's frame rectangle for position mode 0 to 10 on the
// monitor and whether the frame is then maximised. Modes 3, 7 and 10 give
// this frame's share; mode 9 the stored rectangle (left, top, width,
// height) when it is at least 240 x 160 and lies inside the monitor, else
// mode 8. 0 for a mode outside 0 to 10.
int PlacementRect(int mode, const ScreenRect& monitor, const ScreenRect& stored, ScreenRect* frame, int* maximise);

// The frames of the other windows that placement modes 3, 7 and 10 arrange
// beside this one: mode 3 the right half, mode 7 the bottom half, mode 10
// the middle and the left third below the same free top. Answers how many
// (0 for the other modes).
int PlacementCompanionRects(int mode, const ScreenRect& monitor, ScreenRect companions[2]);
