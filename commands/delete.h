// The Delete menu: one picked item of a kind, a connected track, a vertex
// between two lines, what is carried, what is highlighted, and the board
// clean-ups (teardrops, flood-fill lines). Each command is one undo step.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Deletes one item as an undo step of its own (marks cleared, its area
// invalidated). 0 for a null item.
int DeleteItem(EditingWindow* window, Cell* item);
// Deletes the line and every track connected to it through line ends and
// vias, stopping at other pads, as one undo step. 0 with ErrorBeep for null.
int DeleteConnectedTrack(EditingWindow* window, Cell* line);
// Where exactly two lines meet at the cursor: the shorter one goes and the
// longer one runs straight between the two far ends. 1; else ErrorBeep, 0.
int DeleteVertex(EditingWindow* window);
// Deletes what the carried nodes stand for; 0 when nothing is carried.
int DeleteGrabbedItems(EditingWindow* window);
// Deletes every top-level item with a mark. 1.
int DeleteHighlightedItems(EditingWindow* window);
// Copper outlines of exactly three vertices; lines made by the flood fill.
// 1 when anything went, else ErrorBeep and 0.
int DeleteTearDrops(EditingWindow* window);
int DeleteFloodLines(EditingWindow* window);
