// Conversion among the seven pixel types, with the display levels, palette
// and state of the result settled as each conversion needs; the two requests
// that stand for a type (the automatic float type and colour from a raw
// camera frame); the conversion of a PixelArray's current image; and the
// fixed CubePalette of colour images reduced to 256 colours.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// Rounding to the nearest whole number, ties to even, as std::nearbyint
// does in the default rounding mode, but without its library call, which
// costs more than the rest of a sample: below 2^51 adding and taking away
// 1.5 * 2^52 leaves no fraction bits. The sign is u's, as nearbyint's is.
inline double NearestWhole(double u) {
    if (!(std::fabs(u) < 0x1p51)) return std::nearbyint(u);
    constexpr double shift = 0x1.8p52;
    return std::copysign((u + shift) - shift, u);
}

// The fixed 256 colours (0xRRGGBB): eight dim colours, black, greys, the
// 6 x 6 x 6 colour cube from index 20 (20 + 36 r + 6 g + b, levels 0x33
// apart), more greys, white and eight bright colours.
const uint32_t* CubePalette();

// Converts the buffer to the pixel type (channels, bits): one of the seven
// types, (0, 0) for the automatic float type (grey to (1,-32), colour to
// (4,-32); 32-bit and float images stay) or (0, -32) for colour from a raw
// camera frame (de-mosaiced by its pattern name or camera size, else grey
// float colour with automatic levels); (c, -32) for c other than 0 and 1
// asks for (4,-32). Answers the source itself where nothing is to be done
// (then it is never freed), a new buffer whose state is 0 (changed), or null
// for a null source, a pair no conversion handles, or no memory (the source
// then stays as it was). With freeSource non-zero the source is freed once
// a new buffer is answered. The source's samples never change; its levels
// do for (0, -32) on a float colour image, which is re-levelled in place.
PixelBuffer* ConvertPixelType(PixelBuffer* source, int channels, int bits, int freeSource);
// As ConvertPixelType with the source freed, but where the conversion
// needs a new buffer it takes *spare instead when the spare has the result's
// size and type (*spare is then null and the buffer the result's); a spare
// that does not fit stays the caller's. The result is the same either way:
// a run converting frame after frame of one size keeps reusing one buffer
// instead of having the system clear a fresh one each time.
PixelBuffer* ConvertPixelTypeReusing(PixelBuffer* source, int channels, int bits, PixelBuffer** spare);

// Replaces the current image of the PixelArray item by a converted one, the
// old one freed; an item without a current image, or a conversion that
// answers null, leaves the item as it was. Nothing for a null window or
// item. Answers 0; the caller repaints.
int ConvertPixelArrayType(EditingWindow* window, Cell* item, int channels, int bits);
// The same through ConvertPixelTypeReusing.
int ConvertPixelArrayTypeReusing(EditingWindow* window, Cell* item, int channels, int bits, PixelBuffer** spare);
