// Weighted pixel machinery of the image processing dialog: the smooth disc
// kernel and the weight it gives one pixel square, the blend of two pixels
// of any type, the feathered mask that softens a selection's edges, and the
// brush dabs that paint a colour, restore the undo copy and clone pixels.
// The diffusion filters (diffusion.h) use the kernel and the weight source.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// Feather flags of a selection mask, in the low bits of its header's flags;
// with its feather radius they are the key of the feathered mask's cache.
constexpr uint32_t kFeatherUnmaskedPixels = 0x1;
constexpr uint32_t kFeatherMaskedPixels = 0x2;
constexpr uint32_t kFeatherFlags = kFeatherUnmaskedPixels | kFeatherMaskedPixels;

// The weight of brush pixel (dx, dy) (the unit square about that offset)
// for the kernel (1 - q)^2, q = (x^2 + y^2) / R^2: the exact integral over
// the square when its four corners lie inside the disc, else the mean of
// the kernel at the corners.
double DiscCoverageWeight(double dx, double dy, double R);

// target := w source + (1 - w) target, per pixel type (integers rounded
// half up, (1,32) as signed and held inside its range; B, G and R of the
// colour types, their fourth part kept). w >= 1 copies the whole pixel;
// w <= 0 or NaN does nothing; a (1,8) palette index is only ever copied.
void BlendPixel(uint8_t* target, const uint8_t* source, int channels, int bits, double w);

// The weights a weighted operation uses for the item's current image: the
// selection mask when it has the image's size, or the feathered mask built
// from it when the mask carries a feather radius and flags. Null: weight 1
// everywhere.
const PixelBuffer* WeightSource(Cell* item);

// The feathered mask of the item: the selection mask ((1,-32)) spread over
// a disc of its feather radius (held to 1..12 pixels), built when the
// cached one's radius and flags differ from the selection mask's, else the
// cached one. Null without a (1,-32) selection mask or memory.
PixelBuffer* BuildFeatherMask(Cell* item);

// A dab of the colour (one pixel of the image's type: up to four 32-bit
// words) centred on the pixel; a negative radius selects the square brush.
// Feather 0 paints every touched pixel fully, 1 follows the kernel, between
// widens the full-strength core. Weighted by the weight source.
void PaintBrushDab(Cell* item, const void* colour, int column, int row, int radius, double feather);
// The same with each pixel's source the same pixel of the alternate image
// (made from the current one when missing); no weight source.
void RestoreBrushDabAtPixel(Cell* item, int column, int row, int radius, double feather);
// The restoring brush in world units: pixels within radius of the point go
// back toward the alternate image, fully at the centre, by 1 - d f at
// squared relative distance d.
void RestoreBrushDab(Cell* item, double x, double y, double radius, double feather);
// Clones the pixels about the source point onto those about the target
// point (world units) within the image, weighted by the kernel and the
// weight source; pixels whose source lies outside the image are left.
void CloneBrushDab(EditingWindow* window, Cell* item, double targetX, double targetY, double sourceX, double sourceY,
                   double radius, double feather);
