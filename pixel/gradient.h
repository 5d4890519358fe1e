// Whole-image measurements and corrections of float images for the astro
// side: the sky-brightness slope measured in the four corners and taken
// out, and the centre of the bright part of an image (the lunar disc).
#pragma once

#include "core/pixelbuffer.h"

// The grey value of a pixel: the sample of a (1,-32) buffer, the mean of B,
// G and R of a (4,-32) one; 0 outside the buffer or for other types.
double GreySampleAt(const PixelBuffer* buffer, int row, int column);

// Subtracts from a (1,-32) or (4,-32) image (B, G and R) the plane through
// its four corner levels: each the 10 % point of the grey values of a
// square box in that corner, side sqrt(0.0015 of the pixel count), clipped
// to the image. The plane is 0 at the centre. Levels and state stay. Other
// types, and images too small for a box, are left alone.
void RemoveGradient(PixelBuffer* buffer);

// Replaces every sample of a (1,-32) or (4,-32) image (B, G and R) by a
// smooth radially symmetric model of its background: the low end of the
// grey values on each circle about the centre, smoothed along the radius.
// A radius whose circle finds no pixel (beyond the image's short side)
// takes the value of the radius inside it. All four display triplets
// become (0, 0, the centre's level). Answers the buffer; other types are
// left alone.
PixelBuffer* RenderFlat(PixelBuffer* buffer);

// Marks the buffer as a profile view (state 254) and, for (4,-32), writes
// into each pixel's fourth word its display colour 0xRRGGBB and draws above
// every pixel a bar of its colour, dark at the pixel and full at the top,
// as high as the pixel's brightness times the height fraction times the
// image height. A fraction above 768 is refused (nothing changes); so is
// one that is not above 0.
void BuildProfileView(PixelBuffer* buffer, double heightFraction);

// Writes into the header's centroid (referenceX, referenceY: column and row
// from the left and top) the centre of the pixels of a (4,-32) image whose
// mean of B, G and R reaches 1.5 % of the way from the luminance low level
// to the high one; with a radius > 0 only inside the disc of that radius (plus
// radius div 300 + 1) about the centroid found before. 0 for both when no
// pixel is bright. Other types are left alone.
void FindBrightCentroid(PixelBuffer* buffer, int radius);
