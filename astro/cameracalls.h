// What the camera image document asks of the shell, which sits above
// astro/: a new document with the records of a camera image, and showing a
// document in its window. shell/cameraimage.cpp defines them.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// A new astro document ("FT") named `name` in the window with the header
// records of a camera image (inch and mm, the 0.01 grid, the eight colour
// layers, the dark display), its tab added to the window's tabs; not yet
// shown. Null, with nothing made, without a window or name or when the pool
// gives out.
Cell* NewCameraImageDocument(EditingWindow* owner, const char* name);
// Makes the document the window's shown one.
void ShowCameraImageDocument(EditingWindow* owner, Cell* document);
