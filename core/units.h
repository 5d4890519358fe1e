// Display units of a document and of an editing window: the Units
// HeaderRecord of a DataFile (pairs of a factor cell and a name cell, both
// carrying the unit's index), the window's 16-entry copy of it, and the
// look-ups of a unit by name. Converting and formatting values is not here.
#pragma once

#include "core/cell.h"

struct EditingWindow;

// The unit index of the named unit, its factor (units per inch) stored
// through `factor` when it is not null. `holder` is an EditingWindow record
// (tag byte 0: its units table is searched, names compared exactly) or a
// DataFileNode or DataFile head (its Units record is searched for a name cell
// equal to the name; a ratio factor counts as numerator / denominator, the
// numerator alone when the denominator is 0). A name not found, an empty
// name, a missing record or a null holder give 0 and the factor 1.0.
//
// A DataFile head has tag byte 0 too, so it counts as a window here: pass its
// node, as the formatters do.
int GetUnitFactor(Cell* holder, const char* name, double* factor);
// The unit index of the named unit in the DataFile's Units record; 0 when
// there is no record or no such name.
int GetUnitIndex(Cell* head, const char* name);
// Refills the window's units table: every entry factor 1.0 and no name, entry
// 0 the inch (named with one double-quote character), entry 1 "mm" with
// 25.4; then each factor cell and name cell of the active DataFile's Units
// record sets the entry of its index (names cut to 7 characters). Entry 0
// keeps the factor 1.0. The window's default decimals become those of entry
// 0's factor cell, 5 without one. Answers 1, or 0 when there is no active
// DataFile or it has no Units record (the defaults then stand).
int LoadUnitsTable(EditingWindow* window);
