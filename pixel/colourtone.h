// Tone operations on float colour images: giving the B, G and R channels
// one common set of display levels without changing what any pixel shows,
// and deepening colour while keeping each pixel's channel sum. The display
// stretch itself (the tables the painters use) is in displaystretch.h.
#pragma once

#include "core/pixelbuffer.h"

// The normalised stretch curve of curve parameter s at x, and its inverse:
// exponential above 0.001, logarithmic below -0.001, straight between; odd
// for negative arguments, not clamped above 1.
double StretchCurveAt(double s, double x);
double InverseStretchCurveAt(double s, double y);

// Sets the luminance levels to the means of the B, G and R levels. When the
// three channels' levels differ, each gets the mean levels and, in a
// (4,-32) buffer, every B, G and R sample is remapped so that it displays
// through the mean levels as it did through its channel's own; other types
// keep their samples. The fourth word of a pixel is never touched. Sets the
// buffer's state to changed. Nothing for null. A channel whose own high
// level equals its low keeps its samples: they have no position to keep.
void BalanceColourLevels(PixelBuffer* buffer);

// Deepens the colour of every pixel of a (4,-32) buffer while keeping
// B + G + R: the channels are scaled by the largest, half the smaller of
// the other two ratios is taken off all three, and the result is scaled
// back to the old sum. A pixel whose channels sum to 0 or less is left as
// it is. Sets the buffer's state to changed; other types keep their samples.
void NormaliseChroma(PixelBuffer* buffer);
