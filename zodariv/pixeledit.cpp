// The Editor tab's pixel edits: one pixel, floods, matching pixels, brush
// strokes, and the Histogram tab's separable gradient.
#include "zodariv/pixeledit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "pixel/brushes.h"
#include "zodariv/floodregion.h"
#include "zodariv/sampleband.h"

namespace {

// Edits pixels in place from the tool's text fields and mouse position. ReadPixelValueText turns a
// colour field into sample words, a tolerance around a reference makes a SampleBand, and a flood
// or a full scan writes the new words to pixels inside that band while widening a PixelRange. The
// commands then mark the image changed and invalidate the touched area of the window; input they
// cannot use ends in a beep. Brush strokes go dab by dab through the brush routines instead, and
// FlattenImage works on the samples alone, without fields or window.
bool EmptyField(const char* text) { return !text || static_cast<unsigned char>(text[0]) <= ' '; }

bool Inside(const PixelBuffer* image, int column, int row) {
    return column >= 0 && row >= 0 && column < image->columns && row < image->rows;
}

// Does no range check, so column and row must have passed Inside or come from a loop over the
// image.
uint8_t* PixelAt(PixelBuffer* image, int column, int row) {
    return image->rowTable[row] + size_t(column) * size_t(PixelBytes(image->channels, image->bits));
}

double PixelSize(const PixelBuffer* image) { return image->resolution > 0 ? image->resolution : 0.01; }

// The colour field the buttons choose, or null.
const char* ButtonColour(const PixelToolFields& fields, int buttons) {
    // Any other button state gives null, which ReadPixelValueText treats as an empty field, so the
    // edit is refused.
    switch (buttons & 3) {
    case kPixelButtonLeft: return fields.captureLeft;
    case kPixelButtonRight: return fields.captureRight;
    default: return nullptr;
    }
}

// The flood of any type: the seed's region of pixels in the band that do not
// yet hold the new colour gets it.
// The flood of a one-sample integer image, comparing its native samples.
template <typename Sample>
void FloodGreySamples(PixelBuffer* image, const SampleBand& band, Sample newValue, int seedColumn, int seedRow,
                      PixelRange* range, bool octo) {
    // Doubles hold 32-bit integers exactly, and band limits outside the sample type's range do not
    // wrap in the comparison.
    const double low = band.low[0], high = band.high[0];
    FloodRegion(
        image->columns, image->rows, seedColumn, seedRow, octo, range,
        [&](int c, int r) {
            const Sample v = reinterpret_cast<const Sample*>(image->rowTable[r])[c];
            // Refusing newValue is what ends the walk, as FloodRegion needs a marked pixel to be
            // refused from then on. Pixels that had this value beforehand therefore act as a
            // border too.
            return v != newValue && double(v) >= low && double(v) <= high;
        },
        [&](int c, int r) { reinterpret_cast<Sample*>(image->rowTable[r])[c] = newValue; });
}

void FloodAnyType(PixelBuffer* image, const SampleBand& band, const uint32_t newColour[4], int seedColumn,
                  int seedRow, PixelRange* range, bool octo) {
    if (!image || !Inside(image, seedColumn, seedRow)) return;
    const int channels = image->channels, bits = image->bits;
    // FloodRegion marks its seed untested, so a seed that already holds the colour has to be
    // stopped here.
    if (PixelHoldsColour(channels, bits, PixelAt(image, seedColumn, seedRow), newColour, true)) return;
    // The key joins both parts of the type; bits may be negative, so one signed 16-bit sample
    // gives 100 - 16 = 84 and float colour 400 - 32 = 368.
    switch (channels * 100 + bits) {
    case 108: return FloodGreySamples(image, band, uint8_t(newColour[0]), seedColumn, seedRow, range, octo);
    case 116: return FloodGreySamples(image, band, uint16_t(newColour[0]), seedColumn, seedRow, range, octo);
    // The step through uint16_t keeps the low 16 bits before the sign is applied: the word FF9C is
    // 65436 and becomes -100.
    case 84: return FloodGreySamples(image, band, int16_t(uint16_t(newColour[0])), seedColumn, seedRow, range, octo);
    case 132: return FloodGreySamples(image, band, int32_t(newColour[0]), seedColumn, seedRow, range, octo);
    default: break;
    }
    // The remaining types, float grey and the four-channel ones, compare whole pixels through the
    // word helpers.
    FloodRegion(
        image->columns, image->rows, seedColumn, seedRow, octo, range,
        [&](int c, int r) {
            const uint8_t* p = PixelAt(image, c, r);
            return !PixelHoldsColour(channels, bits, p, newColour, false) && InSampleBand(band, p);
        },
        [&](int c, int r) { WritePixelWords(channels, bits, PixelAt(image, c, r), newColour); });
}

void FloodOneWord(PixelBuffer* image, int channels, int bits, double tolerance, uint32_t reference,
                  uint32_t newColour, int seedColumn, int seedRow, PixelRange* range, int octo) {
    // An image of another type is left untouched without notice, since the words would not fit its
    // samples.
    if (!image || image->channels != channels || image->bits != bits) return;
    const uint32_t ref[4] = {reference, 0, 0, 0}, colour[4] = {newColour, 0, 0, 0};
    const double width[3] = {tolerance, tolerance, tolerance};
    FloodAnyType(image, MakeSampleBand(channels, bits, ref, width), colour, seedColumn, seedRow, range, octo != 0);
}

// The band the tolerance field gives around the reference: integer types
// truncate it, float types take it as it is.
SampleBand ToleranceBand(const PixelBuffer* image, const uint32_t reference[4], double tolerance) {
    const double width[3] = {tolerance, tolerance, tolerance};
    return MakeSampleBand(image->channels, image->bits, reference, width);
}

}  // namespace

