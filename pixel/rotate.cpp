// Turning and mirroring a PixelArray's current image. Every turn builds a new
// PixelBuffer and swaps it into the item's current-image slot, so a failure
// to get memory leaves the item exactly as it was. A marked PixelArray (a tag
// byte other than 7) is refused: its buffers may be shared with a working
// copy on the cursor, and replacing them would free what the copy still uses.
#include "pixel/rotate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "pixel/registration.h"

namespace {

constexpr double kTurnTolerance = 1e-6;

// The current-image slot of an unmarked PixelArray that holds a buffer.
Cell* TurnableSlot(Cell* item) {
    if (!item || item->tag != kItemPixelArray) return nullptr;
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    return slot && slot->b.ptr ? slot : nullptr;
}

PixelBuffer* SlotBuffer(const Cell* slot) { return static_cast<PixelBuffer*>(slot->b.ptr); }

uint8_t* PixelAt(const PixelBuffer* buffer, int row, int column, int pixelBytes) {
    return buffer->rowTable[row] + size_t(column) * size_t(pixelBytes);
}

// One placement of an AnchorCode turned end for end: left and right (or
// bottom and top) exchange, centre stays. The offset and base placements
// (3) place a PixelArray like the centre and stay as they are.
int ReversePlacement(int p) { return p == 3 ? 3 : 2 - p; }

// The AnchorCode naming the same point of the image after the turn.
uint8_t TurnAnchor(uint8_t anchor, int quarters) {
    int h = anchor & 3;
    int v = (anchor >> 2) & 3;
    int nh = h, nv = v;
    switch (quarters) {
    case 1:   // counter-clockwise: the bottom edge becomes the right edge
        nh = ReversePlacement(v);
        nv = h;
        break;
    case 2:   // half turn
        nh = ReversePlacement(h);
        nv = ReversePlacement(v);
        break;
    case 3:   // clockwise: the left edge becomes the top edge
        nh = v;
        nv = ReversePlacement(h);
        break;
    }
    return uint8_t((anchor & 0xF0) | nh | (nv << 2));
}

// Puts the new buffer into the slot and lets the old one go.
void ReplaceSlotBuffer(Cell* slot, PixelBuffer* turned, uint8_t anchor, int flags) {
    PixelBuffer* old = SlotBuffer(slot);
    CopyPixelHeader(turned, old);
    turned->anchorCode = anchor;
    turned->state = kBufferStateChanged;
    slot->subType = anchor;
    slot->b = WordOfPtr(turned);
    SetSlotSize(slot, turned->columns, turned->rows);
    if (!(flags & kTurnKeepOldBuffer)) FreePixelBuffer(old);
}

// A new buffer holding the image turned by quarter turns counter-clockwise
// (1, 2 or 3) with the old one's header; null when there is no memory.
PixelBuffer* TurnedCopy(const PixelBuffer* old, int quarters) {
    int rows = old->rows, columns = old->columns;
    bool across = quarters != 2;
    PixelBuffer* turned = NewPixelBuffer(across ? rows : columns, across ? columns : rows,
                                         old->channels, old->bits);
    if (!turned) return nullptr;
    int pixelBytes = PixelBytes(old->channels, old->bits);
    for (int r = 0; r < turned->rows; r++) {
        for (int c = 0; c < turned->columns; c++) {
            int sr, sc;   // the source pixel, rows counted from the top
            switch (quarters) {
            case 1: sr = c; sc = columns - 1 - r; break;
            case 2: sr = rows - 1 - r; sc = columns - 1 - c; break;
            default: sr = rows - 1 - c; sc = r; break;
            }
            std::memcpy(PixelAt(turned, r, c, pixelBytes), PixelAt(old, sr, sc, pixelBytes), size_t(pixelBytes));
        }
    }
    CopyPixelHeader(turned, old);
    return turned;
}

// Quarter turns counter-clockwise: 1, 2 or 3.
int TurnQuarters(Cell* item, int quarters, int flags) {
    Cell* slot = TurnableSlot(item);
    if (!slot) return 0;
    PixelBuffer* turned = TurnedCopy(SlotBuffer(slot), quarters);
    if (!turned) return 0;
    uint8_t anchor = slot->subType;
    if (flags & kTurnAnchorWithImage) anchor = TurnAnchor(anchor, quarters);
    ReplaceSlotBuffer(slot, turned, anchor, flags);
    return 1;
}

}  // namespace

