// The cross-hair cursor of a graphic window as the repaint and the cursor
// moves need it: its lines drawn in XOR over the picture (so that drawing
// twice removes them), drawing and erasing with the grab preview, and the
// ortho constraint that holds the cursor to 90 or 45 degree directions from
// the rubber-band origin. Capturing and releasing the system mouse pointer
// belong to the window procedure's skin, not here.
#pragma once

#include <cstdint>

#include "core/editwindow.h"
#include "render/viewhooks.h"

// The tag byte of a Line whose second end follows the cursor while it is
// placed (a new working copy of a Line).
constexpr uint8_t kPlacedLineTag = 0x61;

// Applies the ortho constraint of the mode (1 90 degrees, 2 45 degrees, 3
// both) to the point d, with origin o, the point p as last drawn and
// `placingLine` set when the only grabbed item is a Line being placed (the
// knee rule of mode 2). Mode 0 leaves d as it is.
void ConstrainOrtho(OrthoModes mode, WorldPoint o, WorldPoint p, bool placingLine, WorldPoint* d);

// Only with CrossHairState 1: stores the cursor's screen point, applies
// the ortho constraint while items are carried, draws the lines, moves the
// carried items by what the (constrained) cursor moved since PreviousPoint
// and draws them, sets PreviousPoint and CrossHairState 3. 1 when drawn.
int DrawCrossHair(EditingWindow* window);

// Only with CrossHairState 3: draws the lines and the carried items again
// where they are (removing them) and lowers the state by 2. 1 when it was
// on screen.
int EraseCrossHair(EditingWindow* window);


// SetOrthoMode's store: 1 when the mode changed.
int SetOrthoMode(EditingWindow* window, OrthoModes mode);

// Holds the ortho origin at the cursor: the mode, then RubberBandOrigin =
// PreviousPoint = CursorPoint.
void AnchorAtCursor(EditingWindow* window, OrthoModes mode);

// The first corner of a rectangle command: anchors at the cursor, keeps it
// as FirstPoint, and draws the cross-hair again with the rubber-band
// rectangle following the cursor.
void StartRectangleBand(EditingWindow* window);

// Snaps the cross-hair onto the grid, only while it tracks and with a zoom
// not 0 (else 0): the lines are erased, CursorPoint moved onto the nearest
// grid point (SnapCursorPoint), the lines drawn again when they were on
// screen, and the status panes redrawn. 1 when snapped. SnapCursorAxes
// snaps the x axis only (1), the y axis only (2) or both (0 or 3).
int SnapCursorToGrid(EditingWindow* window);
int SnapCursorAxes(EditingWindow* window, int axes);

// Ends a rectangle command's band: a rubber-band rectangle that shows is
// taken away (the cross-hair stays as it was) and the ortho mode ends.
void EndRectangleBand(EditingWindow* window);
