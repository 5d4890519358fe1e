/*
 * Renders the drawing over the rectangle of its first pixel array item into a new 32-bit image.
 * The item gives the origin, size and resolution, the print record the raster flags; bands are
 * then pulled from the top and copied into the image row by row. A failure beeps and returns null.
 */
#include "output/flatten.h"

#include <cstring>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "output/imageexport.h"
#include "output/printsetup.h"

PixelBuffer* FlattenImageOf(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* item = nullptr;
    for (Cell* m = head ? NextMember(head) : nullptr; m && m != head && !item; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && ItemKind(m) == kItemPixelArray) item = m;
    if (!item) {
        PlayBeop();
        return nullptr;
    }
    PixelArrayData d;
    DecodePixelArray(&d, item);
    if (d.rows < 1 || d.columns < 1 || d.rows > kPixelSizeLimit || d.columns > kPixelSizeLimit) {
        PlayBeop();
        return nullptr;
    }
    const double p = d.resolution;
    ExportGeometry g;
    g.MinX = d.x1;
    // The top row lies rows - 1 steps above y1: 3 rows of size 2 from y1 = 10 give MaxY = 14.
    g.MaxY = d.y1 + (d.rows - 1) * p;
    g.Scale = 1 / p;
    g.LastRow = d.rows - 1;
    g.LastColumn = d.columns - 1;
    ExportBands bands;
    PixelBuffer* image = NewPixelBuffer(d.columns, d.rows, 4, 8);
    if (!image || !StartExportBands(bands, window, g, ReadPrintSetup(head).Flags, 0)) {
        FreePixelBuffer(image);
        PlayBeop();
        return nullptr;
    }
    image->state = 0;
    image->resolution = p;
    // Only the exclusions, mirror and negative of the Print record apply:
    // the image lies over black.
    bands.Raster.Band.background = 0;
    int32_t row = 0;
    // A band of 0 rows ends the loop.
    while (int32_t rows = NextBandFromTop(bands))
        for (int32_t i = 0; i < rows && row < d.rows; i++, row++)
            std::memcpy(image->rowTable[row], BandRowFromTop(bands, i), size_t(d.columns) * 4);
    return image;
}
