// Moving a placed Component as a whole: its items, insertion point and
// bounds shifted together. Rotation and the pin-pair quadrant are not here
// yet.
#pragma once

#include "core/cell.h"

// Adds (dx, dy) to every coordinate of the Component's direct members and
// of its header (insertion point and bounds). Pin labels and nested
// Components stay where they are. Answers 0 when the item's link is not a
// list head (tag 0), else 1.
int TranslateComponent(Cell* item, double dx, double dy);
