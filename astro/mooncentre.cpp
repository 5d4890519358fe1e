// The Moon centre of one image and the zero point set on it.
#include "astro/mooncentre.h"

#include <cmath>

#include "core/decode.h"
#include "pixel/gradient.h"
#include "pixel/rotate.h"
#include "pixel/pixeltype.h"

int FindMoonCentre(Cell* pixelArray, double* column, double* row) {
    *column = 0, *row = 0;
    PixelBuffer* image = pixelArray ? GetCurrentImage(pixelArray) : nullptr;
    if (!image) return 0;
    // The centroid search reads float colour; a copy stands in for other types.
    PixelBuffer* measured = ConvertPixelType(image, 4, -32, 0);
    if (!measured) return 0;
    FindBrightCentroid(measured, 0);
    if (measured != image) {
        image->referenceX = measured->referenceX;
        image->referenceY = measured->referenceY;
        FreePixelBuffer(measured);
    }
    *column = image->referenceX, *row = image->referenceY;
    return *column != 0 || *row != 0;
}

int SetMoonZeroPoint(EditingWindow* window, Cell* pixelArray, double column, double row) {
    if (!window || !pixelArray || !std::isfinite(column) || !std::isfinite(row)) return 0;
    PixelArrayData d;
    DecodePixelArray(&d, pixelArray);
    if (!d.image) return 0;
    const double x = column * d.resolution + d.x1;
    const double y = (d.image->rows - row - 1) * d.resolution + d.y1;
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    window->ZeroPoint = WorldPoint{x, y};
    return 1;
}
