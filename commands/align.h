// Whole-document clean-ups of the Edit menu: track ends pulled to the
// centres of the pads they lie on, components and texts moved onto the
// grid, and components' insertion points moved to the middle of their
// surface-mount pads. Each changes coordinates in place, journalled as one
// undo step; none draws.
#pragma once

#include "core/editwindow.h"

// Track ends on a pad move to its centre; a track lying wholly on one pad is
// deleted. Fills stay as they are. The number of undo records made.
int AlignTracksToPads(EditingWindow* window);
// Every text onto the nearest grid point. The number of texts moved.
int GridAlignTexts(EditingWindow* window);
// Every component off the grid moves, with what it holds, onto the grid
// point nearest its insertion point. 1.
int GridAlignComponents(EditingWindow* window);
// Each component's insertion point to the middle of the bounds of its
// surface-mount pads that carry a pin. 1.
int CenterSmtInsertionPoints(EditingWindow* window);
// All four answer 0 without a document, and 0, with a beep and the
// document as it was, when a journal record cannot be made.

// The grid remainder of v on the grid of `step` through `zero`: v minus
// the nearest grid value (a half step goes up).
double GridRemainder(double v, double zero, double step);
