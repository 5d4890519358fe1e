// The painter of views that have none of their own yet.
#pragma once

#include <windows.h>

// Paints a view that has no painter of its own yet: a graphic view shows
// its editor kind's built-in picture, a text view its background.
void PaintEmptyView(HWND view);
