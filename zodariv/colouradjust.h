// The live colour controls of the image processing dialog: offset and
// scale per channel, and hue, saturation and lightness. Each call computes
// the current image afresh from the alternate image (the picture before the
// adjustments began), so moving a slider never accumulates; a selection
// mask limits and weighs the change. Palette images change their palette.
#pragma once

#include "core/cell.h"
#include "core/pixelbuffer.h"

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

// The four one-channel images of a colour image (4,8) or (4,-32), in the
// order luminance, red, green, blue: the source's header and bits, one
// channel, state new; palettes the grey, red, green and blue ramps; for
// float images the levels of L the mean of B, G, R's and those of R, G, B
// their own. 0, with nothing made, for other types or no memory.
int SplitLrgbBuffers(const PixelBuffer* source, PixelBuffer* out[4]);

// The frames of an LRGB combination, each may be null.
struct LrgbFrames {
    const PixelBuffer* red;
    const PixelBuffer* green;
    const PixelBuffer* blue;
    const PixelBuffer* luminance;
    const PixelBuffer* colour;
};
// One colour image from the frames: the reference is the first of colour,
// luminance, green, red, blue; frames of other bits or size are dropped;
// missing channels come from the colour image. 8-bit: bytes of their
// frames (the luminance unused); float: luminance first, then each channel
// with a frame overwritten, levels from the frames. Null for no frame, a
// 16- or 32-bit integer reference (no colour type holds it), or no memory.
PixelBuffer* CombineLrgbBuffers(const LrgbFrames& frames);
