// Stand-in for the block's inside test until the Block menu's operations
// define it: no item lies inside. The layer set is real.
#include "commands/blockclassify.h"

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
