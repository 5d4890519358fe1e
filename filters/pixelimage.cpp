// The parts every image reader and writer shares: the PixelArray item a
// reader builds or fills, the pixel size from a density, and the display
// mapping of the 8-bit writers.
#include "filters/pixelimage.h"

#include <cmath>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/units.h"
#include "format/legacyparts.h"
#include "pixel/displaystretch.h"

namespace {

constexpr uint8_t kTagMask = 0xFF;

// The first sub-cell with the tag, or null.
Cell* FindChainCell(Cell* item, uint8_t tag) {
    for (Cell* c = item->link; c; c = c->link)
        if (c->tag == tag) return c;
    return nullptr;
}

// The unit index of the inch in the window's units, for the resolution cell.
int InchUnitIndex(EditingWindow* window) {
    if (!window) return 0;
    return GetUnitFactor(&window->Header, "\"", nullptr) & 0x0F;
}

// Scales a sample position between low and high into 0..65535.
inline int StretchIndexOfDouble(double v, double low, double high) {
    double range = high - low;
    if (!(range != 0)) range = 1;
    double s = (v - low) * 65536.0 / range;
    if (!(s > 0)) return 0;   // NaN too
    if (s > 65535) return 65535;
    return int(s);
}

// The integer part of a level, bounded so that no level read from a file
// overflows the arithmetic; NaN counts as 0.
inline int64_t LevelInteger(float level) {
    if (!(level == level)) return 0;
    if (level > 1e12f) return int64_t(1e12);
    if (level < -1e12f) return -int64_t(1e12);
    return int64_t(level);
}

inline int StretchIndexOfInt(int64_t v, int64_t lo, int64_t range) {
    if (range == 0) range = 1;
    int64_t s = (v - lo) * 65536 / range;
    if (s < 0) return 0;
    if (s > 65535) return 65535;
    return int(s);
}

}  // namespace

int AcceptsPixelCode(uint16_t requested, uint16_t own) {
    return requested == 0 || requested == 0xFFFF || requested == own;
}

double InchFactor(EditingWindow* window) {
    double factor = 1.0;
    if (window) GetUnitFactor(&window->Header, "\"", &factor);
    if (!(factor > 0) || !std::isfinite(factor)) factor = 1.0;
    return factor;
}

double PixelSizeOfDensity(EditingWindow* window, double density) {
    if (!(density > 0)) density = 100;
    return 1.0 / (density * InchFactor(window));
}

int64_t PixelFileBytesLeft(const BufferedFile* file) {
    int64_t consumed = file->offset - file->count + file->position;
    return file->size > consumed ? file->size - consumed : 0;
}

void SetGreyPalette(PixelBuffer* buffer) {
    for (uint32_t i = 0; i < 256; i++) buffer->palette[i] = i * 0x010101u;
}

