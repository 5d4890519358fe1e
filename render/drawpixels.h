// Pixel-array painting: a PixelBuffer of any of the seven pixel types shown at
// any zoom, into the back buffer (screen) or into a Canvas (printing and
// image export). One dispatcher per target cuts the image to the clip and
// hands the visible block to the painter of the buffer's pixel type and
// state; every painter samples by nearest neighbour with a 32.32 fixed-point
// column walk, frames each image pixel in black once a cell is wider than 16
// screen pixels and writes its value into it once wider than 50. Selection
// masks are shown as an animated outline or a dot screen. Decoding items and
// the repaint's walk over a document are not here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cell.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "render/raster.h"

// The three display-stretch tables of the float colour painter, one per
// channel, with the curve parameter each was built for (the smallest
// positive double until the first float colour painting builds them). The
// grey painters use StretchTable of pixel/displaystretch.h. Like it they are
// used under the ScreenLock or on the user-interface thread.
extern uint8_t RedStretchTable[65536];
extern uint8_t GreenStretchTable[65536];
extern uint8_t BlueStretchTable[65536];
extern double RedStretchKey;
extern double GreenStretchKey;
extern double BlueStretchKey;

// Cells wider than this many screen pixels get black separator lines, wider
// than the second their value written into them.
constexpr double kSeparatorCellPixels = 16.0;
constexpr double kLabelCellPixels = 50.0;

// The block a screen painter fills: screen columns x0 .. x0 + columns - 1 and
// rows y0 .. y0 + rows - 1 (inside the ClipRect and the back buffer), inv
// image pixels per screen pixel, the image's left edge at screen x L and its
// top edge at screen y T, W x H image pixels (never more than the buffer has).
struct PixelBlock {
    int32_t x0, y0;
    int32_t columns, rows;
    double inv;
    double L, T;
    int32_t W, H;
};

// ---- Item entries (screen)

// Draws the item's current image and then its one-channel selection mask in
// every visible rectangle of the output that meets the image. 0 when the
// image lies outside the output's client rectangle (or the view cannot map
// it: no zoom, values that are not finite), else 1.
int DrawPixelArrayItem(EditingWindow* window, const PixelArrayData* data);

// Decodes the PixelArray item and draws only its selection mask (the pixel
// editor's outline animation, inside an output bracket). 0 when the item
// has no selection mask or lies outside the client rectangle, else 1.
int DrawPixelArrayPreview(EditingWindow* window, Cell* item);

// ---- Screen dispatcher: paints the part of the image inside the clip
// rectangle (inclusive screen pixels, cut further to the ClipRect and the
// back buffer) with cell size c screen pixels per image pixel, the image's
// left edge at L and top edge at T. 0 when the image misses the clip, there
// is no buffer, the caller does not hold the ScreenLock or the geometry is
// not finite; else 1, also for a pixel type without a painter.
int RenderPixelArray(EditingWindow* window, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                     int32_t clipBottom, double c, double L, double T, int32_t W, int32_t H,
                     PixelBuffer* buffer);

// ---- Screen painters, one per pixel type and state. Each answers 1.
int PaintGrey16(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintSignedGrey16(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintGrey32(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintFloatGrey(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintMaskOutline(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintPaletteImage(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintByteMaskOutline(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintByteMaskDots(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintColour24(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintFloatColour(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);
int PaintDisplayWords(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer);

// ---- Value labels in the cell of image pixel (column, row), drawn with the
// stroke font within the ClipRect, centred on the cell.

// The text of a value label: 0 decimals from 10000 up, 1 from 1000 up, else
// 2, trailing zeros and a bare point dropped. Answers its length.
int FormatPixelValue(char* text, size_t size, double value);

// The value with 0 decimals from 10000 up, 1 from 1000 up, else 2, trailing
// zeros dropped; green.
int DrawPixelValueLabel(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                        double value);
// Red, green and blue values on three lines in their colours, each darkened
// where the pixel shows mostly that colour (its display byte 128 or more,
// the other two 127 or less).
int DrawPixelRgbLabels(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                       float red, float green, float blue, uint8_t redByte, uint8_t greenByte, uint8_t blueByte);
// The three bytes of a 0xRRGGBB colour: as decimal values, or as two
// hexadecimal digits each when the setting "Pix RGB Hex" does not begin with
// "N" (it is "No" when missing).
int DrawPixelColourLabels(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                          uint32_t colour);

// ---- Canvas dispatcher: the image with its first pixel's centre at column
// Lc and its bottom pixel's centre at row Bc (Canvas rows count upwards), c
// Canvas pixels per image pixel, within the clip rectangle (inclusive,
// further cut to the Canvas). 0 when the image misses the clip or the
// geometry is not finite; 1 otherwise, without painting for a missing
// buffer.
int BlitPixelArray(Canvas* canvas, int32_t clipLeft, int32_t clipBottom, int32_t clipRight, int32_t clipTop,
                   double c, double Lc, double Bc, int32_t W, int32_t H, PixelBuffer* buffer);

// The Canvas block: columns x0 .. x0 + columns - 1 and rows y0 (bottom) ..
// y0 + rows - 1, inv image pixels per Canvas pixel, first pixel centre at
// column Lc, top pixel centre at row Tc.
struct CanvasBlock {
    int32_t x0, y0;
    int32_t columns, rows;
    double inv;
    double Lc, Tc;
    int32_t W, H;
};

// ---- Canvas painters. Each answers 1.
int BlitGrey16(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitSignedGrey16(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitGrey32(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitFloatGrey(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitPalette(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitColour24(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitFloatColour(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
int BlitDisplayWords(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer);
