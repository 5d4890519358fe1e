// The image slots of a PixelArray item (current image, alternate image,
// selection mask, feathered mask): finding, creating, copying, exchanging
// and deleting their images; the choice of a window's current PixelArray;
// and three small PixelBuffer utilities. The screen area a PixelArray
// covers is render/pixelinvalidate.h's. GetCurrentImage is pixel/rotate.h's.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// The buffer of the first sub-cell tagged 12 (selection mask) or 15
// (feathered mask) of a PixelArray or packed picture (kind 7 or 8, bit 0x80
// clear); null for anything else or a missing slot.
PixelBuffer* GetSelectionMask(Cell* item);
PixelBuffer* GetFeatherMask(Cell* item);

// What a slot manager is asked to do.
enum SlotMode {
    kSlotOwn = 0,              // the slot's own buffer
    kSlotNew = 1,              // a new one (alternate: a full copy of the current image; masks: an empty mask of its size)
    kSlotOwnOrNew = 2,         // as kSlotNew, but an existing own buffer is answered unchanged
    kSlotDelete = 3,           // delete the slot (null)
    kSlotExchange = 4,         // exchange with the current image (answers the image that was current)
    kSlotBlankCopy = 5,        // alternate only: a blank copy (header without pixels)
    kSlotSwapWithAlternate = 5,  // selection only: exchange with the alternate image
    kSlotNewColourMask = 9,    // selection only: as kSlotNew with a colour mask
};
// The slot managers; each refuses (null) a null item or one whose tag byte is
// not exactly 7.
// Modes that make a buffer need a current image with a buffer; a new slot is
// chained right behind the current slot and takes its AnchorCode, value and
// size. Masks are float grey (colour for 9), low levels 0, high 1, state 254
// (not for 9). Refusals change nothing.
PixelBuffer* AlternateImageSlot(Cell* item, SlotMode mode);
PixelBuffer* SelectionMaskSlot(Cell* item, SlotMode mode);
PixelBuffer* FeatherMaskSlot(Cell* item, SlotMode mode);

// Chooses the window's current PixelArray: with an item, that item (when
// the active document holds it; its ordinal goes into the DefaultPix
// record); without, the one the window's index or the DefaultPix record
// names, else the last one. Answers the item given, or the one chosen, or
// null (also for a negative index or no active document). Without an item
// the result is not made current: the caller passes it in a second call.
Cell* SelectPixelArray(EditingWindow* window, Cell* item);
// The choice is kept in the window's CurrentPixelArray, PixelArrayIndex and
// PixelArrayCount.

// A deep copy of the buffer (header and rows); null for null or no memory.
PixelBuffer* ClonePixelBuffer(const PixelBuffer* buffer);
// The largest sample of a float grey image; 0 for other types; the lowest
// double for an image without rows.
double MaxFloatSample(const PixelBuffer* buffer);
// Gives the item's current slot a new zeroed buffer of the slot's size and
// the type, its resolution from the item. The old buffer is the caller's.
// Nothing for a null context or item.
void ReplaceCurrentBuffer(void* context, Cell* item, int channels, int bits);
