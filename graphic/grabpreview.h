// The grab preview: the working copies on the GrabList drawn as XOR outlines
// where a click would put them. One walk moves each copy by the cursor's
// displacement, point by point as its grab marks say (an end of a line, the
// start of an arc, one vertex of an outline, or the whole item), and draws
// it with the previews of previews.h; drawing the copies again without a
// displacement erases them. The cross-hair drives it (crosshair.h), and the
// repaint draws it again over a fresh picture.
#pragma once

#include "core/editwindow.h"

inline WorldPoint& FirstClickPoint(EditingWindow* w) { return w->RubberBandOrigin; }

// Moves the working copies by (dx, dy) world units as their marks say and
// draws them (and the rubber-band rectangle), inside the caller's screen
// output. 0, doing nothing, when the zoom is 0; else 1.
int DrawGrabbedItems(EditingWindow* window, double dx, double dy);

// Marks for repainting the area that the copies and the cursor point cover,
// so the next paint shows the marked items and the preview on a clean
// picture. 1; 0 for an empty GrabList.
int InvalidateGrabExtents(EditingWindow* window);
