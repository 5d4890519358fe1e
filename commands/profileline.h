// Profile Line of the astro editor: two clicks over a pixel image, a rubber
// line between them, then the PointPlot dialog shows the image's values
// along the line.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// The command ('AL'): makes Profile Line the current function and waits for
// the first click; a click re-running it takes the first point at once.
// 0 without a document (with a beep), else 1.
int ProfileLineCommand(EditingWindow* window, uint32_t code, int32_t source);

// The click steps. The first takes the pixel array under the cursor (else
// the current one; none: a beep, the step stays) and starts the rubber
// line; the second opens PointPlot on the line; the cancel step removes the
// rubber line and leaves the command pending. Each answers 0.
int StartProfileLine(EditingWindow* window);
int ProfileLineSecondPointStep(EditingWindow* window);
int CancelClickSteps(EditingWindow* window);
