// "Rectangularization" of the Edit menu: four corner clicks on a pixel
// array's image (a sheet photographed at an angle) and the warp that makes
// the quadrilateral the target rectangle of the PixQDOR dialog, cropped to
// it when asked.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

int RectangularizationCommand(EditingWindow* window, int32_t source);
int RectangularizationCornerStep(EditingWindow* window);
int RunRectangularization(EditingWindow* window);
int RectangularizationCancelStep(EditingWindow* window);

// Orders four corners: c0 the least x + y, c3 the greatest, c1 the greater
// x of the other two, c2 the other.
void OrderQuadCorners(WorldPoint corners[4]);
