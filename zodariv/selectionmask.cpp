// The selection mask operations of the Mask tab.
#include "zodariv/selectionmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/sound.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "zodariv/floodregion.h"
#include "zodariv/sampleband.h"

namespace {

// The row comes from the row table and the column counts whole floats, so this fits a one-channel
// float buffer only. Neither index is checked; callers hold them inside the mask.
float& MaskSample(PixelBuffer* mask, int column, int row) {
    return reinterpret_cast<float*>(mask->rowTable[row])[column];
}

// The column is scaled by the byte size of the image's own pixel type, which lets the scans below
// serve all types with one loop.
const uint8_t* PixelAt(const PixelBuffer* image, int column, int row) {
    return image->rowTable[row] + size_t(column) * size_t(PixelBytes(image->channels, image->bits));
}

// The band half-widths that the tolerance t gives on this image: a share of
// 256 for the 8-bit types, of the display levels' span for the others.
SampleBand MaskBand(const PixelBuffer* image, double t, const uint32_t reference[4]) {
    // At t = 0.1 an 8-bit image gets trunc(25.6) = 25 either side of the reference. A 16-bit image
    // with levels 100 to 1105 gets 100.5, which MakeSampleBand cuts to 100. Grey types use only
    // the first width, though all three are filled.
    double width[3] = {0, 0, 0};
    const DisplayLevels& lum = image->levels[kLevelsLuminance];
    for (int k = 0; k < 3; k++) {
        if (image->bits == 8) width[k] = std::trunc(t * 256);
        else if (image->channels == 4) width[k] = t * (double(image->levels[kLevelsBlue + k].high) - image->levels[kLevelsBlue + k].low);
        else width[k] = t * (double(lum.high) - lum.low);
    }
    return MakeSampleBand(image->channels, image->bits, reference, width);
}

void MaskFloodAny(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                  int seedColumn, int seedRow, PixelRange* range, int octo, int channels, int bits) {
    // The flood addresses image and scratch with the same column and row, so both sizes must
    // agree. On a mismatch the scratch buffer and the range stay as they were.
    if (!image || !scratch || image->channels != channels || image->bits != bits || scratch->channels != 1 ||
        scratch->bits != -32 || scratch->columns != image->columns || scratch->rows != image->rows)
        return;
    const SampleBand band = MaskBand(image, t, reference);
    // The scratch buffer doubles as the record of visited pixels: the image does not change during
    // the flood, so a filled pixel would still lie in the band, and only its mark of 1 keeps it
    // from being taken again.
    FloodRegion(
        image->columns, image->rows, seedColumn, seedRow, octo != 0, range,
        [&](int c, int r) { return MaskSample(scratch, c, r) == 0 && InSampleBand(band, PixelAt(image, c, r)); },
        [&](int c, int r) { MaskSample(scratch, c, r) = 1.0f; });
}

// The value a button writes into the mask, or -1 for none.
float ButtonMaskValue(int buttons) {
    // Left is tested first, so with both buttons down the pixels are selected.
    if (buttons & kPixelButtonLeft) return 1.0f;
    if (buttons & kPixelButtonRight) return 0.0f;
    return -1.0f;
}

void WidenBy(PixelRange* range, int n) {
    // The result is not held to the image: a range starting at column 0 widened by 2 starts at -2.
    range->firstColumn -= n, range->firstRow -= n, range->lastColumn += n, range->lastRow += n;
}

}  // namespace

double MaskTolerance(double typedPercent) {
    const double t = typedPercent / 100;
    // Written as a negation so that NaN, which fails every comparison, also ends as 0. A typed
    // 12.5 gives 0.125 and 150 is held to 1.
    if (!(t > 0)) return 0;
    return t > 1 ? 1 : t;
}

