// Item finders: which item of the window's active document a click at a
// world point means. The pickers walk the document from its last item back,
// entering unmarked components once, test each candidate with its hit test
// and keep the best by a small score (how well the point hits, top level,
// on the asked layer) and then by size, so that the smallest of several
// overlapping items wins. Beside them: the exact finders of cross-probing,
// the nearest outline, and GrabVertexItems, which puts everything that
// meets at a point on the GrabList. What the caller does with the item
// (highlight, grab, edit, delete) is not decided here.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Whether the layer exists and is shown (its screen colour not hidden): an
// item on another layer than the one asked for counts only then.
bool LayerShown(Cell* head, uint16_t layer);

// The pickers. `layer` is the asked layer (0: none); t the tolerance in
// world units; `component`, when not null, receives the Component that holds
// the item (null for a top-level item). Null when nothing is picked.
Cell* PickLine(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
Cell* PickFill(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
Cell* PickArc(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
// Bulged Lines, Arcs and Spirals.
Cell* PickCurve(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
Cell* PickSpiral(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
Cell* PickPad(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
Cell* PickText(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component);
// The window's current PixelArray first, when it is hit; then the walk.
Cell* PickPixelArray(EditingWindow* window, uint16_t layer, double x, double y, double t);
// Top-level unmarked Components with Flags 0 whose bounds meet the point's
// box; one holding a Pad on the layer ranks higher; then the smallest.
Cell* PickComponent(EditingWindow* window, uint16_t layer, double x, double y, double t);

// The nearest Line, Arc, Text or Pad on the layer hit by the point (not one
// already carried on the cursor), at any depth, walking forwards from after `start` (from the document's start
// when null), so that calls repeated with the last answer step through
// overlapping candidates. With layer 0, a point within t of a component's
// insertion point answers that component's header at once, with hit code 1.
// The hit code goes to `hitCode` when an item is answered.
Cell* PickNearestItem(EditingWindow* window, Cell* start, uint16_t layer, double x, double y, double t,
                      int* hitCode);

// Cross-probing: the first Line (no outline) whose ends lie within t of the
// two points, either way round; the first Arc whose centre lies within t.
// Components entered at any depth. Null when none.
Cell* FindLineByEnds(EditingWindow* window, double x1, double y1, double x2, double y2, double t,
                     Cell** component);
Cell* FindArcByCentre(EditingWindow* window, double x, double y, double t, Cell** component);

// The top-level Fill on the layer (any when 0) whose outline passes nearest
// the point; the distance (not squared) goes to `distance`, about 1.34e154
// when there is none.
Cell* NearestFill(EditingWindow* window, uint16_t layer, double x, double y, double* distance);

// Grabs what meets at the point for moving a vertex: the track ends at a
// component pad (with a new track from the pad), else a track end inside a
// component, else the loose pads and track ends there. A negative radius
// matches line ends and pad centres alone. Answers the number of items
// grabbed.
int GrabVertexItems(EditingWindow* window, uint16_t layer, double x, double y, double radius, Cell** component);
