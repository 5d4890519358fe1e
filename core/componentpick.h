// Finding a Component of a document by place: the top-level Component
// whose bounds hold a point, and its position among the document's
// Components (the number the component dialogs start on).
#pragma once

#include "core/cell.h"

// The top-level Component of the document whose bounds come within `t` of
// (x, y), the first in document order; null when none.
Cell* ComponentAt(Cell* document, double x, double y, double t);

// The 1-based position of a top-level Component among the document's
// top-level Components; 0 when it is none of them (or null).
int ComponentNumber(Cell* document, Cell* component);