// The typed workers differ only in the channels and bits they insist on; an image of another type
// is left without any marks.
void MaskFloodPalette8(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                       int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 1, 8);
}
void MaskFloodGray16(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                     int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 1, 16);
}
void MaskFloodSignedGray16(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                           int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 1, -16);
}
void MaskFloodGray32(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                     int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 1, 32);
}
void MaskFloodFloatGray(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                        int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 1, -32);
}
void MaskFloodRgb24(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                    int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 4, 8);
}
void MaskFloodFloatColour(const PixelBuffer* image, PixelBuffer* scratch, double t, const uint32_t reference[4],
                          int seedColumn, int seedRow, PixelRange* range, int octo) {
    MaskFloodAny(image, scratch, t, reference, seedColumn, seedRow, range, octo, 4, -32);
}

// Takes the reference from the cursor value text, floods a scratch buffer from the position, then
// carries the marks over to the mask. Flooding the mask itself would not work, because pixels
// selected earlier would count as visited and block the way.
void MaskContiguousPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item, int octo) {
    PixelBuffer* image = GetCurrentImage(item);
    if (!image) return;
    uint32_t reference[4];
    if (!ReadPixelValueText(fields.cursorValue, image->channels, image->bits, reference) || !fields.hasPosition) {
        ErrorBeep();
        return;
    }
    PixelBuffer* scratch = NewPixelBuffer(image->columns, image->rows, 1, -32);
    if (!scratch) {
        ErrorBeep();
        return;
    }
    // Starts as the seed pixel alone and is widened by the flood, so even a flood that marks
    // nothing leaves a valid rectangle to redraw.
    PixelRange range{fields.column, fields.row, fields.column, fields.row};
    MaskFloodAny(image, scratch, MaskTolerance(fields.tolerance), reference, fields.column, fields.row, &range, octo,
                 image->channels, image->bits);
    // Dropped whether or not a pixel is written below; it was derived from the mask as it stood
    // before.
    FeatherMaskSlot(item, kSlotDelete);
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotOwnOrNew);
    const float value = ButtonMaskValue(buttons);
    // Only marked pixels are written, so repeated clicks add to or take from the existing
    // selection. A value of -1 or a mask of another size writes nothing, but the scratch buffer is
    // still freed.
    if (mask && value >= 0 && mask->columns == scratch->columns && mask->rows == scratch->rows)
        for (int r = 0; r < scratch->rows; r++)
            for (int c = 0; c < scratch->columns; c++)
                if (MaskSample(scratch, c, r) != 0) MaskSample(mask, c, r) = value;
    FreePixelBuffer(scratch);
    WidenBy(&range, 2);
    InvalidatePixelRect(window, item, &range);
}

// Scans the whole image instead of following connections, so separate areas of a similar colour
// are taken together. No scratch buffer is needed, since the test reads the image and not the
// mask.
void MaskMatchingPixels(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item) {
    PixelBuffer* image = GetCurrentImage(item);
    if (!image) return;
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotOwnOrNew);
    uint32_t unused[4];
    // The text only has to be readable here; its words are not used. The position is checked
    // against the image because the reference is read from that pixel next.
    if (!ReadPixelValueText(fields.cursorValue, image->channels, image->bits, unused) || !fields.hasPosition ||
        fields.column < 0 || fields.row < 0 || fields.column >= image->columns || fields.row >= image->rows) {
        ErrorBeep();
        return;
    }
    if (!mask || mask->columns != image->columns || mask->rows != image->rows) return;
    uint32_t reference[4];
    // With the reference taken from the image, the pixel at the position matches itself even at
    // tolerance 0, unless it holds NaN.
    ReadPixelWords(image->channels, image->bits, PixelAt(image, fields.column, fields.row), reference);
    const SampleBand band = MaskBand(image, MaskTolerance(fields.tolerance), reference);
    const float value = ButtonMaskValue(buttons);
    PixelRange range{fields.column, fields.row, fields.column, fields.row};
    if (value >= 0)
        for (int r = 0; r < image->rows; r++)
            for (int c = 0; c < image->columns; c++)
                if (InSampleBand(band, PixelAt(image, c, r))) {
                    MaskSample(mask, c, r) = value;
                    // Grows the rectangle to enclose all matches, however scattered, starting from
                    // the position.
                    WidenPixelRange(&range, c, r);
                }
    FeatherMaskSlot(item, kSlotDelete);
    WidenBy(&range, 2);
    InvalidatePixelRect(window, item, &range);
}

