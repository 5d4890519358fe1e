// The Edit menu's image rectification: pairs of a source point and the
// target point it shall go to, clicked on a pixel array's image until Esc,
// fitted by a shift, similarity, affine or bilinear transform; and
// "Rectangularization": four corner clicks (a sheet photographed at an
// angle) and the warp that makes the quadrilateral the target rectangle of
// the PixQDOR dialog, cropped to it when asked.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// 'E1' to 'E4': variant 1 shift, 2 similarity, 3 affine, 4 bilinear (also
// the least number of pairs it needs).
int RectificationCommand(EditingWindow* window, int32_t source, int variant);
int RectificationTargetStep(EditingWindow* window);
int RectificationSourceStep(EditingWindow* window);
int RectifyMoveStep(EditingWindow* window);
int RectifyRotateScaleStep(EditingWindow* window);
int RectifyAffineStep(EditingWindow* window);
int RectifyHyperbolicStep(EditingWindow* window);
int RunImageRectification(EditingWindow* window, int variant);

int RectangularizationCommand(EditingWindow* window, int32_t source);
int RectangularizationCornerStep(EditingWindow* window);
int RunRectangularization(EditingWindow* window);
int RectangularizationCancelStep(EditingWindow* window);

// Orders four corners: c0 the least x + y, c3 the greatest, c1 the greater
// x of the other two, c2 the other.
void OrderQuadCorners(WorldPoint corners[4]);