PixelBuffer* GetCurrentImage(Cell* item) {
    if (!item) return nullptr;
    uint8_t kind = item->tag & kItemKindMask;
    if (kind != kItemPixelArray && kind != kItemPackedPicture) return nullptr;
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    return slot ? SlotBuffer(slot) : nullptr;
}

void MirrorBufferOnX(PixelBuffer* buffer) {
    if (!buffer) return;
    int pixelBytes = PixelBytes(buffer->channels, buffer->bits);
    for (int r = 0; r < buffer->rows; r++) {
        for (int left = 0, right = buffer->columns - 1; left < right; left++, right--) {
            uint8_t* a = PixelAt(buffer, r, left, pixelBytes);
            uint8_t* b = PixelAt(buffer, r, right, pixelBytes);
            std::swap_ranges(a, a + pixelBytes, b);
        }
    }
}

void MirrorBufferOnY(PixelBuffer* buffer) {
    if (!buffer) return;
    // The row table belongs to the buffer's block layout, so the rows'
    // contents are exchanged, not their pointers.
    for (int top = 0, bottom = buffer->rows - 1; top < bottom; top++, bottom--)
        std::swap_ranges(buffer->rowTable[top], buffer->rowTable[top] + buffer->rowBytes, buffer->rowTable[bottom]);
}

void RotateBuffer180(PixelBuffer* buffer) {
    MirrorBufferOnX(buffer);
    MirrorBufferOnY(buffer);
}

PixelBuffer* RotateBufferCcw(PixelBuffer* buffer) {
    PixelBuffer* turned = TurnedCopy(buffer, 1);
    if (turned) FreePixelBuffer(buffer);
    return turned;
}

PixelBuffer* RotateBufferCw(PixelBuffer* buffer) {
    PixelBuffer* turned = TurnedCopy(buffer, 3);
    if (turned) FreePixelBuffer(buffer);
    return turned;
}

int MirrorPixelArrayOnX(Cell* item) {
    Cell* slot = TurnableSlot(item);
    if (!slot) return 0;
    PixelBuffer* buffer = SlotBuffer(slot);
    buffer->state = kBufferStateChanged;
    MirrorBufferOnX(buffer);
    return 1;
}

int MirrorPixelArrayOnY(Cell* item) {
    Cell* slot = TurnableSlot(item);
    if (!slot) return 0;
    PixelBuffer* buffer = SlotBuffer(slot);
    buffer->state = kBufferStateChanged;
    MirrorBufferOnY(buffer);
    return 1;
}

int RotatePixelArrayCcw(Cell* item, int flags) { return TurnQuarters(item, 1, flags); }
int RotatePixelArray180(Cell* item, int flags) { return TurnQuarters(item, 2, flags); }
int RotatePixelArrayCw(Cell* item, int flags) { return TurnQuarters(item, 3, flags); }

