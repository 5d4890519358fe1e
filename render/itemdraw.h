// Drawing one item at once: editing commands, the GrabList operations, the
// net highlights and the worker threads show a change by drawing or erasing
// the item straight into the back buffer of the window being edited, and
// mark the same area for repainting in the other windows that show the
// document. Drawing happens only inside a screen output (the ScreenLock is
// held); the whole repaint of a window is in repaint.h.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/extents.h"

// The colour of an item on a layer without a Layer record or colour.
constexpr uint32_t kNoLayerColour = 0xFFFF00;

// The mode byte of each painter for a document class and layer type, from
// the window's DrawModes: lines, arcs and spirals keep all eight bits on
// copper and schematic layers (type & 3 = 2) and in documents that are
// neither PCB nor schematic; elsewhere lines get bits 0-1 and arcs and
// spirals the bits 0xF3.
uint8_t LineDrawMode(uint32_t drawModes, int editorKind, int layerType);
uint8_t ArcDrawMode(uint32_t drawModes, int editorKind, int layerType);
inline uint8_t PadDrawMode(uint32_t drawModes) { return uint8_t(drawModes >> 8); }
inline uint8_t FillDrawMode(uint32_t drawModes) { return uint8_t(((drawModes >> 24) & 3) | (drawModes & 4)); }

// Draws the item in the colour (replacing its own) with the painter of its
// kind. 1 when drawn; 0 when no screen output is open, for components, a
// kind-2 item, an unknown kind and a text while the text mode is 0.
int DrawItem(EditingWindow* window, Cell* item, uint32_t colour, int layerType);

// Draws the item in its display colour: its own colour, else its layer's;
// an item on a hidden layer is not drawn; an item without a Layer record
// (or colour) is yellow. A highlighted item gets the highlight or attention
// colour, a wide highlighted track a core of its layer colour. Components
// draw their inner items one by one. 1; 0 when no screen output is open.
int RedrawItem(EditingWindow* window, Cell* item);

// DrawItem in white (highlight bits 0x10) or yellow, layer type 0.
int DrawItemHighlighted(EditingWindow* window, Cell* item);

// DrawItem in the window's background colour, layer type 0.
int EraseItem(EditingWindow* window, Cell* item);

// Marks the world rectangle for repainting in the window's overview
// (QuickZoom) and in every other window of its ring showing the same
// document (and their overviews). Answers the number of sibling windows
// and own overview invalidated.
int InvalidateOtherViews(EditingWindow* window, const Extents& world);

// InvalidateOtherViews of the item's extents; the window's own view is the
// caller's to draw. 0 when no other view shows the document.
int InvalidateItem(EditingWindow* window, Cell* item);

// Repaints a world rectangle of the window at once: cuts the output to it
// (the ExtraClipRect stays set for the rest of the caller's output), renders
// the window's contents there without touching the cross-hair, copies it to
// the window and invalidates it in the other views. 1; 0 when the rectangle
// is inverted. The caller holds an open screen output.
int RepaintWorldRect(EditingWindow* window, const Extents& world);
