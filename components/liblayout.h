// The layout of a native component library: a graphic document whose
// Components are grouped by LibraryGroupBoxes (a Line with a vertex chain
// and a text naming the group; a Component belongs to the box that holds
// its insertion point). Laying it out stacks each group's Components in a
// column under a fresh box, the columns side by side in the order of the
// group names, loose Components last under "Default"; loose drawing items
// and Components whose names begin with "$" are removed.
#pragma once

#include "core/cell.h"

// Lays the library out again. Answers the number of columns made; 0 for a
// null head or a library with neither boxes nor Components.
int LayOutNativeLibrary(Cell* head);

// A LibraryGroupBox: an unmarked Line item with a vertex chain and a text.
bool IsLibraryGroupBox(Cell* item);

// A grid value of a tenth rounded up (or down) as a person reads it: a
// value a rounding error away from a step (-1.3 computed as -1.3000000001)
// counts as that step.
double CeilToTenth(double value);
double FloorToTenth(double value);
