// The Zoom menu: zoom steps about the cursor or the mouse pointer, the zoom
// window and zoom centre (priority click steps that leave any other
// command's steps waiting), fits to the file, the board and the block, the
// 1:1 pixel view and the redraw modes. Nothing here changes the document.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// Priority click steps of Zoom Window and Zoom Center, and their cancel step.
int ZoomWindowFirstCornerStep(EditingWindow* window);
int ZoomWindowSecondCornerStep(EditingWindow* window);
int ZoomCentreStep(EditingWindow* window);
int CancelZoomStep(EditingWindow* window);

// The zoom factor of a step n: 2^(1/n); 0 for n = 0.
double ZoomStepFactor(int n);
