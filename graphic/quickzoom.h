// The Quick Zoom tool window's portable side: which mouse moves of a drag
// count, the locator rectangle of the main view, and what a left click, a
// left drag and a right drag in the overview ask of the main view.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// A drag in the overview, in its client pixels and timer ticks.
struct QuickZoomDrag {
    ScreenPoint press;
    ScreenPoint last;      // the last accepted position
    uint32_t pressTick;
    int moves;             // accepted moves since the press
};

void BeginQuickZoomDrag(QuickZoomDrag& drag, ScreenPoint at, uint32_t tick);
// A move counts when more than 3 ticks passed since the press or it lies
// more than 9 pixels (in x or y) from the last accepted position; it then
// becomes the last position. True when it counted.
bool AcceptQuickZoomMove(QuickZoomDrag& drag, ScreenPoint at, uint32_t tick);

// The world point under an overview pixel (client coordinates).
WorldPoint OverviewPoint(const EditingWindow* overview, ScreenPoint at);

// The main view's visible world rectangle (a zoom of 0 counts as 1) as the
// overview's locator rectangle, which its repaint frames.
void SetQuickZoomLocator(EditingWindow* overview, const EditingWindow* main);

// While the left button drags: the rectangle between the press and `at`
// (overview pixels) becomes the overview's locator rectangle. Only when the
// main and the overview zooms are both set; 1 when it was set, else 0 and
// the locator is unchanged.
int SetQuickZoomRubber(EditingWindow* overview, const EditingWindow* main, const QuickZoomDrag& drag, ScreenPoint at);

// The left button released: after accepted moves over a rectangle with
// both a width and a height the main view zooms to it as Zoom Window does;
// otherwise (a click, or a drag along a line) the main view is centred on
// the released point. 1 when it zoomed, 0 when it centred.
int EndQuickZoomLeftDrag(EditingWindow* main, const EditingWindow* overview, const QuickZoomDrag& drag,
                         ScreenPoint at);

// What an accepted right-drag move of (dx, dy) overview pixels asks the
// main view to scroll by, in its own pixels: the hand's move scaled by the
// two zooms. Both 0 when either zoom is 0.
ScreenPoint QuickZoomPanStep(const EditingWindow* main, const EditingWindow* overview, int dx, int dy);
