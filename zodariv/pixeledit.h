// The pixel-level edits of the image processing dialog's Editor tab: set one
// pixel, flood a connected region within a tolerance band, replace every
// matching pixel, paint or restore along a mouse stroke, and the separable
// gradient of the Histogram tab. The dialog hands over what its controls
// hold in a PixelToolFields record; the tab's own logic is not here.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "render/pixelinvalidate.h"

struct EditingWindow;

// Mouse buttons in the flags the dialog passes.
constexpr int kPixelButtonLeft = 1;
constexpr int kPixelButtonRight = 2;

enum BrushShape { kBrushNone, kBrushRound, kBrushSquare };

// What the Editor or Mask tab's controls hold when an operation runs.
struct PixelToolFields {
    const char* cursorValue = nullptr;    // pixel value text under the cursor
    const char* captureLeft = nullptr;    // colour captured for the left button
    const char* captureRight = nullptr;   // colour captured for the right button
    bool hasPosition = false;             // the column and row fields are filled
    int column = 0, row = 0;              // pixel under the cursor, rows from the top
    double tolerance = 12;                // band half-width as typed
    int brushRadius = 0;                  // pixels, as typed (sign kept)
    BrushShape brush = kBrushRound;
    double feather = 100;                 // brush feathering as typed
};

// A pixel value text: the displayed colour RRGGBB (skipped), then the
// sample in hexadecimal, for float colour images the bit patterns of B, G, R
// and z. Fills words (four, unused ones 0) and answers 1, or 0 for an empty
// text (null, or starting with a blank or control character).
int ReadPixelValueText(const char* text, int channels, int bits, uint32_t words[4]);
// Writes the pixel value text of the pixel at (column, row) with the
// displayed colour given; answers its length. 0 and an empty text for a
// pixel outside the image or an unknown type.
int WritePixelValueText(char* out, const PixelBuffer* image, int column, int row, uint32_t displayRgb);

// The flood workers: fill the region connected to the seed (4-connected, or
// 8 with octo) whose samples lie in the band reference +- tolerance and
// differ from the new colour, widening the pixel rectangle over every pixel
// written. Nothing when the seed already holds the new colour.
void FloodPalette8(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                   int seedRow, PixelRange* range, int octo);
void FloodGray16(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                 int seedRow, PixelRange* range, int octo);
void FloodSignedGray16(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                       int seedRow, PixelRange* range, int octo);
void FloodGray32(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                 int seedRow, PixelRange* range, int octo);
void FloodFloatGray(PixelBuffer* image, double tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                    int seedRow, PixelRange* range, int octo);
void FloodRgb24(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                int seedRow, PixelRange* range, int octo);
void FloodFloatColour(PixelBuffer* image, double tolerance, const uint32_t reference[3], const uint32_t newColour[4],
                      int seedColumn, int seedRow, PixelRange* range, int octo);

// The Editor tab's operations on the item's current image. A refusal (no
// colour for the button, no position or one outside the image, a new colour
// equal to the reference) is an ErrorBeep; the changed area is repainted.
void SetIndividualPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                         PixelBuffer* image);
void FloodContiguousPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                           PixelBuffer* image, int octo);
void ReplaceMatchingPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                           PixelBuffer* image);
// stroke: the signed column step in the low 16 bits and the row step in the
// high 16 bits since the previous call; 0 for a click. The left button
// paints the left colour, any other state restores the undo copy.
void PaintPixelBrush(const PixelToolFields& fields, int buttons, int32_t stroke, EditingWindow* window, Cell* item,
                     PixelBuffer* image);

// Flags of FlattenImage.
constexpr int kFlattenBlue = 1;
constexpr int kFlattenGreen = 2;
constexpr int kFlattenRed = 4;
constexpr int kFlattenAdditive = 8;    // else proportional
constexpr int kFlattenQuadratic = 16;  // else cubic

// Adds b |v|^k - a |u|^k (u, v running -1 to 1 across and down) to the
// chosen channels of a float colour image; other types and null: nothing.
void FlattenImage(PixelBuffer* image, double a, double b, int flags);
