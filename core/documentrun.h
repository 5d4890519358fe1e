// Which run holds a document: the window whose worker (a flood fill, track
// isolation or isolation output, the net scan log, the autorouter) is
// changing it. Until that run is over the document takes no other change,
// from whichever window: CheckReadOnly refuses edits, and the frame's save,
// close and switch commands and the auto-save ask here.
#pragma once

#include "core/cell.h"

struct EditingWindow;

// The window whose worker is changing the document, or null when no run
// holds it (or the head is null).
EditingWindow* DocumentRunWindow(Cell* head);
