// The colour-picker picture: every hue across, from white through the full
// colour to black down, as an ordinary 8-bit colour image that a drawing
// can hold as a PixelArray and the pixel tools can pick colours from.
#pragma once

#include "core/pixelbuffer.h"

constexpr int kColorMapColumns = 1536;   // six hue segments of 256
constexpr int kColorMapRows = 512;       // 256 from white, 256 to black
constexpr double kColorMapResolution = 1.0 / 300;   // inches per pixel

// A new buffer of the picture (4 channels of 8 bits, 0x00RRGGBB), or null
// when memory cannot be had. Across the six segments the hue runs magenta,
// red, yellow, green, cyan, blue and back to magenta.
PixelBuffer* BuildRgbColorMap();
