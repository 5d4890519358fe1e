// The Mask tab's operations on a PixelArray's selection mask (a float grey
// image of the current image's size, 0 not selected to 1 selected): the
// round and square brush, the connected scan and the matching scan within a
// tolerance band, growing and shrinking by one pixel, and inversion. Every
// change drops the feathered mask, which the next weighted operation
// rebuilds.
#pragma once

#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "render/pixelinvalidate.h"
#include "zodariv/pixeledit.h"

struct EditingWindow;

// The mask tolerance of a typed percentage: held to 0..1, non-numbers 0.
double MaskTolerance(double typedPercent);

// The mask flood workers: mark with 1.0 in the zeroed float grey scratch
// buffer every pixel of the image connected to the seed whose samples lie
// in the band that the tolerance t (0..1) gives around the reference (the
// sample words of a pixel value text), widening the pixel rectangle.
void MaskFloodPalette8(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                       int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodGray16(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                     int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodSignedGray16(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                           int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodGray32(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                     int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodFloatGray(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                        int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodRgb24(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                    int seedColumn, int seedRow, PixelRange* range, int octo);
void MaskFloodFloatColour(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                          int seedColumn, int seedRow, PixelRange* range, int octo);

// The left button selects (1.0), else the right button clears (0); neither
// writes nothing. Refusals (empty cursor value, no position) are ErrorBeeps.
void MaskContiguousPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item, int octo);
void MaskMatchingPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item);
void MaskBrush(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item);
// direction > 0 grows the selection by one pixel in all eight directions,
// < 0 shrinks it; nothing without a float grey selection mask.
void ExpandContractMask(EditingWindow* window, Cell* item, int direction);
// v := 1 - v over a float grey mask; anything else: nothing.
void InvertMask(PixelBuffer* mask);
