// The view of a graphic window: the zoom and view origin that map world
// coordinates (inches, y upwards) onto the view's client area, the grid and
// its snapping, and the per-document view settings copied into the window
// (zero point, display colours, block region, current layer), with three
// document tests used across the editors. Everything here works on the
// fields of the EditingWindow; the cross-hair, mouse capture and the ortho
// constraint are the graphic window's.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "render/viewhooks.h"

// ---- The view transform. The window's WindowRect is the view's client
// rectangle in screen pixels (right = left + width, bottom = top + height),
// ViewOrigin the world point at its left and bottom edge, Zoom the pixels
// per world unit (0 until the repaint has fitted the drawing).

// The screen pixel of a world point, as the cursor is drawn and placed:
// X = left + trunc((x - origin x) * zoom + 0.5), Y = bottom - trunc((y -
// origin y) * zoom + 0.5). Far or non-finite points come out clamped to
// about +-2^30 pixels, NaN counting as 0.
ScreenPoint WorldToScreenPoint(const EditingWindow* window, double x, double y);

// The world point of a client pixel (cx, cy): x = cx / zoom + origin x,
// y = (bottom - top - cy) / zoom + origin y. With a zoom of 0 nothing maps:
// the answer is the view origin.
WorldPoint ClientToWorld(const EditingWindow* window, double cx, double cy);

// Scrolls the picture by (dx, dy) pixels (positive dx moves it right,
// positive dy down): the origin moves by (-dx / zoom, dy / zoom) and the
// pixels on screen move with it (ScrollViewPixels); a cross-hair on screen,
// with the carried items, is taken off before and drawn again after. 1; 0
// with a zoom of 0, when nothing changes. No screen output may be open.
int ScrollView(EditingWindow* window, int32_t dx, int32_t dy);

// ---- Grid and snapping

// The grid step in inches from the first value of the active DataFile's
// Gridsnaps record, stored with the value's sub-type in GridStep and
// GridFormat: a length is taken as it is, a ratio as numerator (1 when 0) /
// denominator; the value is in the display unit of its sub-type's high
// nibble and is divided by that unit's factor (a factor of 0 in the units
// table is repaired to 1.0). Without a DataFile or record, for any other
// value kind, and for a step that is not a finite positive number the
// answer is 0.001 inch with format 3.
double GridUnit(EditingWindow* window);

// The grid line nearest to v on the grid of this step through `zero`.
double SnapToGrid(double v, double step, double zero);

// Moves the window's CursorPoint onto the nearest grid point on the axes
// asked for (1 x only, 2 y only, 0 or 3 both), keeping what it moved by in
// SnapRemainder; computes the grid step first when GridStep is 0. 1. The
// cross-hair's erasing and redrawing around it are the caller's.
int SnapCursorPoint(EditingWindow* window, int axes);

// ---- Settings of the active document copied into the window

// Stores the layer in the Display record (made when missing) and has the
// status bar repainted, only when it changes. 1 when changed; 0 when it was
// the layer already, without an active DataFile or when the pool gives out.
int SetCurrentLayer(EditingWindow* window, uint16_t layer);

// Copies the ZeroPoint record's x (cell 4) and y (cell 8) into the window's
// ZeroPoint; the record is made with both cells at 0 when missing, a missing
// cell or a value that is not finite reads as 0. 1, or 0 without an active
// DataFile (the window is unchanged).
int LoadZeroPoint(EditingWindow* window);

// Points DefinedBlock at the active DataFile's BlockRegion record and copies
// its reference point (cells 4 and 8) into SourceReferencePoint; without one both
// are cleared. 1 when a BlockRegion exists, else 0.
int LoadBlockRegion(EditingWindow* window);

// ---- Document tests

// The ring head of the text lines of the component waiting to be placed,
// hung on the DefaultComponent record (both made when missing; the head's
// link points back to the record). Null for a null DataFile or when the
// pool gives out.
Cell* GetDefaultComponentText(Cell* head);

// 1 when the layers after layer 0 are layer 1 of type Symbols and then
// layer 2 of type Schematic (each by its screen-colour cell, the layer's
// first sub-cell); 0 otherwise, for a null DataFile or one without layer 0.
int IsSchematicDocument(Cell* head);

// 1 when two PCB or schematic documents have the same file path but for the
// extension, letter case aside: the schematic and the board of one design.
// 0 when either is not a PCB or schematic DataFile head or has no file
// name. A path without an extension (no "." after its last folder
// separator) is compared whole.
int SameDocumentStem(Cell* a, Cell* b);

// Counts the top-level PixelArrays of a DataFile: the number of them plus
// 65536 times the number whose current image has changed (its state byte is
// not 255), each count held to 32767. Positive when the document is a GIS
// map or pixel document with nothing else in it (Lines, Arcs, Spirals, Pads,
// Texts, TextLines and Components made by hand count as something else),
// negated otherwise; 0 for a null DataFile.
int32_t CountPixelArrays(Cell* head);
