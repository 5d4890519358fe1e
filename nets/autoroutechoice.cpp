// The AutoRoute record's plain form (autoroutechoice.h).
#include "nets/autoroutechoice.h"

#include "core/datafile.h"
#include "core/tables.h"

// Converts between the AutoRoute record's chain of cells and the plain AutoRouteChoice. Both
// directions use the same tags, and the order of the layer cells is the order of choice.layers.
AutoRouteChoice ReadAutoRouteChoice(Cell* head) {
    AutoRouteChoice choice{kDefaultRoutePasses, {}};
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyAutoRoute) : nullptr;
    Cell* passes = FindSubCell(record, kAutoRouteCodePasses);
    if (passes && (passes->a.u & 0xFFFF)) choice.passes = uint32_t(passes->a.u & 0xFFFF);
    for (Cell* c = record ? record->link : nullptr; c; c = c->link)
        if (c->tag == kAutoRouteCodeLayer) choice.layers.push_back(uint16_t(c->a.u));
    return choice;
}

int StoreAutoRouteChoice(Cell* head, const AutoRouteChoice& choice) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyAutoRoute);
    if (!record) return 0;
    // The old cells go first, so a 0 returned further down leaves a record holding just the cells
    // appended until then.
    FreeChain(record);
    CellWord passes = WordOfInt(0);
    passes.u = choice.passes & 0xFFFF;
    Cell* last = ChainAppendValue(record, kAutoRouteCodePasses, 0, passes, WordOfInt(0));
    for (uint16_t layer : choice.layers) {
        if (!last) return 0;
        last = ChainAppendValue(last, kAutoRouteCodeLayer, 0, WordOfInt(layer), WordOfPtr(FindLayer(head, layer)));
    }
    return last ? 1 : 0;
}
