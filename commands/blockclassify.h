// The block's inside test as the Edit menu's appliers need it: which layers
// the defined block takes, and where an item lies against its outline. The
// Block menu's operations own this test; until they define it, a stub in
// blockclassify_stub.cpp answers "outside" for every item.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Classification bits: the item's first point, its second point, the whole
// item inside the block.
constexpr int kBlockFirstInside = 1;
constexpr int kBlockSecondInside = 2;
constexpr int kBlockWhollyInside = 4;

// One bit per layer number.
struct BlockLayerSet {
    uint64_t bits[65536 / 64];
};

// The layers the BlockRegion record lists (the run of tag-1 sub-cells from
// the first one), or every layer when it lists none or is null.
void BuildBlockLayerSet(BlockLayerSet* set, const Cell* region);
inline bool BlockLayerTaken(const BlockLayerSet* set, uint16_t layer) {
    return (set->bits[layer >> 6] >> (layer & 63)) & 1;
}

// The classification bits of the item against the window's defined block;
// a null layer set takes every layer.
int ClassifyItemInBlock(EditingWindow* window, Cell* item, const BlockLayerSet* layers);
