// Taking up and giving up the cross-hair: the system pointer hidden and
// clipped to the view while the cross-hair tracks relative mouse motion,
// and put back at the cross-hair when it stops; the cursor suspended around
// dialogs; a world point scrolled into view.
#pragma once

#include "core/editwindow.h"

// The reference of relative mouse motion, and its value before the last
// re-centring of the hidden pointer (screen pixels).
extern ScreenPoint TrackedMousePos;
extern ScreenPoint PreviousTrackedPos;

// From CrossHairState 0: hides the pointer, clips it to the view's largest
// visible rectangle, takes its position as the reference and sets the state
// to 1 (tracking, not yet drawn). 0 when it was tracking already.
int CaptureCursor(EditingWindow* window);
// Erases a drawn cross-hair, frees the pointer at the cross-hair's screen
// point and shows it; state 0. 0 when it was not tracking.
int ReleaseCursorCapture(EditingWindow* window);
// With the state 0 or 1 and a zoom: the cursor point goes to the pointer's
// pixel (rows above 12 taken as 12), drawn and snapped. The caller holds a
// screen output.
int PlaceCrossHairAtMouse(EditingWindow* window);
// Around a modal dialog: flag 1 gives up the cross-hair and remembers the
// state and the pointer; flag 0 takes it up again as it was. 0 when there
// was nothing to do.
int SuspendCursor(EditingWindow* window, int flag);
// Brings the point 32 (x) and 24 (y) pixels inside the view, moving the
// view, and puts the cursor there (the caller holds a screen output when
// the cross-hair is on). 1.
int ScrollPointIntoView(EditingWindow* window, double x, double y);
