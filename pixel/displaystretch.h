// Display stretch: the table that turns a position between an image's low
// and high display level into a display byte, along a curve chosen by one
// parameter, and the one shared table with the parameter it was built for.
// The pixel-array painters and the image writers are its users.
#pragma once

#include <cstdint>

#include "core/pixelbuffer.h"

// The shared table of 65,536 display bytes, and the curve parameter it was
// last built for. The key starts at the smallest positive normal double, so
// the first user builds the table for its own parameter; the start-up of
// the raster primitives builds the linear table without setting the key.
// Users draw on the user-interface thread or under the ScreenLock.
extern uint8_t StretchTable[65536];
extern double StretchTableKey;

// Fills the 65,536 bytes of a table for the curve parameter s: below
// -0.001 a concave (logarithmic) curve that brightens the middle levels,
// above 0.001 a convex (exponential) one that darkens them, else the linear
// table (entry i >> 8). The curves end at 254, the linear table at 255.
void BuildStretchTable(uint8_t* table, double s);

// The same curve as 16,385 floats from 0 to 1 over positions 0 to 16,384
// (t = i / 16384), without the table's truncation.
void BuildStretchCurve(float* values, double s);

// The region weights of the dim (mode 1), medium (2) and bright (3) filters
// over 16,384 brightness steps: each flank two quadratic halves meeting at
// 0.5. A negative mode gives 1 minus the curve of its positive mode; any
// other mode gives 1 everywhere.
void BuildFeatherCurve(int mode, float* values);

// Sets the low and high levels of the B, G, R and luminance triplets of a
// float colour (4,-32) image from its histograms: mode 0 cuts 1/1000 of the
// samples at each end; mode 1 (and any negative mode) cuts 1/50 at the
// bottom, moves the low level up to the histogram's peak and cuts 1/3000 at
// the top; mode 2 and above put the low level at the 90 % point. High stays
// at least 16 above low. Other pixel types and the curves are left alone.
void ComputeDisplayLevels(PixelBuffer* buffer, int mode);

// Sets the low and high levels of all four triples of a float image, grey
// (1,-32) or colour (4,-32, its B, G and R samples), to the least and the
// greatest of its finite samples, for an image whose file gives no levels:
// NaN and infinite samples, which mark blank pixels in astronomical images,
// are left out. A flat image gets high = low + 1. Answers 0, changing
// nothing, for another pixel type or when no sample is finite.
int FitFloatDisplayLevels(PixelBuffer* buffer);
