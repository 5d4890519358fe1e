// The pixel edits that the Edit menu calls, declared here for the handlers
// and defined by the pixel editor (zodariv/), which sits above commands/.
#pragma once

#include "core/cell.h"

struct EditingWindow;

// Keeps the current image in the alternate slot, then filters each pixel
// from its 3 by 3 neighbourhood there (edges repeated): operation 1 the
// minimum, 2 the maximum, 3 the mean. 1, or 0 for a null window or item or
// one without a current image.
int ApplyConvolution3x3(EditingWindow* window, Cell* item, int operation);
