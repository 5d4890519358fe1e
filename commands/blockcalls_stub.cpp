// Stand-ins for the Block menu's operations until it defines them: no item
// lies inside the block, nothing is pasted or converted. The layer set is
// real.
#include "commands/blockcalls.h"

#include <cstring>

void BuildBlockLayerSet(BlockLayerSet* set, const Cell* region) {
    const Cell* first = region ? region->link : nullptr;
    while (first && first->tag != 1) first = first->link;
    if (!first) {
        std::memset(set->bits, 0xFF, sizeof set->bits);
        return;
    }
    std::memset(set->bits, 0, sizeof set->bits);
    for (const Cell* c = first; c && c->tag == 1; c = c->link) set->bits[c->value >> 6] |= uint64_t(1) << (c->value & 63);
}

int ClassifyItemInBlock(EditingWindow*, Cell*, const BlockLayerSet*) { return 0; }

int PasteBlockFromClipboard(EditingWindow*) { return 0; }
int PasteTargetStep(EditingWindow*) { return 1; }
int CancelPasteStep(EditingWindow*) { return 1; }
int DissolveComponent(EditingWindow*, Cell*) { return 0; }
int MoveItemIntoComponent(EditingWindow*, Cell*) { return 0; }
int FillToLines(EditingWindow*, Cell* fill) { return fill != nullptr; }
int LinesToFill(EditingWindow*, Cell* line) { return line != nullptr; }
