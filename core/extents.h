// Extents: the world rectangles that are redrawn, fitted into a view,
// printed, kept as a component's bounds and used to frame a Fill. Two
// measures exist side by side: GrowExtents bounds everything an item can
// paint (redrawing, component bounds), ListExtents frames a document or list
// more tightly for fitting it into a view or onto a page.
#pragma once

#include <cstdint>

#include "core/cell.h"

// Minimum x, minimum y, maximum x, maximum y in world units. Empty: the
// minima are the largest finite double and the maxima its negative.
struct Extents {
    double minX, minY, maxX, maxY;
};

Extents EmptyExtents();
// True when the rectangle holds nothing in x or in y.
bool IsEmptyExtents(const Extents& e);
// Lowers the minima and raises the maxima to take in the box between the two
// corners (given in any order).
void GrowExtentsByBox(Extents* e, double x1, double y1, double x2, double y2);
// Takes in another rectangle; an empty one changes nothing.
void GrowExtentsByExtents(Extents* e, const Extents& other);

// Grows the rectangle by everything the item can paint, widths included: a
// bulged line as its arc, an elliptical arc by its extreme points, a pad by
// its corners at any rotation, a text by its box, a Component by its
// insertion point and all its members, nested ones too. A BlockRegion record
// counts by its corners. 1 when the kind is measured; 0 for other kinds, a
// PixelArray without an image, and an arc whose circle already lies wholly
// inside the rectangle (nothing changes then). Callers may ignore it.
int GrowExtents(Extents* e, Cell* item);

// The rectangle of every item of a ring (a DataFile head or a
// ComponentListHead), Components entered at any depth: lines by their ends
// (the bulge not considered), arcs as circular arcs, spirals by the angles
// they pass, pads by half their larger size, texts by their box, PixelArrays
// by their pixels. The outputs that are not null get the four numbers; all
// 0 when nothing contributes or the head is null. Answers 0.
int ListExtents(Cell* head, double* minX, double* minY, double* maxX, double* maxY);

// The rectangle of the unmarked Lines and Fills (tag byte exactly 1) whose
// layer lies in the range (first layer in the low 16 bits, last in the high
// 16), each widened by half its width. Only unmarked Components whose Name
// exists and does not begin with "$" are entered. All 0 when none; answers 0.
int LineLayerExtents(Cell* head, double* minX, double* minY, double* maxX, double* maxY,
                     uint32_t layerRange);

// Frames a Fill's outline vertices. With a rectangle: writes the minima and
// maxima into it and answers 1. Without: writes them into the item's Bounds
// cells (codes 5, 9, 6, 10) and answers 1 when all four exist, else answers
// the vertex count and changes nothing. 0, with nothing changed, for an
// item without an outline.
int UpdateVertexBounds(Cell* item, Extents* rect);

// Measures a Component's members by mode and stores the graphics rectangle G
// in its header's Bounds (adding missing Bounds cells before the Name):
//   0  G covers lines, arcs, spirals, pads, PixelArrays and nested
//      Components; texts are counted but not measured; the answer is G;
//   1  as 0, and the answer C covers the texts as well;
//   2  G and the answer both cover the texts.
// Marked members and HeaderRecords are not counted. When nothing measurable
// was found G (and in modes 1 and 2 C) is all 0. The answer goes to `out`
// when it is not null. Returns the number of members counted; 0 when the
// item is not a Component with its list head.
int ComponentExtents(Cell* item, Extents* out, int mode);
