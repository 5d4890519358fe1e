// Small pieces the Place routines share: value cells appended with their
// decimals, copies of cells, the document's coordinate precision and the
// route preview node that the line routines hang on the cursor.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Marks of the preview nodes the Place routines build.
constexpr uint8_t kRoutePreviewTag = 0x61;   // a Line whose second end follows, never committed

// Decimals of new coordinates in the document's basic unit.
int UnitPrecision(const EditingWindow* window);
// Appends a value cell (plain double, `decimals` and unit 0) after `last`;
// the new cell, or null when the pool gives out.
Cell* AppendValue(Cell* last, uint8_t code, int decimals, double value);
// Appends a copy of the cell's tag word and words after `last`.
Cell* AppendCopy(Cell* last, const Cell* cell);
// The last cell of an item's chain (the item itself when it has none).
Cell* ChainEnd(Cell* item);
// The first sub-cell with the tag byte, or null.
Cell* SubCell(Cell* item, uint8_t tag);
double SubValue(Cell* item, uint8_t tag);   // 0.0 when missing
// The number of top-level GrabList nodes, and the first.
int CarriedCount(EditingWindow* window);
Cell* FirstCarried(EditingWindow* window);
// Commits what is carried inside a screen output, the cross-hair redrawn.
void CommitCarriedItems(EditingWindow* window);
