// Invalidation of the screen area of a PixelArray: the image's world
// rectangle from its anchor, resolution and size, then the view's mapping.
#include "render/pixelinvalidate.h"

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "render/backbuffer.h"

Extents PixelArrayWorldRect(Cell* item, const Extents* clip, const PixelRange* pixels) {
    PixelArrayCells cells;
    if (!item || !IndexPixelArrayCells(&cells, item) || !cells.currentImage) return EmptyExtents();
    double r = cells.resolution && cells.resolution->a.d != 0 ? cells.resolution->a.d : 0.01;
    int w = SlotColumns(cells.currentImage), h = SlotRows(cells.currentImage);
    double x0 = cells.x ? cells.x->a.d : 0, y0 = cells.y ? cells.y->a.d : 0;
    double spanX = (w - 1) * r, spanY = (h - 1) * r;
    uint8_t anchor = cells.currentImage->subType;
    if (anchor & 1) x0 -= spanX / 2;        // the lower bit wins
    else if (anchor & 2) x0 -= spanX;
    if (anchor & 4) y0 -= spanY / 2;
    else if (anchor & 8) y0 -= spanY;
    Extents e = {x0, y0, x0 + spanX, y0 + spanY};
    if (clip) {
        if (clip->minX > e.minX) e.minX = clip->minX;
        if (clip->minY > e.minY) e.minY = clip->minY;
        if (clip->maxX < e.maxX) e.maxX = clip->maxX;
        if (clip->maxY < e.maxY) e.maxY = clip->maxY;
    }
    if (pixels) {
        if (pixels->firstColumn > 0) e.minX += pixels->firstColumn * r;
        if (pixels->firstRow > 0) e.maxY -= pixels->firstRow * r;
        if (pixels->lastColumn < w - 1) e.maxX -= (w - 1 - pixels->lastColumn) * r;
        if (pixels->lastRow < h - 1) e.minY += (h - 1 - pixels->lastRow) * r;
    }
    return e;
}

namespace {

void InvalidateArea(EditingWindow* window, Cell* item, const Extents* clip, const PixelRange* pixels) {
    if (!window || !window->ActiveDataFile || !item || item->tag != kItemPixelArray) return;
    Extents e = PixelArrayWorldRect(item, clip, pixels);
    if (!(window->Zoom > 0)) return;
    // The painters reach a pixel to the left and top and two to the right
    // and bottom of the image's corners.
    double one = 1 / window->Zoom;
    Extents wide = {e.minX - one, e.minY - 2 * one, e.maxX + 2 * one, e.maxY + one};
    InvalidateWorldRect(window, wide);
}

}  // namespace

void InvalidatePixelArray(EditingWindow* window, Cell* item) { InvalidateArea(window, item, nullptr, nullptr); }
void InvalidatePixelArrayClipped(EditingWindow* window, Cell* item, const Extents* world) {
    InvalidateArea(window, item, world, nullptr);
}
void InvalidatePixelRect(EditingWindow* window, Cell* item, const PixelRange* pixels) {
    InvalidateArea(window, item, nullptr, pixels);
}