void MaskBrush(const PixelToolFields& fields, int buttons, EditingWindow* window, Cell* item) {
    PixelBuffer* mask = SelectionMaskSlot(item, kSlotOwnOrNew);
    if (!mask) return;
    if (!fields.hasPosition) {
        ErrorBeep();
        return;
    }
    // Leaves before the feathered mask is dropped, as nothing changes without a brush.
    if (fields.brush == kBrushNone) return;
    const int x = fields.column, y = fields.row, r = fields.brushRadius;
    const float value = ButtonMaskValue(buttons);
    if (value >= 0)
        for (int i = -r; i <= r; i++)
            for (int c = -r; c <= r; c++) {
                // Parts of the brush beyond the edge are skipped one pixel at a time, so painting
                // at a border or corner works.
                if (x + c < 0 || y + i < 0 || x + c >= mask->columns || y + i >= mask->rows) continue;
                // The extra 1 rounds the shape out. With r = 2 the limit is 5, so offset (2,1) is
                // painted and (2,2), at 8, is not. With r = 1 the corners reach exactly 2 and
                // stay, giving a full 3 by 3 square.
                if (fields.brush == kBrushRound && r * r + 1 < c * c + i * i) continue;
                MaskSample(mask, x + c, y + i) = value;
            }
    FeatherMaskSlot(item, kSlotDelete);
    const PixelRange range{x - r - 2, y - r - 2, x + r + 2, y + r + 2};
    InvalidatePixelRect(window, item, &range);
}

void ExpandContractMask(EditingWindow* window, Cell* item, int direction) {
    if (!window || !item) return;
    PixelBuffer* mask = GetSelectionMask(item);
    if (!mask || mask->channels != 1 || mask->bits != -32) return;
    // Sources are read from this copy while the mask is written. Reading the mask itself would let
    // pixels set a moment ago act as sources, and the change would run on across the image in scan
    // order.
    PixelBuffer* copy = NewPixelBuffer(mask->columns, mask->rows, 1, -32);
    if (!copy) return;
    for (int r = 0; r < mask->rows; r++) std::memcpy(copy->rowTable[r], mask->rowTable[r], size_t(mask->rowBytes));
    if (direction != 0) {
        const float set = direction > 0 ? 1.0f : 0.0f;
        for (int r = 0; r < mask->rows; r++)
            for (int c = 0; c < mask->columns; c++) {
                // Growing spreads 1 from the selected pixels, shrinking spreads 0 from the
                // unselected ones. Any value other than 0 counts as selected, so a 0.5 pixel also
                // turns its neighbours to 1.
                if ((MaskSample(copy, c, r) != 0) != (direction > 0)) continue;
                for (int i = -1; i <= 1; i++)
                    for (int j = -1; j <= 1; j++) {
                        // Positions outside the mask are neither written nor taken as unselected,
                        // so a selection touching the border does not shrink away from it.
                        if ((i == 0 && j == 0) || c + j < 0 || r + i < 0 || c + j >= mask->columns ||
                            r + i >= mask->rows)
                            continue;
                        MaskSample(mask, c + j, r + i) = set;
                    }
            }
    }
    FeatherMaskSlot(item, kSlotDelete);
    FreePixelBuffer(copy);
    InvalidatePixelArray(window, item);
}

void InvertMask(PixelBuffer* mask) {
    if (!mask || mask->channels != 1 || mask->bits != -32) return;
    // Partial selection stays partial: 0.25 becomes 0.75. Only the buffer is at hand here, so the
    // feathered mask and the redraw are left to the caller.
    for (int r = 0; r < mask->rows; r++)
        for (int c = 0; c < mask->columns; c++) MaskSample(mask, c, r) = 1.0f - MaskSample(mask, c, r);
}
