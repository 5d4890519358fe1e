// The dimension drawings of the footprint wizard's logical preview: for each
// package kind a fixed drawing of one Component (pads, the package outline,
// dimension lines with arrow heads and the letters of the tab's fields), as
// data-format records, and the preview document that shows it. The drawings
// are pictures of the kind, not of the typed dimensions: the footprint
// itself is footprint.h's.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

// The records of a kind's drawing (wizard.h's PackageKind), from its
// "Component::" line to its "EndComp:: InsertionPoint:0,0" line. The
// drawing uses layer 1 (the preview's "Symbols") for the dimension lines,
// arrow heads and letters, layer 3 ("Top Silk") for the outline and layer
// 7 ("Top Copper"), or none, for the pads. Empty for an unknown kind.
std::vector<std::string> DimensionDrawing(int kind);

// Gives the logical preview document its layers, in the order that makes
// them the layers 1 .. 10 the drawings name after the default "Master" 0:
// "Symbols", "CAM Control", "Top Silk", "Bottom Silk", "Top Mask", "Bottom
// Mask", "Top Copper", "Bottom Copper", "Vcc", "GND". 0 without a document.
int MakeLogicalPreviewLayers(Cell* preview);

// Empties the window's document of its items and parses the kind's drawing
// into it; the window is set to fit the drawing on its next paint. 1, or 0
// without a document.
int LoadDimensionDrawing(EditingWindow* logical, int kind);
