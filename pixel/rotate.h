// Turning and mirroring the current image of a PixelArray item in place: the
// quarter and half turns, a nearest-neighbour turn by any angle, the pending
// rotation that decoding a PixelArray carries out, and the look-up of an
// item's current image. General resampling and registration come later.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

// An ImageSlot's size: word A holds the width in its low 16 bits and the
// height in the next 16, each a signed 16-bit number.
inline int SlotColumns(const Cell* slot) { return int16_t(uint16_t(slot->a.u32[0])); }
inline int SlotRows(const Cell* slot) { return int16_t(uint16_t(slot->a.u32[0] >> 16)); }
inline void SetSlotSize(Cell* slot, int columns, int rows) {
    slot->a = WordOfInt(int64_t(uint16_t(columns)) | int64_t(uint16_t(rows)) << 16);
}

// Flags of the turning operations.
constexpr int kTurnAnchorWithImage = 0x1;   // the AnchorCode follows the image
constexpr int kTurnKeepOldBuffer = 0x2;     // the old PixelBuffer is not freed (the caller keeps it)

// The PixelBuffer of the current-image slot (the first sub-cell with tag 14)
// of a PixelArray (kind 7) or packed picture (kind 8); null for other items,
// a null item or a missing slot.
PixelBuffer* GetCurrentImage(Cell* item);

// Mirror the current image left to right (OnX) or top to bottom (OnY) and
// mark it changed. 0, with nothing changed, for an item whose tag byte is
// not exactly 7 (a marked PixelArray) or that has no current image; else 1.
int MirrorPixelArrayOnX(Cell* item);
int MirrorPixelArrayOnY(Cell* item);

// Turn the current image a quarter turn counter-clockwise, clockwise, or a
// half turn, into a new PixelBuffer that takes the old one's slot (the
// slot's width and height follow). With kTurnAnchorWithImage the slot's
// AnchorCode is turned too, so the image turns about its insertion point.
// The old buffer is freed unless kTurnKeepOldBuffer is given. 0, with
// nothing changed, for an item whose tag byte is not exactly 7, without a
// current image, or when the new buffer cannot be had.
int RotatePixelArrayCcw(Cell* item, int flags);
int RotatePixelArrayCw(Cell* item, int flags);
int RotatePixelArray180(Cell* item, int flags);

// Turns the current image by any angle (turns, counter-clockwise) about its
// insertion point, nearest neighbour, into a new buffer large enough for the
// turned image and centred on that point (the slot's AnchorCode becomes 5,
// "Center"); pixels that fall outside the old image are 0. Freeing and
// refusals as for the quarter turns; also 0 when the turned image would be
// larger than a PixelBuffer can be.
int WarpPixelArraySimple(Cell* item, double turns, int flags);

// Carries out the pending rotation of a PixelArray (its code-10 cell). 0,
// with nothing changed, for an item whose tag byte is not exactly 7.
// Otherwise the rotation cell is cleared first, so the rotation is never
// applied twice; then the rotation, brought into one turn, is applied:
// a quarter, half or three-quarter turn (within 1e-6) exactly, any other
// angle by WarpPixelArraySimple, nothing for an angle within 1e-6 of a
// whole turn. 1 after the image was turned; 0 when nothing was turned (no
// rotation, no current image, or no memory for the new image).
int ApplyPixelArrayRotation(Cell* item, int flags);
