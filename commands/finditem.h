// The nearest defined point of an item to the cross-hair (a line end or
// vertex, an arc end, a spiral end, a pad centre), however far it lies:
// Grab Vertex and Delete Vertex snap onto it, Edit moves onto its item.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// The item whose point lies nearest CursorPoint, walking the active
// document from its last item back (components entered, carried items
// skipped). A point on `layer` wins unless one on another shown layer lies
// at less than half its distance. With `vertexOnly` only Lines and Fills
// count. When found, the cross-hair has moved onto the point; null (nothing
// moved) when there is none.
Cell* FindItemAtCursor(EditingWindow* window, uint16_t layer, int vertexOnly);
