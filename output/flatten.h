// Flattening: the drawing rendered over the area and at the pixel size of
// the document's first PixelArray item into a new 32-bit image, over black,
// with the Print record's exclusions, mirror and negative (not its region,
// scale, depth or background). The shell puts the image into a new
// document (shell/flatten.h).
#pragma once

#include "core/pixelbuffer.h"

struct EditingWindow;

// The flattened image, its row 0 the top; its resolution the item's pixel
// size. Null after "Beop" without a window, a document, a PixelArray item
// or the memory for the image.
PixelBuffer* FlattenImageOf(EditingWindow* window);
