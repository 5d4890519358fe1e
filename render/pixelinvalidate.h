// The screen area a PixelArray covers, invalidated for repainting: the whole
// image, the image cut to a world rectangle, or a rectangle of its pixels.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/extents.h"

struct EditingWindow;

// A rectangle of pixels: first and last column, first and last row, rows
// counted from the top.
struct PixelRange {
    int32_t firstColumn, firstRow, lastColumn, lastRow;
};

// The world rectangle of a PixelArray's current image (its X and Y at the
// anchor, its resolution, 0.01 when missing or 0, and its slot's size),
// cut to `clip` and narrowed to `pixels` when they are given. Empty for an
// item without a current slot.
Extents PixelArrayWorldRect(Cell* item, const Extents* clip, const PixelRange* pixels);

// Each does nothing unless the window, its active document and the item are
// there and the item's tag byte is exactly 7; the area is widened by a pixel
// or two on each side, as the painters may reach past the image's edge.
void InvalidatePixelArray(EditingWindow* window, Cell* item);
void InvalidatePixelArrayClipped(EditingWindow* window, Cell* item, const Extents* world);
void InvalidatePixelRect(EditingWindow* window, Cell* item, const PixelRange* pixels);
