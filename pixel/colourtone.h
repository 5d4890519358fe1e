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

// Bakes the luminance curve into the samples: balances the B, G and R
// levels first when they differ, then, unless the luminance curve is
// straight, maps every B, G and R sample of a (4,-32) buffer through it
// (relative to the luminance low and high levels) and sets all four curve
// parameters to 0, so the image displays as before through a straight
// curve. Equal low and high levels leave the samples alone. Sets the
// buffer's state to changed; nothing for null.
void ApplyDisplayCurve(PixelBuffer* buffer);

// Deepens the colour of every pixel of a (4,-32) buffer while keeping
// B + G + R: the channels are scaled by the largest, half the smaller of
// the other two ratios is taken off all three, and the result is scaled
// back to the old sum. A pixel whose channels sum to 0 or less is left as
// it is. Sets the buffer's state to changed; other types keep their samples.
void NormaliseChroma(PixelBuffer* buffer);

// Hue (a fraction of a turn, 0 to below 1), saturation and value of a
// colour; the maximum is looked for in the order r, g, b. A null result
// place is skipped.
void RgbToHsv(double r, double g, double b, double* h, double* s, double* v);
// The colour of a hue, saturation and value, weighting the channels by the
// hue's thirds of a turn. A null result place is skipped.
void HsvToRgb(double h, double s, double v, double* r, double* g, double* b);