int TurnPixelArrayByAngle(Cell* item, double turns, int flags) {
    Cell* slot = TurnableSlot(item);
    if (!slot || !std::isfinite(turns)) return 0;
    PixelBuffer* old = SlotBuffer(slot);
    Cell* xCell = FindSubCell(item, kPixX);
    Cell* yCell = FindSubCell(item, kPixY);
    Cell* rCell = FindSubCell(item, kPixResolution);
    const double x = xCell ? CellDouble(xCell) : 0.0, y = yCell ? CellDouble(yCell) : 0.0;
    double r = rCell ? CellDouble(rCell) : 0.0;
    if (!(r > 0.0) || !std::isfinite(r)) r = 0.01;
    const int columns = SlotColumns(slot), rows = SlotRows(slot);
    const double width = old->columns * r;
    // The resampling reads the pixel pitch from the image, as the decoder
    // leaves it.
    old->resolution = r;

    // Two pairs about the insertion point: the point itself stays, and the
    // point a width to its right comes from where the turn carries it.
    double s, c;
    TurnSinCos(&s, &c, turns);
    Cell pairs{};
    WarpTransform t;
    if (!AddReferencePointPair(&pairs, x, y, x, y) ||
        !AddReferencePointPair(&pairs, x + width, y, x + width * c, y + width * s)) {
        FreeChain(pairs.link);
        return 0;
    }
    FitSimilarity(&t, pairs.link);
    FreeChain(pairs.link);

    // The source rectangle runs between the centres of the corner pixels,
    // placed by the AnchorCode as the decoder places them.
    uint8_t anchor = slot->subType;
    double x0 = (anchor & kAnchorCentreX) ? x - columns * r / 2 : (anchor & kAnchorRight) ? x - columns * r : x;
    double y0 = (anchor & kAnchorCentreY) ? y - rows * r / 2 : (anchor & kAnchorTop) ? y - rows * r : y;
    const Extents source{x0, y0, x0 + (old->columns - 1) * r, y0 + (old->rows - 1) * r};
    Extents target;
    if (!WarpedBounds(&target, source, t)) return 0;
    PixelBuffer* previous = WarpPixelArraySimple(target, source, t, item);
    if (!previous) return 0;
    if (!(flags & kTurnKeepOldBuffer)) FreePixelBuffer(previous);
    return 1;
}

int ApplyPixelArrayRotation(Cell* item, int flags) {
    if (!item || item->tag != kItemPixelArray) return 0;
    // The decoder reads the last code-10 cell before the name; that is the
    // one cleared here, so a decode after this call sees no rotation.
    Cell* pending = nullptr;
    for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link)
        if (sub->tag == kPixTransform) pending = sub;
    if (!pending) return 0;
    double rotation = CellDouble(pending);
    pending->a = WordOfInt(0);
    pending->b = WordOfInt(0);
    if (!TurnableSlot(item)) return 0;

    double r = NormalizeTurns(rotation);
    if (r < kTurnTolerance || r > 1.0 - kTurnTolerance) return 0;
    if (std::fabs(r - 0.25) < kTurnTolerance) return RotatePixelArrayCcw(item, flags);
    if (std::fabs(r - 0.5) < kTurnTolerance) return RotatePixelArray180(item, flags);
    if (std::fabs(r - 0.75) < kTurnTolerance) return RotatePixelArrayCw(item, flags);
    return TurnPixelArrayByAngle(item, r, flags);
}

int ConvertPixelArrayToDib(Cell* item) {
    Cell* slot = TurnableSlot(item);
    if (!slot) return 0;
    PixelBuffer* image = SlotBuffer(slot);
    if (image->channels != 1 || image->bits != 8) return 0;
    const int width = image->columns, height = image->rows;
    const size_t stride = (size_t(width) + 3) / 4 * 4;
    const size_t size = kDibHeaderBytes + kDibPaletteBytes + stride * size_t(height);
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, size));
    if (!block) return 0;
    auto put32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
    };
    put32(block, kDibHeaderBytes);
    put32(block + 4, uint32_t(width));
    put32(block + 8, uint32_t(height));   // positive: the rows run bottom-up
    block[12] = 1;                        // planes
    block[14] = 8;                        // bits per pixel
    for (int i = 0; i < 256; i++) put32(block + kDibHeaderBytes + 4 * i, image->palette[i] & 0xFFFFFF);
    uint8_t* rows = block + kDibHeaderBytes + kDibPaletteBytes;
    for (int r = 0; r < height; r++) std::memcpy(rows + stride * size_t(r), image->rowTable[height - 1 - r], size_t(width));
    FreePixelBuffer(image);
    slot->b = WordOfPtr(block);
    item->tag = kItemPackedPicture;
    return 1;
}
