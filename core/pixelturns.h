// The turns and mirrors of a PixelArray's current image that decoding the
// item carries out when they are pending. Decoding lives here in core; the
// turning itself is pixel/rotate.cpp's, which defines these (pixel/rotate.h
// has the other turns).
#pragma once

#include "core/cell.h"

// Flags of the turning operations.
constexpr int kTurnAnchorWithImage = 0x1;   // the AnchorCode follows the image
constexpr int kTurnKeepOldBuffer = 0x2;     // the old PixelBuffer is not freed (the caller keeps it)

// Mirror the current image left to right (OnX) or top to bottom (OnY) and
// mark it changed. 0, with nothing changed, for an item whose tag byte is
// not exactly 7 (a marked PixelArray) or that has no current image; else 1.
int MirrorPixelArrayOnX(Cell* item);
int MirrorPixelArrayOnY(Cell* item);

// Carries out the pending rotation of a PixelArray (its code-10 cell). 0,
// with nothing changed, for an item whose tag byte is not exactly 7.
// Otherwise the rotation cell is cleared first, so the rotation is never
// applied twice; then the rotation, brought into one turn, is applied:
// a quarter, half or three-quarter turn (within 1e-6) exactly, any other
// angle by resampling through a similarity transform, nothing for an angle within 1e-6 of a
// whole turn. 1 after the image was turned; 0 when nothing was turned (no
// rotation, no current image, or no memory for the new image).
int ApplyPixelArrayRotation(Cell* item, int flags);
