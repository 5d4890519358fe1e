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

