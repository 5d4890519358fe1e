// The sharpness and saturation filters of float colour images: luminance
// and chrominance diffusion and the saturation step. Each reads the item's
// alternate image (the undo copy, made from the current one when missing)
// and writes the current image, so every try starts from the unfiltered
// image. Strength per pixel follows a brightness-region curve (low and
// high: the luminance levels; mode: the region curve's mode) and the weight
// source of brushes.h; a positive effect sharpens or saturates, a negative
// one softens. The fourth float of each pixel of both images is working
// storage here.
#pragma once

#include "core/cell.h"

// Alternate and current BufferState of a luminance diffusion kept for reuse
// at the same radius (stored in the alternate image's feather radius).
constexpr unsigned char kDiffusedSourceState = 16;
constexpr unsigned char kDiffusedResultState = 17;

// Pushes each pixel's luminance away from (effect > 0) or toward (< 0) its
// neighbourhood's, over a disc of the radius (held to 1..12). Nothing
// unless current and alternate image are (4,-32) of one size. A pixel whose
// own or diffused sum is 0 keeps its source value.
void DiffuseLuminance(Cell* item, double radius, double effect, double low, double high, int mode);
// Spreads each pixel's colour balance against its neighbours' (effect > 0
// sharpens colour edges, < 0 blurs colour) while keeping its B + G + R
// (negative channels taken as 0). Same preconditions.
void DiffuseChrominance(Cell* item, double radius, double effect, double low, double high, int mode);
// Copies the alternate image into the current one (any type of the same
// shape) and, for (4,-32), removes (effect > 0) or adds (< 0) grey while
// keeping each pixel's B + G + R. The radius is not used.
void AdjustSaturation(Cell* item, double radius, double effect, double low, double high, int mode);
