// What the Edit menu calls of the Block menu's operations: the block's
// inside test (which layers the defined block takes, where an item lies
// against its outline), the paste of the block clipboard, and the component
// and fill conversions. The Block menu owns them; until it defines them,
// blockcalls_stub.cpp answers each as a refusal (nothing inside the block,
// nothing pasted, nothing converted).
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

// ---- The block clipboard

// 0 when the clipboard holds neither the block format nor text, 2 when text
// was parsed into the GrabList, 3 when it held an image.
int PasteBlockFromClipboard(EditingWindow* window);
// The click and cancel steps that put pasted items down.
int PasteTargetStep(EditingWindow* window);
int CancelPasteStep(EditingWindow* window);

// ---- Component and fill conversions

// 1 when dissolved, 0 when the user declined.
int DissolveComponent(EditingWindow* window, Cell* component);
// 1 when moved, 0 when the node links back to no item.
int MoveItemIntoComponent(EditingWindow* window, Cell* grabNode);
// Each 1; 0 for a null argument.
int FillToLines(EditingWindow* window, Cell* fill);
int LinesToFill(EditingWindow* window, Cell* line);
