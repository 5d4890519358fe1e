// Moving a placed Component: see componentmove.h.
#include "nets/componentmove.h"

#include "core/datafile.h"
#include "core/items.h"

namespace {

// Adds dx to the sub-cells whose codes lie in [xLow, xHigh] and dy to those
// in [xLow + 4, xHigh + 4]: the x and y codes of every kind are four apart.
void ShiftCodes(Cell* item, int xLow, int xHigh, double dx, double dy) {
    for (Cell* sub = item->link; sub; sub = sub->link) {
        if (sub->tag >= xLow && sub->tag <= xHigh) sub->a.d += dx;
        else if (sub->tag >= xLow + 4 && sub->tag <= xHigh + 4) sub->a.d += dy;
    }
}

}  // namespace

int TranslateComponent(Cell* item, double dx, double dy) {
    Cell* list = item ? item->link : nullptr;
    if (!list || list->tag != 0) return 0;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) {
            if (m->subType == 0) ShiftCodes(m, kCompX, kCompX2, dx, dy);   // 4 to 6, 8 to 10
            continue;
        }
        switch (ItemKind(m)) {
        case kItemLine:
            ShiftCodes(m, 4, 7, dx, dy);
            break;
        case kItemArc:
        case kItemPad:
        case kItemText:
        case kItemPixelArray:
            ShiftCodes(m, 4, 4, dx, dy);
            break;
        case kItemSpiral: ShiftCodes(m, 4, 6, dx, dy); break;
        default: break;   // nested Components and anything else stay
        }
    }
    return 1;
}
