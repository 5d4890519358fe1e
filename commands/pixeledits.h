// The pixel edits that the Edit menu calls, declared here for the handlers
// and defined by the pixel editor (zodariv/), which sits above commands/.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Keeps the current image in the alternate slot, then filters each pixel
// from its 3 by 3 neighbourhood there (edges repeated): operation 1 the
// minimum, 2 the maximum, 3 the mean. 1, or 0 for a null window or item or
// one without a current image.
int ApplyConvolution3x3(EditingWindow* window, Cell* item, int operation);

// Pixel margins in the order left, top, right, bottom: a positive count
// removes columns or rows, a negative one adds a zero border.
struct PixelMargins {
    int32_t left, top, right, bottom;
};

// Answers 1 after the change. 0, changing nothing, for a null item or
// margins, no current image, all margins 0, margins that leave no pixel, or
// a result beyond the PixelBuffer limits. keepOld 1 leaves the previous
// buffer to the caller (for its undo record); 0 frees it.
int CropPixelArray(Cell* item, const PixelMargins* margins, int keepOld);
