// Cells and carried-item helpers of the Place routines.
#include "commands/placecells.h"

#include "core/items.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "render/backbuffer.h"

// Builds and reads the linked value cells of items, and reads or commits what the window carries
// on the cursor. The append helpers pass a null `last` through as null, so callers can chain them
// without testing each step after the pool gives out.
int UnitPrecision(const EditingWindow* window) {
    return window->UnitDecimals > 0 ? window->UnitDecimals : kDefaultUnitDecimals;
}

Cell* AppendValue(Cell* last, uint8_t code, int decimals, double value) {
    return last ? ChainAppendValue(last, code, ValueSubType(decimals, 0), WordOf(value), WordOfInt(0)) : nullptr;
}

Cell* AppendCopy(Cell* last, const Cell* cell) {
    return last ? ChainAppendFields(last, cell->tag, cell->subType, cell->value, cell->a, cell->b) : nullptr;
}

Cell* ChainEnd(Cell* item) {
    while (item->link) item = item->link;
    return item;
}

Cell* SubCell(Cell* item, uint8_t tag) {
    for (Cell* c = item ? item->link : nullptr; c; c = c->link)
        if (c->tag == tag) return c;
    return nullptr;
}

double SubValue(Cell* item, uint8_t tag) {
    Cell* c = SubCell(item, tag);
    return c ? GetCellValue(c) : 0.0;
}

int CarriedCount(EditingWindow* window) { return GrabNodeCount(window); }

Cell* FirstCarried(EditingWindow* window) {
    // The list is a ring whose head sits in the window itself, so getting the head back means
    // nothing is carried.
    Cell* first = NextMember(&window->GrabList);
    return first == &window->GrabList ? nullptr : first;
}

void CommitCarriedItems(EditingWindow* window) {
    BeginScreenOutput(window->View);
    int shown = EraseCrossHair(window);
    CommitGrab(window);
    // A cross-hair that was hidden before comes back only while tracking.
    if (shown || window->CrossHairState == kCrossHairTracking) DrawCrossHair(window);
    EndScreenOutput();
}
