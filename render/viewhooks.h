// What the painters and the repaint need of a graphic window: the mapping of
// world points to screen pixels, the view settings and current layer of the
// shown document, and the cross-hair's state and lines. The graphic window's
// code defines the functions (graphic/view.cpp, graphic/crosshair.cpp); they
// are declared here so that render/ needs nothing of the folders above it.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// The item painters' mapping, unrounded: X = (x - origin x) * zoom + left,
// Y = bottom - (y - origin y) * zoom.
inline double WorldToScreenX(const EditingWindow* window, double x) {
    return (x - window->ViewOrigin.x) * window->Zoom + double(window->WindowRect.left);
}
inline double WorldToScreenY(const EditingWindow* window, double y) {
    return double(window->WindowRect.bottom) - (y - window->ViewOrigin.y) * window->Zoom;
}

// ---- Settings of the active document copied into the window

// The current layer: the Display record's 16-bit value; 0 without an
// active DataFile or Display record (none is made).
int CurrentLayer(const EditingWindow* window);

// Copies the display settings of the Display record (made when missing) into
// the window: 0x21 DrawModes, 0x22 DotSpacing (a non-finite spacing reads
// as 0), 0x23 DotColor, 0x24 BackgroundColor, 0x25 HighlightColor, 0x26
// AttentionColor; fields without a cell are left as they were. Answers the
// DrawModes found, 0 when none (or without an active DataFile).
uint32_t LoadViewSettings(EditingWindow* window);

// CrossHairState values.
constexpr int32_t kCrossHairOff = 0;        // the system pointer is shown
constexpr int32_t kCrossHairTracking = 1;   // tracking, not on screen
constexpr int32_t kCrossHairPending = 2;    // tracking, to be drawn after the next paint
constexpr int32_t kCrossHairDrawn = 3;      // tracking and on screen

// Draws the cross-hair lines at CrossHairScreenPos in XorColour into every
// rectangle of the output's visible-rectangle walk, in the window's style
// (full lines, dashes of 16 pixels, or the two diagonals while a line is
// placed at 45 degrees), thick when the window's option says so. 1. The
// caller holds an open screen output.
int DrawCrossHairLines(EditingWindow* window);
