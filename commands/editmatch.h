// How the Edit menu's appliers decide that a candidate item matches the
// picked one in an attribute: numbers within half a unit of the finer of
// their two precisions, signals and colours by their identity words. The
// appliers themselves are in editapply.h and edittext.h.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Half a unit of the last decimal of a ValueCell's precision (0 to 14
// decimals; 15, a ratio of two floats, counts as 5e-16).
double CompareTolerance(int precision);

// What one display unit of the cell is worth in stored units: a length's
// unit nibble looks up `lengthUnits` (the window's 16-entry units table, the
// factor being units per inch); with `lengthUnits` null the nibble is an
// angle unit (turns, degrees, radians, grads). 1.0 for anything unknown.
double ValueUnitFactor(const Cell* cell, const UnitEntry* lengthUnits);

// 0 when the two ValueCells hold the same number, else 1 when a is the
// larger and -1 when b is. A null cell (or the ZeroCell) is missing: two
// missing cells are equal, one missing equals a present 0.0. Values are
// stored in inches (lengths) or turns (angles) whatever unit they are shown
// in, so cells shown in different units are compared as stored; the
// tolerance is half a unit of the finer last decimal of the two, each taken
// in its own display unit (3 decimals of mm is finer than 3 of inch).
int CompareValues(const Cell* a, const Cell* b, const UnitEntry* lengthUnits);
// 0 when both signal cells (word B, the signal record) name the same signal;
// a missing cell equals one that names none.
int CompareSignals(const Cell* a, const Cell* b);
// 0 when both colour cells give the same colour (word A); a missing cell
// differs from any present one.
int CompareColours(const Cell* a, const Cell* b);
