// Placing the items that are put down whole: arcs, spirals and pads are
// stamped from a preview that stays on the cursor (a pad's pin number
// stepping on), a component is hung on the cursor until the next click.
#pragma once

#include "core/editwindow.h"

// 1 when a preview was started or an item placed; 0 without the cross-hair
// or a document, or when other carried items were committed instead.
int PlaceArcClick(EditingWindow* window);
int PlaceSpiralClick(EditingWindow* window);
int PlacePadClick(EditingWindow* window);
// Parses the DefaultComponent lines onto the cursor. 1 when hung there; 0
// without a window or document, or when carried items were committed.
int PlaceComponentPreview(EditingWindow* window);
