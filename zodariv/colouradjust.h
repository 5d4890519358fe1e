// The live colour controls of the image processing dialog: offset and
// scale per channel, and hue, saturation and lightness. Each call computes
// the current image afresh from the alternate image (the picture before the
// adjustments began), so moving a slider never accumulates; a selection
// mask limits and weighs the change. Palette images change their palette.
#pragma once

#include "core/cell.h"

// Offsets are held to [-1, 1], scales to [-1, 0.99] (0.99 multiplies by
// 100). Nothing without a current and an alternate image of the same shape,
// or for the grey types.
void AdjustRgbOffsetScale(Cell* item, double redOffset, double greenOffset, double blueOffset, double redScale,
                          double greenScale, double blueScale);
// hue in turns, brought into [-1, 1); saturation and lightness in [-1, 1]:
// 1 makes them full, a positive factor f divides by 1 - f, a negative one
// multiplies by 1 + f. Same conditions as above.
void AdjustHueSatLightness(Cell* item, double hue, double saturation, double lightness);

// One channel through the offset and scale curve, n normalised to 0..1;
// clamped to it when `clamp`.
double ChannelTransfer(double n, double offset, double scale, bool clamp);
