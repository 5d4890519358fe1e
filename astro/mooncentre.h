// The rules of the lunar sequencer's companion dialog, "Center Point": the
// Moon centre of one image, and the window's zero point moved onto a pixel
// of it, so that positions read from the cursor count from the Moon's
// centre. The dialog that shows and takes the two numbers is
// win32/mooncentre.cpp.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// The centre (column from the left, row from the top) of the bright pixels
// of the PixelArray's current image, stored in the image as its centroid.
// An image of another type than float colour is measured on a float colour
// copy and only its centroid changes. 1 when found; 0 with (0, 0) for no
// item or image, or nothing bright.
int FindMoonCentre(Cell* pixelArray, double* column, double* row);

// Moves the window's zero point (the grid origin) to the world point of the
// pixel at (column, row) of the PixelArray's current image: x = column × p +
// x0, y = (rows − row − 1) × p + y0 for the pixel size p and the lower-left
// corner (x0, y0). 1 when moved; 0 (nothing changed) for no item or image,
// or a position that is not a finite number.
int SetMoonZeroPoint(EditingWindow* window, Cell* pixelArray, double column, double row);
