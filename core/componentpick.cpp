// Finding a Component by place: see componentpick.h.
#include "core/componentpick.h"

#include <algorithm>

#include "core/items.h"

// Both searches walk the document's ring from its head until they return to it, so Components
// nested inside a Component are not reached.
Cell* ComponentAt(Cell* document, double x, double y, double t) {
    if (!document) return nullptr;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        ComponentCells c;
        if (ItemKind(m) != kItemComponent || !IndexComponentCells(&c, m)) continue;
        // The corners may come in either order: 30 and 10 give 10 to 30, which t = 2 widens to 8
        // to 32, ends included.
        const double x1 = std::min(c.x1->a.d, c.x2->a.d), x2 = std::max(c.x1->a.d, c.x2->a.d);
        const double y1 = std::min(c.y1->a.d, c.y2->a.d), y2 = std::max(c.y1->a.d, c.y2->a.d);
        if (x >= x1 - t && x <= x2 + t && y >= y1 - t && y <= y2 + t) return m;
    }
    return nullptr;
}

int ComponentNumber(Cell* document, Cell* component) {
    if (!document || !component) return 0;
    int n = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        // Counting before comparing keeps 0 free for not found.
        n++;
        if (m == component) return n;
    }
    return 0;
}
