// Placing tracks and wires click by click (each click commits the segment
// the rubber band shows), rat-lines between pads, vertices that break a
// line, vias, the via added where a route changes copper layer, and giving
// an item a signal with undo.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// Each answers 1 when the click was handled, 0 without the cross-hair or a
// document, when refused, or when other carried items were committed.
int PlaceLineClick(EditingWindow* window, OrthoModes orthoMode);
int PlaceRatLineClick(EditingWindow* window);
int PlaceVertexClick(EditingWindow* window);
int PlaceViaClick(EditingWindow* window);
// In a PCB document: a via at the point when exactly one copper track of
// another layer than the line's ends there and nothing else does; joined to
// the line's undo step. 1 when a via was added.
int AddJunctionVia(EditingWindow* window, Cell* line, double x, double y);
// Gives the item the signal (journalled with *index, which then steps on;
// a null index journals with 0). 0 when any of the first three is null.
int SetItemSignal(Cell* head, Cell* item, Cell* signal, int* index);
