// The Undo menu (walking and purging the document's undo journal) and the
// view commands of the Setup menu: the relative zero point, the ortho mode
// and the mirrored view of the whole drawing.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// Mirrors every item of the document about x = 0 in place, components
// entered, journalling each changed item so that the whole rewrite is one
// undo step. The number of items changed; 0 when the pool gave out before
// the first record (nothing changed then).
int MirrorDocumentItems(Cell* head);
