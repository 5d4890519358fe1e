// The rat-nest: straight Lines on the Ratnest layer (0xFFFF) joining the
// component pads of a signal into a tree, made by always joining the unjoined
// pad nearest to a joined one; pads reached by a track end or lying on the
// signal's own plane or copper layer count as joined from the start. Rat
// lines are ordinary items: saved, undone and removed like any other.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// BuildRatNest's choice of signals besides one SignalRecord.
Cell* const kRatNestAllSignals = nullptr;
Cell* const kRatNestNoSupplySignals = reinterpret_cast<Cell*>(~uintptr_t(0));

// Rat lines of the signal, or of every signal (kRatNestAllSignals), or of
// every signal but the supply nets (GND, VCC, +5V, -12V, +3.3V ...) of the
// window's current document. With a counter every rat line is journalled
// (the first record opens a step when the counter is 0) and the counter
// grows by one a line; so are the Ratnest layer and the rat-line width
// when they are made here. A stop request of the window's worker ends the
// build after the signal being joined; the lines made stay. Answers the number of joins made, lines and joins of
// pads lying on each other alike. The marks of the document's items are
// cleared (grab marks stay).
int BuildRatNest(EditingWindow* window, Cell* which, int* undoCounter);

// Removes the top-level Lines and Arcs of the Ratnest layer (only the
// signal's, when one is given): journalled with a counter, else released.
// Answers the number removed.
int RemoveRatLines(EditingWindow* window, Cell* signal, int* undoCounter);

// 1 when the name is one of a supply net: gnd, pwr, vcc, vdd, vss, or a
// voltage as +5V, -12V, +3.3V (letter case aside).
int IsSupplySignalName(const char* name);

// Appends a rat line from the first pad's centre to the second's, with the
// NetScan record's rat-line width cell copied and the signal; with
// `costAndColour` also the pads' layers and distance (the router's cost
// cell) and the colour of a layer named like the signal. Journalled with the counter when one is given, and
// drawn when the document is the window's current one (the caller holds
// the screen output). Null when the pool gives out.
Cell* AddRatLine(EditingWindow* window, Cell* dataFile, Cell* from, Cell* to, Cell* signal, Cell* widthCell,
                 bool costAndColour, int* undoCounter);

// The NetScan record's rat-line width cell, 0.011 with three decimals
// stored when it is 0; null when the pool gives out. With a counter the
// change is journalled (DefaultHeaderValue).
Cell* RatLineWidthCell(Cell* dataFile, int* undoCounter = nullptr);

// The sub-cell of the record with this key whose tag is the low byte of
// `tagWord`, made (with the record) when missing, as GetHeaderSubCell
// makes it; when it holds 0 and `value` is not 0, the value is written into
// it with the sub-type. With a counter a record made here, or the record's
// sub-cells before a change, are journalled first (the counter grows by
// one a record), so that Undo takes them back with the command's step.
// Null when the pool gives out.
Cell* DefaultHeaderValue(Cell* dataFile, uint16_t key, uint32_t tagWord, uint8_t subType, double value,
                         int* undoCounter);

// Whether the rat-nest build must stop after the signal it is joining;
// asked of the shell, which answers the window's worker's cancel flag (0
// without a worker).
int RatNestStopped(EditingWindow* window);
