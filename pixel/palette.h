// The fixed 256-colour palette that colour images are reduced to for the
// palette formats, and the conversion of a colour
// image into a palette image by error diffusion. Other conversions among
// the pixel types come with the image-processing commands.
#pragma once

#include <cstdint>

#include "core/pixelbuffer.h"

// The CubePalette: entries 0-215 the 6 x 6 x 6 colour cube (red the slowest,
// levels 0, 51, ... 255), 216-255 a ramp of 40 greys; 0xRRGGBB.
const uint32_t* CubePalette();

// A new buffer of the pixel type (channels, bits) holding the image, with
// its header copied over. Only colour (4,8) and (4,-32) to (1,8) are done
// here: through the CubePalette with Floyd-Steinberg error diffusion, the
// float colours first by their display levels. The source is freed when
// `freeSource` is 1 and the conversion succeeded. Null for other types or
// without memory (the source then stays).
PixelBuffer* ConvertPixelType(PixelBuffer* buffer, int channels, int bits, int freeSource);
