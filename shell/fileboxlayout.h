// Where the controls of the File Open and File Recall dialogs go when the
// dialog is sized: the list on the left, the preview panel with its
// information fields, choices and buttons in a column on the right. Plain
// rectangles in, rectangles out; shell/win32/filedialogsshared.cpp moves
// the controls.
#pragma once

#include <vector>

#include "core/windowtypes.h"

struct BoxControl {
    int id;
    ScreenRect r;   // client pixels
};

// Lays the controls out for a client area `width` x `height` pixels, with
// `cx` and `cy` the average character width and height of the dialog base
// units. `sizingEdge` below 0 (the left edge dragged) keeps the panel's
// width and widens the list; otherwise the panel widens. `recall` selects
// the File Recall dialog's column (no search fields). The panel keeps a
// least width (24 average characters, or what the Save and Escape buttons and
// the two labels above the panel need side by side), moving left when the dialog is narrower. Controls not in the list
// are skipped; widths never go below 0.
void LayoutFileBox(std::vector<BoxControl>& controls, int width, int height, int cx, int cy, int sizingEdge,
                   int recall);

// Where a file box opens when none of its geometry is kept: three quarters
// of the calling view, centred on it, with the panel from the middle; but
// never smaller than the box its template makes (`leastWidth` x
// `leastHeight` pixels; it then starts at the view's corner), since below
// that the column of fields stacked above the buttons leaves the preview
// no height.
struct FileBoxGeometry {
    int left, top, width, height;
    int panelX;   // the panel's left edge, client pixels
};
FileBoxGeometry DefaultFileBoxGeometry(ScreenRect view, int leastWidth, int leastHeight);
