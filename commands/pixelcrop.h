// "Crop, Rotate, and Resample" of the Edit menu: the set-up that opens the
// crop dialog with the pixel array's size, and the click steps: cutting the
// array to the rectangle of two corner clicks, or resampling it so that a
// carried outline of a chosen aspect or size becomes an upright rectangle
// centred on the click.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// The menu row: picks the pixel array (or takes the current one), asks the
// dialog and installs the steps of the chosen way. 1; a beep without an array.
int CropCommand(EditingWindow* window, int32_t source);

int CropFirstCornerStep(EditingWindow* window);
int CropSecondCornerStep(EditingWindow* window);
int CropCenterStep(EditingWindow* window);
int CropCancelStep(EditingWindow* window);

// The margins, in whole pixels and never negative, that cut the image whose
// lower-left and upper-right pixel centres are (x0, y0) and (x1, y1) to the
// rectangle of two corners: a side moves inward once the corner lies more
// than a quarter pixel inside it.
struct PixelMargins;
void CornerCropMargins(double x0, double y0, double x1, double y1, double resolution, WorldPoint a, WorldPoint b,
                       PixelMargins* margins);

// Replaces the window's reference point pairs: each point on the image with
// the target point a fitted transform takes to it. false, with the list
// empty, when the pool gives out.
bool SetReferencePairs(EditingWindow* window, const WorldPoint* onImage, const WorldPoint* target, int count);
