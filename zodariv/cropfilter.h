// In-place operations on the current image of a PixelArray for the graphic
// editors' Edit commands: cutting or adding pixel margins with the anchor
// moved so the kept pixels stay put, and the 3 by 3 minimum, maximum and
// mean filters with the previous image kept for one undo.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "commands/pixeledits.h"

struct EditingWindow;

// Neighbourhood operations.
constexpr int kFilterMinimum = 1;   // erosion
constexpr int kFilterMaximum = 2;   // dilation
constexpr int kFilterMean = 3;      // the "median" of the menu: the arithmetic mean

// Combines count pixels of the type (channels, bits) into out, channel by
// channel (colour: B, G and R; the fourth part of out stays): minimum,
// maximum or the mean truncated toward zero (floats: the double mean); any
// other operation copies the first.
void Filter3x3(uint8_t* out, const uint8_t* const* samples, int count, int operation, int channels, int bits);


// Fills the margins (the crop's layout: left, top, right, bottom, each the
// width of the band filled on that side; negative counts as 0) with the
// pixel value of the text: hexadecimal sample words, or four reals B, G, R,
// z for float colour images. 1, or 0 when no margin is positive or the
// margins leave no interior.
int FillBufferMargins(PixelBuffer* buffer, const PixelMargins* margins, const char* text);
// A resampled copy at width x height (bilinear; palette indices nearest).
// A size of 0 or less follows the other by the aspect ratio; none, or the
// same size, gives a plain copy. Null for a null buffer, sizes beyond the
// limits or no memory.
PixelBuffer* ResizeBuffer(const PixelBuffer* buffer, int width, int height);
// A 1920 x 2880 colour test card at 1/300 per pixel: three bands of 16 x 16
// cells of 120 x 60 pixels with 3-pixel black borders, each cell a level
// b = m / 2 + 8 k (column m, row k), inverted on alternate cells; per band
// scheme 0 one channel full and the others b, 1 two full, 2 one zero.
PixelBuffer* BuildTestPattern(int scheme);