// Expects the layout that WritePixelValueText produces. The words are cleared first, so they are
// defined even when the field is empty and the answer is 0. For a 16-bit image "FF8000 1F40" skips
// the display colour and gives words[0] = 8000, the others 0.
int ReadPixelValueText(const char* text, int channels, int bits, uint32_t words[4]) {
    words[0] = words[1] = words[2] = words[3] = 0;
    if (EmptyField(text)) return 0;
    const char* cursor = text;
    // The value is dropped on purpose; the call is needed to move the cursor on to the sample
    // words.
    ReadHex(cursor);   // the displayed colour
    const int count = channels == 4 && bits == -32 ? 4 : 1;
    for (int k = 0; k < count; k++) words[k] = ReadHex(cursor);
    return 1;
}

int WritePixelValueText(char* out, const PixelBuffer* image, int column, int row, uint32_t displayRgb) {
    // An early return leaves an empty string and answers 0; otherwise the answer is the number of
    // characters written.
    out[0] = 0;
    if (!image || !Inside(image, column, row)) return 0;
    const int bytes = PixelBytes(image->channels, image->bits);
    if (bytes == 0) return 0;
    uint32_t w[4];
    ReadPixelWords(image->channels, image->bits, image->rowTable[row] + size_t(column) * size_t(bytes), w);
    const unsigned rgb = displayRgb & 0xFFFFFF;
    switch (image->channels * 100 + image->bits) {
    case 108: return std::sprintf(out, "%06X %02X", rgb, w[0] & 0xFF);
    case 116:
    // The mask removes sign extension, so a signed sample of -2 prints as FFFE and not as eight
    // digits.
    case 84: return std::sprintf(out, "%06X %04X", rgb, w[0] & 0xFFFF);
    // The longest form: 6 digits and four groups of 9 characters make 42, so out needs room for 43
    // with the terminator.
    case 368: return std::sprintf(out, "%06X %08X %08X %08X %08X", rgb, w[0], w[1], w[2], w[3]);
    default: return std::sprintf(out, "%06X %08X", rgb, w[0]);
    }
}

