// Image slots of PixelArray items and the choice of a window's current
// PixelArray. An exchange of two images exchanges only the tags of their
// slot cells: each cell keeps its own AnchorCode, size and buffer.
#include "pixel/imageslots.h"

#include <cfloat>
#include <cstring>
#include <utility>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "pixel/rotate.h"

namespace {

constexpr int kModeColourMask = 0x8;   // mode bit: a (4,-32) mask

PixelBuffer* BufferOf(const Cell* slot) { return slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr; }

// The slot of the tag of a getter's item: kind 7 or 8, not marked 0x80.
PixelBuffer* GetterSlot(Cell* item, uint8_t tag) {
    if (!item || (item->tag & 0x80)) return nullptr;
    uint8_t kind = item->tag & kItemKindMask;
    if (kind != kItemPixelArray && kind != kItemPackedPicture) return nullptr;
    return BufferOf(FindSubCell(item, tag));
}

// The slot for a new buffer: the existing own slot with its buffer freed,
// or a new cell behind the current slot; it takes the current slot's
// AnchorCode, value and size. Null when the pool gives out.
Cell* PrepareOwnSlot(Cell* current, Cell* own, uint8_t tag) {
    if (own) {
        FreePixelBuffer(BufferOf(own));
        own->b.ptr = nullptr;
    } else {
        own = ChainAppend(current, tag);
        if (!own) return nullptr;
        own->b = WordOfPtr(nullptr);
    }
    own->subType = current->subType;
    own->value = current->value;
    own->a = current->a;
    return own;
}

PixelBuffer* NewMask(Cell* slot, int mode) {
    bool colour = mode & kModeColourMask;
    PixelBuffer* mask = NewPixelBuffer(SlotColumns(slot), SlotRows(slot), colour ? 4 : 1, -32);
    if (!mask) return nullptr;
    for (DisplayLevels& l : mask->levels) l = {0, 0, 1.0f};
    if (!colour) mask->state = kBufferStateProfile;   // drawn as the selection outline
    return mask;
}

// Exchanges the own slot with the current one; the item's X and Y take the
// place remembered in the header of the image that becomes current.
PixelBuffer* ExchangeWithCurrent(Cell* item, Cell* current, Cell* own, bool swapStates) {
    PixelBuffer* was = BufferOf(current);
    PixelBuffer* now = BufferOf(own);
    if (!was || !now) return nullptr;
    current->tag = own->tag;
    own->tag = kSlotCurrentImage;
    if (swapStates) std::swap(was->state, now->state);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    if (cells.x) cells.x->a.d = now->x;
    if (cells.y) cells.y->a.d = now->y;
    return was;
}

void DeleteSlot(Cell* item, Cell* own) {
    if (!own || !own->b.ptr) return;
    FreePixelBuffer(BufferOf(own));
    for (Cell* c = item; c; c = c->link)
        if (c->link == own) {
            c->link = own->link;
            break;
        }
    own->link = nullptr;
    FreeCell(own);
}

enum SlotKind { kSlotKindAlternate, kSlotKindSelection, kSlotKindFeather };

PixelBuffer* ManageSlot(Cell* item, int mode, SlotKind kind) {
    if (!item || item->tag != kItemPixelArray) return nullptr;
    uint8_t tag = kind == kSlotKindAlternate ? kSlotAlternateImage
                : kind == kSlotKindSelection ? kSlotSelectionMask : kSlotFeatheredMask;
    Cell* current = FindSubCell(item, kSlotCurrentImage);
    Cell* own = FindSubCell(item, tag);
    bool creates = mode == 1 || mode == 2 || (kind == kSlotKindAlternate && mode == 5) ||
                   (kind == kSlotKindSelection && mode == 9);
    if (creates) {
        if (!current || !BufferOf(current)) return nullptr;
        if (mode == 2 && BufferOf(own)) return BufferOf(own);
        PixelBuffer* source = BufferOf(current);
        Cell* slot = PrepareOwnSlot(current, own, tag);
        if (!slot) return nullptr;
        PixelBuffer* made;
        if (kind == kSlotKindAlternate) {
            made = NewPixelBuffer(SlotColumns(slot), SlotRows(slot), source->channels, source->bits);
            if (made) {
                CopyPixelHeader(made, source);
                if (mode != 5) {
                    int rows = made->rows < source->rows ? made->rows : source->rows;
                    int32_t bytes = made->rowBytes < source->rowBytes ? made->rowBytes : source->rowBytes;
                    for (int r = 0; r < rows; r++) std::memcpy(made->rowTable[r], source->rowTable[r], size_t(bytes));
                }
            }
        } else {
            made = NewMask(slot, mode);
        }
        slot->b = WordOfPtr(made);
        return made;
    }
    switch (mode) {
    case 0:   // the own buffer
        return BufferOf(own);
    case 3:   // delete the own slot
        DeleteSlot(item, own);
        return nullptr;
    case 4:   // exchange with the current image
        if (!current || !own) return nullptr;
        return ExchangeWithCurrent(item, current, own, kind == kSlotKindSelection);
    case 5:   // selection: exchange with the alternate image
        if (kind == kSlotKindSelection) {
            Cell* alternate = FindSubCell(item, kSlotAlternateImage);
            if (!alternate && !own) return nullptr;
            if (alternate) alternate->tag = kSlotSelectionMask;
            if (own) own->tag = kSlotAlternateImage;
            return BufferOf(alternate);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// The window's choice of PixelArray.
struct PixelArrayChoice {
    Cell*& item;
    int32_t& index;
    int32_t& count;
};
PixelArrayChoice ChoiceOf(EditingWindow* window) {
    return {window->CurrentPixelArray, window->PixelArrayIndex, window->PixelArrayCount};
}

}  // namespace

PixelBuffer* GetSelectionMask(Cell* item) { return GetterSlot(item, kSlotSelectionMask); }
PixelBuffer* GetFeatherMask(Cell* item) { return GetterSlot(item, kSlotFeatheredMask); }

PixelBuffer* AlternateImageSlot(Cell* item, SlotMode mode) { return ManageSlot(item, mode, kSlotKindAlternate); }
PixelBuffer* SelectionMaskSlot(Cell* item, SlotMode mode) { return ManageSlot(item, mode, kSlotKindSelection); }
PixelBuffer* FeatherMaskSlot(Cell* item, SlotMode mode) { return ManageSlot(item, mode, kSlotKindFeather); }

Cell* SelectPixelArray(EditingWindow* window, Cell* item) {
    if (!window) return nullptr;
    PixelArrayChoice choice = ChoiceOf(window);
    choice.item = nullptr;
    Cell* head = window->ActiveDataFile;
    if (!head || choice.index < 0) return nullptr;
    auto remember = [head](int ordinal) {
        if (Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultPix)) record->value = uint16_t(ordinal);
    };

    // By item, by the window's index, or by the document's preference.
    enum { kByItem, kByIndex, kByPreference } by =
        item ? kByItem : choice.index > 0 && choice.count > 0 ? kByIndex : kByPreference;
    int wanted = 0;
    if (by == kByIndex) wanted = choice.index;
    if (by == kByPreference) {
        Cell* record = FindHeaderRecord(head, kHeaderKeyDefaultPix);
        wanted = record ? record->value : 0x7FFF;
    }
    int count = 0, found = 0;
    Cell* match = nullptr;
    Cell* last = nullptr;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if ((m->tag & kItemKindMask) != kItemPixelArray) continue;
        count++;
        last = m;
        if (by == kByItem ? m == item : count == wanted) {
            match = m;
            found = count;
        }
    }
    choice.count = count;
    switch (by) {
    case kByItem:         // made current when the document holds it
        choice.index = match ? found : 0;
        if (match) {
            choice.item = item;
            remember(found);
        }
        return item;
    case kByIndex:        // made current
        choice.index = match ? found : 0;
        if (!match) return nullptr;
        choice.item = match;
        remember(found);
        return match;
    default:              // chosen, not made current
        if (match) {
            choice.index = found;
            remember(found);
            return match;
        }
        choice.index = count;
        return last;
    }
}

PixelBuffer* ClonePixelBuffer(const PixelBuffer* buffer) {
    if (!buffer) return nullptr;
    PixelBuffer* copy = NewPixelBuffer(buffer->columns, buffer->rows, buffer->channels, buffer->bits);
    if (!copy) return nullptr;
    CopyPixelHeader(copy, buffer);
    for (int r = 0; r < buffer->rows; r++) std::memcpy(copy->rowTable[r], buffer->rowTable[r], size_t(buffer->rowBytes));
    return copy;
}

double MaxFloatSample(const PixelBuffer* buffer) {
    if (!buffer || buffer->channels != 1 || buffer->bits != -32) return 0.0;
    double best = -DBL_MAX;
    for (int r = 0; r < buffer->rows; r++) {
        const float* row = reinterpret_cast<const float*>(buffer->rowTable[r]);
        for (int c = 0; c < buffer->columns; c++)
            if (row[c] > best) best = row[c];
    }
    return best;
}

void ReplaceCurrentBuffer(void* context, Cell* item, int channels, int bits) {
    if (!context || !item || item->tag != kItemPixelArray) return;
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    if (!slot) return;
    PixelBuffer* made = NewPixelBuffer(SlotColumns(slot), SlotRows(slot), channels, bits);
    if (!made) return;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    if (cells.resolution && cells.resolution->a.d > 0) made->resolution = cells.resolution->a.d;
    slot->b = WordOfPtr(made);
}
