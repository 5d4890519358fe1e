// Turning and mirroring the current image of a PixelArray item in place: the
// quarter and half turns, a nearest-neighbour turn by any angle, and the
// look-up of an item's current image. The mirrors and the pending rotation
// that decoding a PixelArray carries out are declared in core/pixelturns.h
// and defined here. General resampling and registration come later.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/pixelbuffer.h"
#include "core/pixelturns.h"

// The item kind of a picture of the help texts: a PixelArray made a DIB.
constexpr uint8_t kItemPackedPicture = 8;

// The PixelBuffer of the current-image slot (the first sub-cell with tag 14)
// of a PixelArray (kind 7) or packed picture (kind 8); null for other items,
// a null item or a missing slot.
PixelBuffer* GetCurrentImage(Cell* item);

// Reverse every row (OnX) or the order of the rows (OnY) of a buffer, or
// turn it a half turn, in place; nothing for null. Its state is left to the
// caller.
void MirrorBufferOnX(PixelBuffer* buffer);
void MirrorBufferOnY(PixelBuffer* buffer);
void RotateBuffer180(PixelBuffer* buffer);
// A new buffer holding the image turned a quarter turn counter-clockwise or
// clockwise, with the old header; the old buffer is freed. Null, with the
// old buffer kept, when the memory cannot be had.
PixelBuffer* RotateBufferCcw(PixelBuffer* buffer);
PixelBuffer* RotateBufferCw(PixelBuffer* buffer);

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

// Replaces the current image of an 8-bit palette PixelArray by one block
// of memory (malloc) holding a device-independent bitmap: a 40-byte
// information header (rows bottom-up, 8 bits), the 256 palette entries as
// blue, green, red, 0, then the rows from the bottom up, each padded with
// zeros to a multiple of 4 bytes. The item becomes a packed picture (tag 8),
// whose release frees the block. 0, with nothing changed, for an item whose
// tag byte is not exactly 7, without a current image, of another pixel type,
// or without memory.
int ConvertPixelArrayToDib(Cell* item);
constexpr int kDibHeaderBytes = 40;
constexpr int kDibPaletteBytes = 1024;

// Turns the current image by any angle (turns, counter-clockwise) about the
// item's insertion point: a similarity transform fitted to two point pairs
// resamples it (registration.h) into a new buffer that holds the whole
// turned image; the item then stands at that buffer's bottom-left pixel,
// AnchorCode 0, and loses its alternate image's buffer. The old buffer is
// freed unless kTurnKeepOldBuffer is given. 0, with nothing changed, for a
// marked or image-less item, an angle that is not finite, or when the
// turned image cannot be had (too large for a PixelBuffer, no memory).
int TurnPixelArrayByAngle(Cell* item, double turns, int flags);
