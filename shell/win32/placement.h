// Placing a frame on its monitor on Windows.
#pragma once

#include "core/editwindow.h"

// The rectangle of the window's monitor; the primary screen without a
// monitor table.
ScreenRect MonitorRectOf(const EditingWindow* window);
// Moves the frame to the place of position mode `mode` on the monitor under
// its view (a placement command).
void PlaceFrame(EditingWindow* window, int mode);