// This and the following typed floods fix the channels and bits and pass on to FloodOneWord, which
// checks them against the image.
void FloodPalette8(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                   int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 1, 8, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodGray16(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                 int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 1, 16, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodSignedGray16(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                       int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 1, -16, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodGray32(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                 int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 1, 32, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodFloatGray(PixelBuffer* image, double tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                    int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 1, -32, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodRgb24(PixelBuffer* image, int tolerance, uint32_t reference, uint32_t newColour, int seedColumn,
                int seedRow, PixelRange* range, int octo) {
    FloodOneWord(image, 4, 8, tolerance, reference, newColour, seedColumn, seedRow, range, octo);
}
void FloodFloatColour(PixelBuffer* image, double tolerance, const uint32_t reference[3], const uint32_t newColour[4],
                      int seedColumn, int seedRow, PixelRange* range, int octo) {
    // Colour needs three reference words, so this flood bypasses FloodOneWord and has to make the
    // type check itself.
    if (!image || image->channels != 4 || image->bits != -32) return;
    const uint32_t ref[4] = {reference[0], reference[1], reference[2], 0};
    FloodAnyType(image, ToleranceBand(image, ref, tolerance), newColour, seedColumn, seedRow, range, octo != 0);
}

void SetIndividualPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                         PixelBuffer* image) {
    const char* colourText = ButtonColour(fields, buttons);
    uint32_t colour[4];
    // The image test must stay first, because the later conditions read its type and size.
    if (!image || !ReadPixelValueText(colourText, image->channels, image->bits, colour) || !fields.hasPosition ||
        !Inside(image, fields.column, fields.row)) {
        ErrorBeep();
        return;
    }
    image->state = kBufferStateChanged;
    WritePixelWords(image->channels, image->bits, PixelAt(image, fields.column, fields.row), colour);
    if (!window) return;
    const double s = PixelSize(image), X = window->CursorPoint.x, Y = window->CursorPoint.y;
    // The repaint area is placed around the cursor's world position and spans 3 x 3 pixels. At
    // 0.01 per pixel and a cursor at 1, 1 it covers 0.99 to 1.02 in x and 0.98 to 1.01 in y.
    const Extents world{X - s, Y - 2 * s, X + 2 * s, Y + s};
    InvalidatePixelArrayClipped(window, item, &world);
}

void FloodContiguousPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                           PixelBuffer* image, int octo) {
    uint32_t colour[4], reference[4];
    if (!image || !ReadPixelValueText(ButtonColour(fields, buttons), image->channels, image->bits, colour)) {
        ErrorBeep();
        return;
    }
    image->state = kBufferStateChanged;
    // The reference comes from the displayed cursor value and not from the image; an empty field
    // leaves it at zero words.
    ReadPixelValueText(fields.cursorValue, image->channels, image->bits, reference);
    if (!fields.hasPosition || !Inside(image, fields.column, fields.row) ||
        SameColourWords(image->channels, image->bits, colour, reference, false) ||
        PixelBytes(image->channels, image->bits) == 0) {
        ErrorBeep();
        return;
    }
    // Starts as the seed pixel alone, since widening can only enlarge the range.
    PixelRange range{fields.column, fields.row, fields.column, fields.row};
    // Integer samples take whole steps, so a tolerance of 2.7 counts as 2; float samples use the
    // fraction.
    const double tolerance = image->bits == -32 ? fields.tolerance : std::trunc(fields.tolerance);
    FloodAnyType(image, ToleranceBand(image, reference, tolerance), colour, fields.column, fields.row, &range,
                 octo != 0);
    InvalidatePixelRect(window, item, &range);
}

void ReplaceMatchingPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item,
                           PixelBuffer* image) {
    uint32_t colour[4], reference[4];
    if (!image || !ReadPixelValueText(ButtonColour(fields, buttons), image->channels, image->bits, colour)) {
        ErrorBeep();
        return;
    }
    image->state = kBufferStateChanged;
    const int channels = image->channels, bits = image->bits;
    if (!fields.hasPosition || !Inside(image, fields.column, fields.row) || PixelBytes(channels, bits) == 0) {
        ErrorBeep();
        return;
    }
    // Unlike the contiguous flood, the reference is read from the image itself, so the position
    // must have been checked before this line.
    ReadPixelWords(channels, bits, PixelAt(image, fields.column, fields.row), reference);
    if (SameColourWords(channels, bits, colour, reference, true)) {
        ErrorBeep();
        return;
    }
    const SampleBand band = ToleranceBand(image, reference, bits == -32 ? fields.tolerance : std::trunc(fields.tolerance));
    PixelRange range{fields.column, fields.row, fields.column, fields.row};
    for (int r = 0; r < image->rows; r++)
        for (int c = 0; c < image->columns; c++) {
            uint8_t* p = PixelAt(image, c, r);
            // The scan visits a pixel once and tests it before writing, so replaced pixels cannot
            // affect later matches. Position plays no part: matches need not touch the chosen
            // pixel.
            if (!InSampleBand(band, p)) continue;
            WritePixelWords(channels, bits, p, colour);
            WidenPixelRange(&range, c, r);
        }
    InvalidatePixelRect(window, item, &range);
}

void PaintPixelBrush(const PixelToolFields& fields, int buttons, int32_t stroke, EditingWindow* window, Cell* item,
                     PixelBuffer* image) {
    if (!image) return;
    uint32_t colour[4] = {0, 0, 0, 0};
    // The left button alone paints; any other state restores, which needs no colour and so skips
    // the field check below.
    const bool painting = (buttons & 3) == kPixelButtonLeft;
    if (painting && !ReadPixelValueText(fields.captureLeft, image->channels, image->bits, colour)) {
        ErrorBeep();
        return;
    }
    if (!fields.hasPosition) {
        ErrorBeep();
        return;
    }
    image->state = kBufferStateChanged;
    const int r = std::abs(fields.brushRadius);
    // The sign carries the shape to the brush routines: negative for a square.
    const int radius = fields.brush == kBrushSquare ? -r : r;
    // The stroke packs two signed 16-bit distances, x in the low half and y in the high half:
    // FFFD0005 is 5 across and -3 down.
    const int dx0 = int16_t(stroke & 0xFFFF), dy0 = int16_t((uint32_t(stroke) >> 16) & 0xFFFF);
    // Shortening each distance by one towards zero leaves out the point where the stroke began.
    // The 5 and -3 above become 4 and -2.
    const int dx = dx0 > 0 ? dx0 - 1 : dx0 < 0 ? dx0 + 1 : 0;
    const int dy = dy0 > 0 ? dy0 - 1 : dy0 < 0 ? dy0 + 1 : 0;
    const int x0 = fields.column - dx, y0 = fields.row - dy;
    const int n = std::max(std::abs(dx), std::abs(dy));
    // Steps along the longer axis, so the dabs leave no gaps. Ending at column 20, row 10 with 4
    // and -2, the centres are 16,12 then 17,12 then 18,11 then 19,11 then 20,10.
    for (int k = 0; k <= n; k++) {
        // With n at 0 there is one dab at the position itself, and the test avoids a division by
        // zero.
        const int c = n == 0 ? fields.column : x0 + dx * k / n;   // C++ division truncates toward zero
        const int row = n == 0 ? fields.row : y0 + dy * k / n;
        if (painting) PaintBrushDab(item, colour, c, row, radius, fields.feather);
        else RestoreBrushDabAtPixel(item, c, row, radius, fields.feather);
    }
    if (!window) return;
    // One pixel more than the radius on each side. The cursor marks the end of the stroke, so the
    // box is then extended back to its start; rows count against world y, hence a positive dy
    // raises maxY.
    const double s = PixelSize(image), h = (r + 1) * s, X = window->CursorPoint.x, Y = window->CursorPoint.y;
    Extents world{X - h, Y - h, X + h, Y + h};
    if (dx > 0) world.minX -= dx * s;
    if (dx < 0) world.maxX += -dx * s;
    if (dy < 0) world.minY -= -dy * s;
    if (dy > 0) world.maxY += dy * s;
    InvalidatePixelArrayClipped(window, item, &world);
}

// Changes the chosen channels by g = b|v|^k - a|u|^k, with u and v the position relative to the
// centre. Images other than float colour are left alone.
void FlattenImage(PixelBuffer* image, double a, double b, int flags) {
    if (!image || image->channels != 4 || image->bits != -32) return;
    const int W = image->columns, H = image->rows;
    const double k = flags & kFlattenQuadratic ? 2 : 3;
    for (int i = 0; i < H; i++) {
        // Runs from -1 at row 0 through 0 at the middle to just below 1: with 1000 rows, row 999
        // gives 0.998.
        const double v = double(2 * i - H) / H;
        const double bv = b * std::fabs(std::pow(v, k));
        float* row = reinterpret_cast<float*>(image->rowTable[i]);
        for (int j = 0; j < W; j++) {
            const double u = double(2 * j - W) / W;
            // The absolute value keeps the cubic form symmetric, as an odd power of a negative u
            // would change sign.
            const double g = bv - a * std::fabs(std::pow(u, k));
            for (int ch = 0; ch < 3; ch++) {
                // Bits 0 to 2 of flags select the floats 0 to 2 of a pixel; the fourth is not
                // touched.
                if (!(flags & (1 << ch))) continue;
                float& c = row[4 * j + ch];
                // With a = 0.1, b = 0, the quadratic form and u = -0.5, g is -0.025: a sample of
                // 200 becomes 199.975 when additive and 195 when proportional.
                c = flags & kFlattenAdditive ? float(c + g) : float(c + g * c);
            }
        }
    }
    image->state = kBufferStateChanged;
}