Cell* PlacePixelImage(EditingWindow* window, Cell* target, PixelBuffer* image, const char* fileName,
                      int decimals) {
    if (!target || !image) {
        FreePixelBuffer(image);
        return nullptr;
    }
    image->state = kBufferStateNew;
    uint8_t resolutionSubType = ValueSubType(decimals, InchUnitIndex(window));
    CellWord size = WordOfInt(int64_t(uint16_t(image->columns)) | int64_t(uint16_t(image->rows)) << 16);

    if ((target->tag & kItemKindMask) == 0) {   // a DataFile head: a new item at the end
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPixelArray, 0, 0));
        AddValue(b, kPixX, ValueSubType(6, 0), 0.0);
        AddValue(b, kPixY, ValueSubType(6, 0), 0.0);
        AddWords(b, kPixTransform, 0, WordOfInt(0), WordOfInt(0));
        AddValue(b, kPixResolution, resolutionSubType, image->resolution);
        AddWords(b, kSlotCurrentImage, image->anchorCode, size, WordOfPtr(image));
        if (b.whole && fileName && *fileName && !StoreCellText(b.last, fileName)) b.whole = false;
        if (!b.whole) {
            DropItem(b);
            FreePixelBuffer(image);
            return nullptr;
        }
        ListInsertBefore(b.item, target);
        return b.item;
    }
    if ((target->tag & kTagMask) != kItemPixelArray) {
        FreePixelBuffer(image);
        return nullptr;
    }

    // An existing item: take every cell that is missing first, so that a
    // pool that gives out leaves the item as it was. The name's cells go at
    // the chain's end, the resolution and the slot right behind the item.
    Cell* resolution = FindChainCell(target, kPixResolution);
    Cell* slot = FindChainCell(target, kSlotCurrentImage);
    bool hasName = false;
    Cell* last = target;
    for (Cell* c = target->link; c; c = c->link) {
        if (c->tag == 0) {
            hasName = true;
            break;
        }
        last = c;
    }
    Cell* named = nullptr;   // the cell the name's cells hang behind
    if (!hasName && fileName && *fileName) {
        named = last;
        if (!StoreCellText(named, fileName)) {
            FreeChain(named);
            FreePixelBuffer(image);
            return nullptr;
        }
    }
    // The item's own resolution wins over the file, and its anchor with it.
    const uint8_t anchor = resolution ? uint8_t(resolution->value) : image->anchorCode;
    Cell* newResolution = resolution ? nullptr
                                     : ChainAppendValue(target, kPixResolution, resolutionSubType,
                                                        WordOf(image->resolution), WordOfInt(0));
    Cell* newSlot = slot || (!resolution && !newResolution)
                        ? nullptr
                        : ChainAppendFields(target, kSlotCurrentImage, anchor, 0, size, WordOfPtr(nullptr));
    if ((!resolution && !newResolution) || (!slot && !newSlot)) {
        if (newResolution) {   // right behind the item, where it was appended
            target->link = newResolution->link;
            FreeCell(newResolution);
        }
        if (named) FreeChain(named);
        FreePixelBuffer(image);
        return nullptr;
    }
    if (resolution) {
        image->resolution = resolution->a.d;
        image->anchorCode = anchor;
        resolution->value = 0;
    }
    if (slot) image->anchorCode = slot->subType;
    else slot = newSlot;
    FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
    slot->b = WordOfPtr(image);
    SetSlotSize(slot, image->columns, image->rows);
    return target;
}

PixelBuffer* PlacedImage(Cell* item) {
    Cell* slot = item ? FindChainCell(item, kSlotCurrentImage) : nullptr;
    return slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
}

void PrepareDisplayMapping(DisplayMapping* mapping, const PixelBuffer* buffer) {
    BuildStretchTable(mapping->table, buffer->levels[kLevelsLuminance].gamma);
}

void DisplayRowBytes(const DisplayMapping* mapping, const PixelBuffer* buffer, int row, uint8_t* out) {
    const uint8_t* from = buffer->rowTable[row];
    const uint8_t* table = mapping->table;
    int columns = buffer->columns;
    const DisplayLevels& lum = buffer->levels[kLevelsLuminance];
    int64_t lo = LevelInteger(lum.low);
    int64_t range = LevelInteger(lum.high) - lo;
    if (buffer->channels == 4) {
        const float* p = reinterpret_cast<const float*>(from);
        for (int c = 0; c < columns; c++, p += 4)
            for (int k = 0; k < 3; k++) {
                const DisplayLevels& l = buffer->levels[kLevelsBlue + k];
                out[3 * c + k] = table[StretchIndexOfDouble(p[k], l.low, l.high)];
            }
        return;
    }
    switch (buffer->bits) {
    case 16:   // unsigned grey
        for (int c = 0; c < columns; c++)
            out[c] = table[StretchIndexOfInt(reinterpret_cast<const uint16_t*>(from)[c], lo, range)];
        break;
    case -16:  // signed grey
        for (int c = 0; c < columns; c++)
            out[c] = table[StretchIndexOfInt(reinterpret_cast<const int16_t*>(from)[c], lo, range)];
        break;
    case 32:   // signed 32-bit grey
        for (int c = 0; c < columns; c++)
            out[c] = table[StretchIndexOfInt(reinterpret_cast<const int32_t*>(from)[c], lo, range)];
        break;
    case -32:  // float grey
        for (int c = 0; c < columns; c++)
            out[c] = table[StretchIndexOfDouble(reinterpret_cast<const float*>(from)[c], lum.low, lum.high)];
        break;
    default:   // bytes need no mapping
        for (int c = 0; c < columns; c++) out[c] = from[c];
        break;
    }
}
