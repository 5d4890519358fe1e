// Moving the cross-hair of a graphic view by the mouse and by keys: the
// hold after a command, the grid snap that carries the part of the
// movement not yet shown, and the scroll that keeps the cursor 12 pixels
// inside the view. The window procedure and the key handler call these with
// the mouse's pixel movement or a key's grid steps; the system calls stay
// in the skin.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

constexpr int32_t kEdgeMargin = 12;   // pixels the cross-hair keeps from the view's edges

// What a cursor move did.
enum CursorMoveResult {
    kCursorHeld = 0,       // ignored: within the hold after a command, or no movement
    kCursorStayed = 1,     // the snapped point did not change
    kCursorMoved = 2,      // erased and drawn at the new point
    kCursorScrolled = 3,   // the view scrolled to keep it inside (drawn after the next paint)
};

// The mouse moved (dx, dy) screen pixels with the cross-hair on: unless held
// (*holdTicks not 0 and (|dx| + |dy|) / 8 not above it, when the movement is
// ignored and must be offered again with what follows; else the hold ends),
// the unsnapped point moves by (dx / zoom, -dy / zoom) plus the remainder,
// snaps down to the grid per axis keeping the new remainder, and the
// cross-hair goes there, scrolling the view when it comes within 12 pixels
// of an edge. Opens its own screen outputs. holdTicks may be null.
int MoveCrossHairByPixels(EditingWindow* window, int32_t dx, int32_t dy, uint32_t* holdTicks);

// A cursor key's move of (mx, my) grid steps with the cross-hair on: the
// moving axes first snap to the grid, then the point moves by whole steps,
// with the same scroll. Without the cross-hair the view pans 24 pixels a
// step and the cursor keeps its place on the screen. 0 with a zoom of 0.
int MoveCrossHairBySteps(EditingWindow* window, int mx, int my);

// The scroll in pixels (sx, sy) that brings the world point back 12 pixels
// inside the client area; both 0 when it is inside.
void EdgeScroll(const EditingWindow* window, WorldPoint p, int32_t* sx, int32_t* sy);
